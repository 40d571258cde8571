#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

class Bullet;
class BulletManager;
class Manager;

// Tells a hit from a miss. Every shot is followed from the gun's bullets: a shot whose bullet touched
// something that then popped (a balloon, a boss part, a rocket) shows a hit mark where it touched; a
// shot that touched something that did not pop, or flew on past every target, shows a miss mark. Only
// drawing: the shots, their flight and what they hit are the gun's and the bullets' own.
//
// On a HUD object covering the screen; the marks are pools of its children, placed in screen pixels
// (bottom-left anchors) over the world point they mark.
class HitMarkers : public engine::Behaviour {
 public:
  static inline engine::Ref<HitMarkers> instance;

  std::vector<engine::Ref<engine::RectTransform>> hitMarks;
  std::vector<engine::Ref<engine::RectTransform>> missMarks;
  float showSeconds = 0.45f;  // how long a mark shows
  float hitWindow = 0.3f;     // a pop this soon after a bullet touched something is its hit
  float missBeyond = 5.0f;    // a bullet this far past the farthest target has missed

  // A pop that may be a shot's: balloons and rockets call it as they pop, the boss's hits come from
  // the bus. A pop no shot touched just before (a chain's, a balloon on the floor) marks nothing.
  static void OnHit();
  // The game controller's hook just before it takes a bullet for a shot: the pool hands out the first
  // idle bullet, often one that touched something this very frame, so its touch is noted first.
  static void BeforeShot();

  int hitsShown() const { return _hitsShown; }
  int missesShown() const { return _missesShown; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  // A bullet's shot while it flies, by the bullet's place in the gun's list (which only grows).
  struct Shot {
    uint32_t shot = 0;
    bool flying = false;
    bool open = false;  // not marked a miss yet
  };
  // A shot that touched something, waiting a moment for the pop that makes it a hit.
  struct Touch {
    float at = 0.0f;
    engine::Vector3 where;
    bool waiting = false;
  };
  struct Mark {
    engine::Vector3 world;
    float age = 0.0f;
    bool on = false;
  };

  void OnBossHit();
  void Follow(const BulletManager& bullets, float now);
  void Settle(const BulletManager& bullets, float now);
  float FarthestTarget(const Manager& manager, engine::Vector3 eye);
  void ShowMark(bool hit, engine::Vector3 world);
  void Animate(const std::vector<engine::Ref<engine::RectTransform>>& pool, std::vector<Mark>& marks, float scaleFrom);

  std::vector<Shot> _shots;
  std::array<Touch, 32> _touches{};
  int _nextTouch = 0;
  int _flyingOpen = 0;  // shots in flight not yet called a miss, as Follow last counted
  std::vector<Mark> _hits, _misses;
  std::array<float, 16> _pending{};  // times of pops not yet matched to a shot
  int _pendingCount = 0;
  int _nextHit = 0, _nextMiss = 0;
  int _hitsShown = 0, _missesShown = 0;
  float _clock = 0.0f;
  bool _subscribed = false;
};
