#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

// Frames the reward panel's stage at any window size and aspect: the shown gun stands on the stand,
// its lowest point on the stand's top and its middle over the stand's centre, and the stage camera
// moves so that the whole gun (through its whole turn, on the turntable) and the stand lie inside
// the part of the screen that the panel's UI leaves free. The camera keeps its authored rotation and
// field of view.
class GunShowcase : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> stageCamera;  // perspective
  engine::Ref<engine::Transform> stand;     // with a MeshFilter: the top of its bounds is the floor
  // Each holds the gun it shows as a child with a MeshFilter; the first active child is the one.
  engine::Ref<engine::Transform> turntable;  // turns about its up axis (the try offer)
  engine::Ref<engine::Transform> display;    // holds still (the new-gun display)
  // The stage stays below every active element of `keepBelow` (titles) and above every active
  // element of `keepAbove` (buttons), `margin` pixels away from them and from the screen's edges.
  std::vector<engine::Ref<engine::RectTransform>> keepBelow;
  std::vector<engine::Ref<engine::RectTransform>> keepAbove;
  float margin = 24.0f;

  // Below this share of the screen's height the free band is too thin to frame in (UI that does not
  // fit a small window): the stage takes the whole screen, inside the margins, instead.
  static constexpr float kMinimumBand = 0.2f;

  void LateUpdate() override { Frame(); }
  // Places the shown gun and the camera now; the reward panel calls it as it shows a gun, so the
  // first frame drawn is framed already.
  void Frame();
  // The screen rectangle (pixels, origin bottom-left) the stage is framed in.
  engine::Rect FreeScreenRect() const;

 private:
  // The shown gun of a holder: its first active child with a mesh, or nullptr.
  static engine::Transform* ShownGun(engine::Transform* holder);
};
