#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// A view into the scene from its object's world position and rotation, looking along the object's
// forward (+z) axis with its up (+y) axis up; the object's scale plays no part. Screen points are pixels
// of the whole Screen with the origin at the bottom-left corner and y up, plus a depth: the distance in
// front of the camera along its forward axis, in world units. The projection is exact in every back end,
// headless included.
class Camera : public Behaviour {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  float depth = 0.0f;  // cameras draw in ascending depth
  // An extra turn of the drawn view about the camera's own axes (a camera shake). Only drawing uses it:
  // the projections between screen and world below ignore it, so a shake never moves what a touch
  // points at or where anything is aimed.
  Quaternion renderRotation = Quaternion::Identity();

  // The first enabled camera, in the order they were enabled, on an active object tagged "MainCamera".
  static Camera* Main();
  // Every enabled camera on an active object, in the order they were enabled.
  static const std::vector<Camera*>& allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;  // width / height

  // (x, y) in pixels, z the depth in front of the camera -> a world point.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // A world point -> (x, y) in pixels, z its depth in front of the camera (negative behind it, where x
  // and y are mirrored through the centre, as a projection gives them).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The ray from the near plane through a screen pixel, away from the camera.
  Ray ScreenPointToRay(Vector3 screen) const;
  // Viewport points: (0, 0) bottom-left to (1, 1) top-right, z the depth.
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;

  // The rotation the view is drawn with: the object's, turned by renderRotation.
  Quaternion renderedRotation() const;
  // For the window back end, in OpenGL conventions: the view looks down -z (so the z axis is mirrored
  // from the engine's), and the projection maps the frustum to clip space with depth -1..1. It draws
  // with renderedRotation().
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  // Half the view's height and width at depth 1 (perspective) or in world units (orthographic).
  float halfHeight() const;
};

}  // namespace engine
