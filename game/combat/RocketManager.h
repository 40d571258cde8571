#pragma once
#include <memory>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/BalloonRocket.h"

// Keeps every balloon rocket ever made (the list never shrinks) and reuses idle ones. The scene
// holds one, on the object named "RocketManager".
//
// A rocket is "made" when no idle one is left; it then comes from spares built at start (switched
// off, a few of each template), so a boss's bursts build no objects in the middle of play. Past the
// spares, a rocket is built from its template as it is needed.
class RocketManager : public engine::Behaviour {
 public:
  static constexpr int kSparesPerTemplate = 4;  // more than a boss keeps flying of one kind

  // --- Authored -------------------------------------------------------------------------------
  // Rocket templates, each with a BalloonRocket on its root; a new rocket is made from one at random.
  std::vector<std::shared_ptr<engine::Template>> rocketTemplates;

  // Launches one rocket from `launchFrom` with its own heading, mirrored by `mulFactor` (1 or -1)
  // when the rocket is new, wearing `rocketSkin` (none: the template's own look). Answers the rocket,
  // or nullptr when no rocket can be made.
  BalloonRocket* LaunchRocket(int mulFactor, engine::Vector3 launchFrom, std::shared_ptr<engine::Material> rocketSkin);
  // Puts every rocket, flying or not, at `launchFrom` with its launch heading.
  void ResetAllRocketPosition(engine::Vector3 launchFrom);
  // Hides every rocket at once, flying or not, without pop effects.
  void HideAllRocket();
  // The first idle rocket, or a new one under this manager; nullptr without a usable template.
  BalloonRocket* GetRocket(int mulFactor, std::shared_ptr<engine::Material> rocketMat);

  const std::vector<engine::Ref<BalloonRocket>>& rocketListIngame() const { return _rocketListIngame; }
  // Spares not yet taken.
  size_t spareCount() const { return _spares.size(); }

  void Start() override;

 private:
  struct Spare {
    const engine::Template* from = nullptr;  // the template it was built from
    engine::Ref<BalloonRocket> rocket;
  };

  void Skin(BalloonRocket& rocket, const std::shared_ptr<engine::Material>& material);
  void MakeSpares();
  // A spare built from `original`, switched on; nullptr when none is left.
  BalloonRocket* TakeSpare(const engine::Template& original);

  std::vector<engine::Ref<BalloonRocket>> _rocketListIngame;
  std::vector<Spare> _spares;                  // first made first
  std::vector<engine::MeshRenderer*> _meshes;  // Skin's scratch
};
