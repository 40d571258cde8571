/*
 * Keeps a moving object's recent positions, each with its time, in a ring buffer: expired points
 * leave at the front and new ones join at the back. Enabling a trail adds it to one shared list
 * and disabling removes it, so that list holds just the enabled trails. Times passed in must not
 * run backwards, because expiry stops at the first point that is still young enough.
 */
#include "engine/render/TrailRenderer.h"

#include <stdexcept>

#include "engine/content/Registry.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {
std::vector<TrailRenderer*>& ActiveList() {
  static std::vector<TrailRenderer*> list;
  return list;
}
}  // namespace

const std::vector<TrailRenderer*>& TrailRenderer::active() { return ActiveList(); }

void TrailRenderer::OnEnable() {
  // The ring's first storage comes with the trail, not with its first sample in some later frame.
  if (_ring.empty()) _ring.resize(kInitialPoints);
  ActiveList().push_back(this);
}

void TrailRenderer::OnDisable() { std::erase(ActiveList(), this); }

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= _count)
    throw std::out_of_range("TrailRenderer::GetPosition: index out of range");
  return At(static_cast<size_t>(index)).position;
}

void TrailRenderer::PushBack(const Point& p) {
  if (_count == _ring.size()) {
    // Full: unroll into order and double, so the ring stays contiguous from 0.
    std::vector<Point> grown;
    grown.reserve(_ring.empty() ? kInitialPoints : _ring.size() * 2);
    // At reads through the old _ring and _first, so the copy has to finish before the swap and the
    // reset. With 16 slots and _first at 5, At(11) comes from slot 0.
    for (size_t i = 0; i < _count; ++i) grown.push_back(At(i));
    grown.resize(grown.capacity());
    _ring.swap(grown);
    _first = 0;
  }
  _ring[(_first + _count) % _ring.size()] = p;
  ++_count;
}

void TrailRenderer::Sample(double now) {
  while (_count > 0 && now - At(0).time > static_cast<double>(time)) {
    _first = (_first + 1) % _ring.size();
    --_count;
  }
  if (!emitting) return;
  const Vector3 p = transform()->position();
  // The distance is measured from the last stored point, not the last frame, so slow movement adds
  // up until it earns a point.
  if (_count == 0 || Vector3::Distance(At(_count - 1).position, p) >= minVertexDistance) PushBack({p, now});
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
