#pragma once
#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

class Enemy;

// Faces that react: when a figure loses a balloon its face plate winces, squashing wide and short
// with a shake of the head's roll, and springs back in about a third of a second. Only the face's
// own drawn object moves (it carries no collider), so the figure's physics are untouched. A few
// faces at a time; a face that winces again starts over from its rest pose.
class FaceReactions : public engine::Behaviour {
 public:
  static inline engine::Ref<FaceReactions> instance;
  static constexpr int kFaces = 16;

  float seconds = 0.34f;  // one wince
  float squash = 0.28f;   // wider by this share at the peak, and shorter by most of it
  float rollDegrees = 9.0f;

  // The enemy's hook when it loses a balloon.
  static void Wince(Enemy& enemy);
  // Faces wincing now.
  int wincing() const;

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Face {
    engine::Ref<engine::Transform> face;
    engine::Vector3 restScale;
    engine::Quaternion restRotation;
    float time = 0.0f;
    bool taken = false;  // the slot holds a wince (its face may have gone since)
  };
  void Begin(engine::Transform& face);
  void Rest(Face& f);

  std::array<Face, kFaces> _faces;
  int _count = 0;  // slots taken
};
