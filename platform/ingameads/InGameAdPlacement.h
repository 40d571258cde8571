#pragma once
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace engine {
struct Registrar;
}

// An ad surface of the in-game ad network, on a flat quad of the scenery (its MeshFilter and
// MeshRenderer on the same object). When it comes to life unfilled it asks the network for an ad of
// its format and shows it on its own copy of the material ("_BaseMap"); every frame it measures how
// much of it the main camera shows, and reports a view that meets the impression rule (InGameAds).
class InGameAdPlacement : public engine::Behaviour {
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // Authored: the placement's name in the network's reports ("billboard_left") and the shape it takes,
  // width to height as "WxH".
  const std::string& placementId() const { return _placementId; }
  const std::string& format() const { return _format; }

  // The creative on show; none while unfilled (the placeholder shows).
  const std::shared_ptr<engine::Texture>& creative() const { return _creative; }
  bool isFilled() const { return _creative != nullptr; }
  // The view in progress: seconds it has lasted, and whether it has counted already.
  float viewSeconds() const { return _viewSeconds; }
  bool isViewCounted() const { return _counted; }
  int impressions() const { return _impressions; }
  // The share of the surface on screen at the last frame.
  float visibleShare() const { return _share; }

 private:
  static engine::Registrar _content;  // registers the private authored fields

  void RequestAd();
  void EndView();
  float MeasureShare() const;

  std::string _placementId;
  std::string _format = "2x1";

  engine::Ref<engine::MeshFilter> _quad;
  engine::Ref<engine::MeshRenderer> _renderer;
  std::shared_ptr<engine::Texture> _creative;
  float _viewSeconds = 0;
  float _share = 0;
  bool _counted = false;
  bool _refreshDue = false;
  int _impressions = 0;
};
