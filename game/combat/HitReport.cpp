#include "game/combat/HitReport.h"

namespace {
// Installed once from a static initialiser of the HUD's code and never changed, so it is no state a
// run builds up.
HitReport::Listener gListener = nullptr;
}  // namespace

void HitReport::SetListener(Listener listener) { gListener = listener; }

void HitReport::Landed() {
  if (gListener) gListener();
}
