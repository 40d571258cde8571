#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"

class FrameSection;
class LevelSection;
class StoreSection;

// The developer overlay's presence in the scene. While this component is enabled the overlay is
// available (its toggle keys and the --overlay flag work) and shows the game's sections: "frame",
// "level", "store". The main scene's "DeveloperOverlay" object carries it: a build whose content
// removes that object (DestroyIfProd in the release build) has no overlay at all.
class DeveloperOverlay : public engine::Behaviour {
 public:
  DeveloperOverlay();
  ~DeveloperOverlay() override;

  void OnEnable() override;
  void OnDisable() override;

  LevelSection& level() { return *_level; }
  StoreSection& store() { return *_store; }

 private:
  std::unique_ptr<FrameSection> _frame;
  std::unique_ptr<LevelSection> _level;
  std::unique_ptr<StoreSection> _store;
  std::vector<int> _sections;
};
