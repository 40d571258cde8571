#include "game/combat/ReturnToPoolAfterSec.h"

#include "engine/content/Registry.h"
#include "engine/core/Time.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<ReturnToPoolAfterSec>("ReturnToPoolAfterSec")
      .Field("pooledObject", &ReturnToPoolAfterSec::pooledObject)
      .Field("hideDuration", &ReturnToPoolAfterSec::hideDuration);
});
// Frame times are sums of float deltas; a due time reached up to rounding counts as reached.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void ReturnToPoolAfterSec::OnEnable() {
  _shownAt = engine::Time::time();
  _waiting = true;
}

void ReturnToPoolAfterSec::Update() {
  if (!_waiting || engine::Time::time() + kTimeSlack < _shownAt + hideDuration) return;
  _waiting = false;
  if (pooledObject) pooledObject->ReturnToPool();
}
