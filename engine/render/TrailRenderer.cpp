#include "engine/render/TrailRenderer.h"

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {
std::vector<TrailRenderer*>& ActiveList() {
  static std::vector<TrailRenderer*> list;
  return list;
}
}  // namespace

const std::vector<TrailRenderer*>& TrailRenderer::Active() { return ActiveList(); }

void TrailRenderer::OnEnable() { ActiveList().push_back(this); }

void TrailRenderer::OnDisable() { std::erase(ActiveList(), this); }

void TrailRenderer::Sample(double now) {
  while (!_points.empty() && now - _points.front().time > static_cast<double>(time)) _points.pop_front();
  if (!emitting) return;
  const Vector3 p = transform()->position();
  if (_points.empty() || Vector3::Distance(_points.back().position, p) >= minVertexDistance) _points.push_back({p, now});
}

namespace {
Registrar reg([] {
  RegisterComponent<TrailRenderer>("TrailRenderer")
      .Field("materials", &TrailRenderer::sharedMaterials)
      .Field("time", &TrailRenderer::time)
      .Field("startWidth", &TrailRenderer::startWidth)
      .Field("endWidth", &TrailRenderer::endWidth)
      .Field("colorGradient", &TrailRenderer::colorGradient)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Field("emitting", &TrailRenderer::emitting);
});
}  // namespace

}  // namespace engine
