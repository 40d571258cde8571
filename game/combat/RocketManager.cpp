/*
 * Hands out balloon rockets, reusing an idle one first; otherwise it picks a random template and
 * takes a spare of it, or builds a new rocket when no such spare is left. LaunchRocket gets its
 * rocket from GetRocket, then places it and starts it. A rocket enters _rocketListIngame when it
 * is first handed out and stays there, so the reset and hide calls, which walk that list, do not
 * touch spares still waiting. Whether a rocket is idle is read from its canUse flag, which this
 * code never sets.
 */
#include "game/combat/RocketManager.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace {
engine::Registrar reg([] {
  engine::RegisterComponent<RocketManager>("RocketManager").Field("rocketTemplates", &RocketManager::rocketTemplates);
});
}  // namespace

void RocketManager::Start() { MakeSpares(); }

void RocketManager::MakeSpares() {
  const size_t wanted = rocketTemplates.size() * static_cast<size_t>(kSparesPerTemplate);
  _spares.reserve(wanted);
  // Room for every spare to move into this list later without a reallocation: three templates give
  // 3 * 4 = 12 more entries.
  _rocketListIngame.reserve(_rocketListIngame.size() + wanted);
  for (int round = 0; round < kSparesPerTemplate; ++round)
    for (const std::shared_ptr<engine::Template>& original : rocketTemplates) {
      if (!original) continue;  // reported when a rocket is asked of it
      engine::GameObject* made = engine::Instantiate(*original, transform());
      BalloonRocket* rocket = made ? made->GetComponent<BalloonRocket>() : nullptr;
      if (!rocket) {
        if (made) engine::Object::Destroy(made);
        continue;
      }
      // The skin's scratch list takes the size of the largest rocket now, not at a launch mid-fight.
      made->CollectInChildren(_meshes, true);
      // Clearing drops the raw pointers but keeps the capacity, which Skin then reuses.
      _meshes.clear();
      made->SetActive(false);
      // Switched back on when taken, which spins it up again; no spin kept running meanwhile.
      rocket->_rocketRotate.Kill();
      _spares.push_back({original.get(), engine::Ref<BalloonRocket>(rocket)});
    }
}

BalloonRocket* RocketManager::TakeSpare(const engine::Template& original) {
  for (auto it = _spares.begin(); it != _spares.end(); ++it) {
    if (it->from != &original) continue;
    BalloonRocket* rocket = it->rocket.Get();
    // The pointer is read before this because erasing destroys the entry and invalidates the
    // iterator, so a dead spare restarts the search instead of continuing the loop. Each retry has
    // one spare fewer, so the recursion ends.
    _spares.erase(it);
    if (!rocket) return TakeSpare(original);  // destroyed meanwhile: try the next
    rocket->gameObject()->SetActive(true);
    return rocket;
  }
  return nullptr;
}

void RocketManager::Skin(BalloonRocket& rocket, const std::shared_ptr<engine::Material>& material) {
  if (!material) return;
  _meshes.clear();
  rocket.gameObject()->CollectInChildren(_meshes, true);
  for (engine::MeshRenderer* mesh : _meshes) mesh->SetSharedMaterial(material);
  // No raw mesh pointers stay behind, since a rocket may be destroyed before the next call.
  _meshes.clear();
}

BalloonRocket* RocketManager::GetRocket(int mulFactor, std::shared_ptr<engine::Material> rocketMat) {
  for (auto& ref : _rocketListIngame) {
    BalloonRocket* rocket = ref.Get();
    // A destroyed rocket leaves an empty reference in the list, which is skipped here and not
    // removed.
    if (!rocket || !rocket->canUse) continue;
    // Reuse changes yFactor alone; origin_rotate keeps the heading computed when the rocket was
    // first taken.
    rocket->yFactor *= mulFactor;
    Skin(*rocket, rocketMat);
    return rocket;
  }

  if (rocketTemplates.empty()) {
    engine::Log::Error("RocketManager has no rocket templates");
    return nullptr;
  }
  const int pick = engine::Random::Range(0, static_cast<int>(rocketTemplates.size()));
  const std::shared_ptr<engine::Template>& original = rocketTemplates[static_cast<size_t>(pick)];
  if (!original) {
    engine::Log::ErrorF("RocketManager rocket template {} is missing", pick);
    return nullptr;
  }
  BalloonRocket* rocket = TakeSpare(*original);
  engine::GameObject* made = rocket ? rocket->gameObject() : engine::Instantiate(*original, transform());
  if (!rocket) rocket = made ? made->GetComponent<BalloonRocket>() : nullptr;
  if (!rocket) {
    engine::Log::ErrorF("RocketManager rocket template {} has no BalloonRocket on its root", pick);
    if (made) engine::Object::Destroy(made);
    return nullptr;
  }
  rocket->yFactor = rocket->yFactor * mulFactor;
  // Mirroring the quaternion's y turns a heading about the vertical axis from one side to the other.
  engine::Quaternion heading = rocket->transform()->rotation();
  // With yFactor 1 and mulFactor -1 the product is -1, so a heading.y of 0.5 becomes -0.5. The
  // result is only stored; LaunchRocket applies it to the transform.
  heading.y *= static_cast<float>(rocket->yFactor);
  rocket->origin_rotate = heading;
  Skin(*rocket, rocketMat);
  _rocketListIngame.emplace_back(rocket);
  return rocket;
}

BalloonRocket* RocketManager::LaunchRocket(int mulFactor, engine::Vector3 launchFrom,
                                           std::shared_ptr<engine::Material> rocketSkin) {
  BalloonRocket* rocket = GetRocket(mulFactor, std::move(rocketSkin));
  if (!rocket) return nullptr;
  rocket->transform()->SetPosition(launchFrom);
  rocket->transform()->SetRotation(rocket->origin_rotate);
  rocket->StartAgain();
  return rocket;
}

void RocketManager::ResetAllRocketPosition(engine::Vector3 launchFrom) {
  for (auto& ref : _rocketListIngame) {
    if (BalloonRocket* rocket = ref.Get()) {
      rocket->transform()->SetPosition(launchFrom);
      rocket->transform()->SetRotation(rocket->origin_rotate);
    }
  }
}

void RocketManager::HideAllRocket() {
  for (auto& ref : _rocketListIngame)
    if (BalloonRocket* rocket = ref.Get()) rocket->Hide();
}
