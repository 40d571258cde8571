#include "platform/ingameads/InGameAdPlacement.h"

#include <array>

#include "engine/content/Registry.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "platform/ingameads/InGameAds.h"

engine::Registrar InGameAdPlacement::_content([] {
  engine::RegisterComponent<InGameAdPlacement>("InGameAdPlacement")
      .Field("placementId", &InGameAdPlacement::_placementId)
      .Field("format", &InGameAdPlacement::_format);
});

void InGameAdPlacement::Awake() {
  _quad = gameObject()->GetComponent<engine::MeshFilter>();
  _renderer = gameObject()->GetComponent<engine::MeshRenderer>();
  if (!_quad || !_renderer)
    engine::Log::Error("InGameAdPlacement on " + gameObject()->name() +
                       ": needs a MeshFilter and a MeshRenderer on its object; it shows no ad");
}

void InGameAdPlacement::OnEnable() {
  if (!isFilled() || _refreshDue) RequestAd();
  _refreshDue = false;
}

// A counted view that ends as the surface hides gets its fresh ad when the surface shows again.
void InGameAdPlacement::OnDisable() {
  _refreshDue = _refreshDue || _counted;
  _viewSeconds = 0;
  _counted = false;
}

void InGameAdPlacement::RequestAd() {
  if (!_renderer) return;
  std::shared_ptr<engine::Texture> ad = InGameAds::Serve(*this);
  if (!ad) return;
  _creative = std::move(ad);
  if (auto material = _renderer->material()) material->SetTexture("_BaseMap", _creative);
}

void InGameAdPlacement::EndView() {
  const bool refresh = _counted;
  _viewSeconds = 0;
  _counted = false;
  // A counted view ends: the network puts its next ad up for the next view.
  if (refresh) RequestAd();
}

float InGameAdPlacement::MeasureShare() const {
  // In the background (minimised, another app in front) the game shows nothing.
  if (engine::Application::isPaused()) return 0;
  if (!_quad || !_renderer || !_renderer->isVisible() || InGameAds::isScreenCovered()) return 0;
  const engine::Camera* camera = engine::Camera::Main();
  if (!camera) return 0;
  const engine::Vector3 half = _quad->size * 0.5f;
  const engine::Transform* t = transform();
  const std::array<engine::Vector3, 4> corners = {
      t->TransformPoint({-half.x, -half.y, 0}), t->TransformPoint({half.x, -half.y, 0}),
      t->TransformPoint({half.x, half.y, 0}), t->TransformPoint({-half.x, half.y, 0})};
  return InGameAds::VisibleShare(*camera, corners);
}

void InGameAdPlacement::LateUpdate() {
  _share = MeasureShare();
  if (!isFilled()) return;
  if (_share < InGameAds::kViewableShare) {
    if (_viewSeconds > 0 || _counted) EndView();
    return;
  }
  // Seconds a person watches, whatever the game's time scale.
  _viewSeconds += engine::Time::unscaledDeltaTime();
  // Frame times summed in floats may fall a hair short of a whole second.
  if (!_counted && _viewSeconds + 1e-4f >= InGameAds::kViewableSeconds) {
    _counted = true;
    ++_impressions;
    InGameAds::CountImpression(*this);
  }
}
