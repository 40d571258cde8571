/*
 * Start puts ShowInter on a button's click, ShowInter hands the ads controller a continuation that
 * raises the close event, and OnDestroy takes the listener off again. The continuation can run
 * long after the click, so it reaches the component through a Ref and does nothing if that has
 * become empty.
 */
#include "game/ads/AdsInterBehavior.h"

#include <functional>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ads/AdsController.h"

engine::Registrar AdsInterBehavior::_content([] {
  engine::RegisterComponent<AdsInterBehavior>("AdsInterBehavior")
      .Field("positionType", &AdsInterBehavior::_positionType)
      .Field("closeEvent", &AdsInterBehavior::_closeEvent)
      .Field("button", &AdsInterBehavior::_button);
});

void AdsInterBehavior::Start() {
  if (!_button) _button = gameObject()->GetComponent<engine::Button>();
  if (!_button) {
    engine::Log::Error("AdsInterBehavior on " + gameObject()->name() + ": no button to take");
    return;
  }
  // Clear first, then add: the other order would drop this component's own listener as well.
  _button->onClick.RemoveAllListeners();
  _listener = _button->onClick.AddListener(this, [this] { ShowInter(); });
}

void AdsInterBehavior::OnDestroy() {
  // The button may never have been found, or may be gone before this component, so the Ref is
  // tested first.
  if (_button) _button->onClick.RemoveListener(_listener);
  _listener = {};
}

void AdsInterBehavior::ShowInter() {
  engine::Ref<AdsInterBehavior> self(this);
  const std::function<void()> next = [self] {
    if (AdsInterBehavior* me = self.Get()) me->_closeEvent.Invoke();
  };
  if (!AdsController::Instances) {
    // Without a controller there is no ad to wait for: the button still does what it is for.
    engine::Log::Warning("AdsInterBehavior: no AdsController in the scene; going on without an interstitial");
    next();
    return;
  }
  AdsController::Instances->ShowInterstitial(next, next, _positionType);
}
