#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"

class AdsSection;
class FrameSection;
class LevelSection;
class ServicesSection;
class StoreSection;

// The developer overlay's presence in the scene. While this component is enabled the overlay is
// available (its toggle keys and the --overlay flag work) and shows the game's sections: "frame",
// "level", "ads", "services", "store". The main scene's "DeveloperOverlay" object carries it: a build whose content
// removes that object (DestroyIfProd in the release build) has no overlay at all.
class DeveloperOverlay : public engine::Behaviour {
 public:
  DeveloperOverlay();
  ~DeveloperOverlay() override;

  void OnEnable() override;
  void OnDisable() override;

  LevelSection& level() { return *_level; }
  StoreSection& store() { return *_store; }
  // While enabled.
  ServicesSection* services() { return _services.get(); }

 private:
  std::unique_ptr<FrameSection> _frame;
  std::unique_ptr<LevelSection> _level;
  std::unique_ptr<StoreSection> _store;
  std::unique_ptr<AdsSection> _ads;
  // Made while enabled: it listens to the analytics store.
  std::unique_ptr<ServicesSection> _services;
  std::vector<int> _sections;
};
