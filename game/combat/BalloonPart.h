#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/BalloonBodyPart.h"

class Balloon;

// An enemy's tracked balloons by the body part they are tied to, at most one per part, kept in the
// order they were added (the balloons' hierarchy order). Built once when the enemy is initialised and
// never shrunk: a popped balloon stays in the map.
class BalloonPart {
 public:
  struct Entry {
    BalloonBodyPart part;
    engine::Ref<Balloon> balloon;
  };

  BalloonPart() = default;
  // Adds each balloon under its BodyPart. A second balloon on a part already taken is refused with
  // an error naming both objects; the first one stays.
  explicit BalloonPart(const std::vector<engine::Ref<Balloon>>& balloons);

  std::vector<Entry> AllBodyParts;

  // The balloon registered under `part`, or nullptr.
  Balloon* Get(BalloonBodyPart part) const;
  bool Contains(BalloonBodyPart part) const { return Get(part) != nullptr; }
  bool IsEmpty() const { return AllBodyParts.empty(); }
  size_t Count() const { return AllBodyParts.size(); }

 private:
  bool Add(Balloon* balloon);
};
