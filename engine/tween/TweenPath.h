#pragma once
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

// A Catmull-Rom spline through a list of points, sampled into a polyline so that a tween can move
// along it at constant speed. Storage is kept between builds, so a pooled path stops allocating
// once it has seen its largest path.
class TweenPath {
 public:
  static constexpr int kSamplesPerSegment = 10;

  // The spline from `start` through `points` in order. Repeated consecutive points are dropped.
  void Build(Vector3 start, std::span<const Vector3> points);
  void Clear();

  float length() const { return _cumulative.empty() ? 0.0f : _cumulative.back(); }
  // The point `distance` along the sampled path (clamped to its ends).
  Vector3 PointAt(float distance) const;
  Vector3 start() const { return _samples.empty() ? Vector3{} : _samples.front(); }
  Vector3 end() const { return _samples.empty() ? Vector3{} : _samples.back(); }
  const std::vector<Vector3>& samples() const { return _samples; }

 private:
  std::vector<Vector3> _knots;
  std::vector<Vector3> _samples;
  std::vector<float> _cumulative;  // path length up to each sample
};

}  // namespace engine
