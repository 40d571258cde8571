#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

// Local placement plus the hierarchy. World values are derived from the parent chain on demand.
class Transform : public Component {
 public:
  Vector3 localPosition() const { return _localPosition; }
  Quaternion localRotation() const { return _localRotation; }
  Vector3 localScale() const { return _localScale; }
  void SetLocalPosition(Vector3 p) {
    _localPosition = p;
    Touch();
  }
  void SetLocalRotation(Quaternion q) {
    _localRotation = q;
    Touch();
  }
  void SetLocalScale(Vector3 s) {
    _localScale = s;
    Touch();
  }
  Vector3 localEulerAngles() const { return _localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(Vector3 worldPosition);
  void SetRotation(Quaternion worldRotation);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

  Vector3 forward() const { return rotation() * Vector3::Forward(); }
  Vector3 up() const { return rotation() * Vector3::Up(); }
  Vector3 right() const { return rotation() * Vector3::Right(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  void Translate(Vector3 delta) { SetPosition(position() + delta); }
  void Rotate(Vector3 eulerDegrees) { SetLocalRotation(_localRotation * Quaternion::Euler(eulerDegrees)); }
  void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up());
  Matrix4x4 localToWorldMatrix() const;

  Transform* parent() const { return _parent; }
  // Moves this transform under `parent` (nullptr: the scene root), keeping its world placement when
  // worldPositionStays is true, else its local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int index) const { return _children.at(static_cast<size_t>(index)); }
  const std::vector<Transform*>& children() const { return _children; }
  int GetSiblingIndex() const;
  Transform* Find(const std::string& path) const;  // "Child/Grandchild"
  bool IsChildOf(const Transform* other) const;
  Transform* root();

  // When this transform's own placement or parent last changed, on one clock that every change of any
  // transform advances. A world placement is as it was at clock value `since` while no transform up
  // its chain changed after it: code that caches world placements checks that instead of recomputing.
  uint64_t changeStamp() const { return _changeStamp; }
  static uint64_t changeClock() { return _changeClock; }
  bool UnchangedSince(uint64_t since) const {
    for (const Transform* t = this; t; t = t->_parent)
      if (t->_changeStamp > since) return false;
    return true;
  }

 private:
  void Touch() { _changeStamp = ++_changeClock; }
  static inline uint64_t _changeClock = 0;
  friend class GameObject;
  friend class World;
  Vector3 _localPosition;
  Quaternion _localRotation;
  Vector3 _localScale = Vector3::One();
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  uint64_t _changeStamp = ++_changeClock;
};

}  // namespace engine
