#include "engine/tween/TweenPath.h"

#include <algorithm>

namespace engine {
namespace {

// Uniform Catmull-Rom between p1 and p2.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

constexpr float kSamePoint = 1e-6f;

}  // namespace

void TweenPath::Build(Vector3 start, std::span<const Vector3> points) {
  _knots.clear();
  _knots.push_back(start);
  for (const Vector3& p : points)
    if ((p - _knots.back()).SqrMagnitude() > kSamePoint) _knots.push_back(p);

  _samples.clear();
  _cumulative.clear();
  const size_t n = _knots.size();
  _samples.push_back(_knots[0]);
  _cumulative.push_back(0.0f);
  for (size_t i = 0; i + 1 < n; ++i) {
    // The ends are extended by reflection so the curve starts and stops along its first and last legs.
    const Vector3 p1 = _knots[i];
    const Vector3 p2 = _knots[i + 1];
    const Vector3 p0 = i > 0 ? _knots[i - 1] : p1 * 2.0f - p2;
    const Vector3 p3 = i + 2 < n ? _knots[i + 2] : p2 * 2.0f - p1;
    for (int k = 1; k <= kSamplesPerSegment; ++k) {
      // The last sample of a segment is its knot exactly, so the path passes through every point.
      const Vector3 p =
          k == kSamplesPerSegment ? p2 : CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / kSamplesPerSegment);
      _cumulative.push_back(_cumulative.back() + Vector3::Distance(_samples.back(), p));
      _samples.push_back(p);
    }
  }
}

void TweenPath::Clear() {
  _knots.clear();
  _samples.clear();
  _cumulative.clear();
}

Vector3 TweenPath::PointAt(float distance) const {
  if (_samples.empty()) return {};
  if (distance <= 0.0f) return _samples.front();
  if (distance >= _cumulative.back()) return _samples.back();
  const auto it = std::lower_bound(_cumulative.begin(), _cumulative.end(), distance);
  const size_t i = static_cast<size_t>(it - _cumulative.begin());  // >= 1: distance > 0 = _cumulative[0]
  const float from = _cumulative[i - 1];
  const float span = _cumulative[i] - from;
  const float f = span > 0.0f ? (distance - from) / span : 1.0f;
  return Vector3::Lerp(_samples[i - 1], _samples[i], f);
}

}  // namespace engine
