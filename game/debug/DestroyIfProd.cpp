#include "game/debug/DestroyIfProd.h"

#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<DestroyIfProd>("DestroyIfProd"); });
}  // namespace

void DestroyIfProd::Awake() {
  if (engine::Application::isDevelopmentBuild()) return;
  // Hidden at once, gone at the frame's flush: nothing of it draws or takes a touch meanwhile.
  gameObject()->SetActive(false);
  Destroy(gameObject());
}
