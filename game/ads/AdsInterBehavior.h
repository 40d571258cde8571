#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIEvent.h"
#include "game/ads/InterstitialPositionType.h"

namespace engine {
struct Registrar;
}

// Turns a button into one that asks for an interstitial and then goes on: when it starts it takes the
// button's click (dropping every listener code gave it; calls bound in content stay) and, once the
// interstitial has closed or could not be shown, raises `closeEvent`.
class AdsInterBehavior : public engine::Behaviour {
 public:
  void Start() override;
  void OnDestroy() override;

  // Asks the ads controller for an interstitial at `positionType`; one continuation serves as both the
  // failure and the close continuation, and raises `closeEvent`.
  void ShowInter();

  InterstitialPositionType positionType() const { return _positionType; }
  // What runs after the interstitial: the scene's bound calls and any listener code adds.
  engine::UIEvent<>& closeEvent() { return _closeEvent; }
  // The button taken: the authored one, or the one on this object.
  engine::Button* button() const { return _button.Get(); }

 private:
  static engine::Registrar _content;  // registers the private authored fields

  InterstitialPositionType _positionType = InterstitialPositionType::None;
  engine::UIEvent<> _closeEvent;
  engine::Ref<engine::Button> _button;
  engine::ListenerHandle _listener{};
};
