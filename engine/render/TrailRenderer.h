#pragma once
#include <cstddef>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Gradient.h"
#include "engine/render/Renderer.h"

namespace engine {

// A ribbon behind a moving object: the positions it passed through in the last `time` seconds of game
// time, sampled after the frame's late hooks whenever it has moved `minVertexDistance` since the last
// point. Colour and width run from the newest point (gradient at 0, startWidth) to the oldest (gradient
// at 1, endWidth).
class TrailRenderer : public Renderer {
 public:
  float time = 5.0f;
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  Gradient colorGradient;
  float minVertexDistance = 0.1f;
  bool emitting = true;

  // The gradient's ends; setting one makes the gradient that end's colour and the other's at 0 and 1.
  Color startColor() const { return colorGradient.Evaluate(0); }
  Color endColor() const { return colorGradient.Evaluate(1); }
  void SetStartColor(Color c) { colorGradient.SetEnds(c, endColor()); }
  void SetEndColor(Color c) { colorGradient.SetEnds(startColor(), c); }

  // Forgets every point: the next sample starts a new trail where the object is.
  void Clear() { _count = 0; }
  int positionCount() const { return static_cast<int>(_count); }
  // Oldest first; an index outside [0, positionCount()) throws std::out_of_range.
  Vector3 GetPosition(int index) const;

  // Drops points older than `time` and adds the object's position when it has moved (the render step
  // calls it with the game time).
  void Sample(double now);

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<TrailRenderer*>& active();

 private:
  struct Point {
    Vector3 position;
    double time;
  };
  // A ring over storage that only grows (to the most points the trail ever held), so sampling a moving
  // trail allocates nothing once it is warm: `_count` points from `_first`, wrapping around.
  static constexpr size_t kInitialPoints = 16;
  const Point& At(size_t i) const { return _ring[(_first + i) % _ring.size()]; }
  void PushBack(const Point& p);
  std::vector<Point> _ring;
  size_t _first = 0;
  size_t _count = 0;
};

}  // namespace engine
