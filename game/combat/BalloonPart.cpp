/*
 * Keeps an enemy's balloons in a flat list that is scanned from the front, both to look a part up
 * and to refuse a second balloon on it.
 */
#include "game/combat/BalloonPart.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/combat/Balloon.h"

BalloonPart::BalloonPart(const std::vector<engine::Ref<Balloon>>& balloons) {
  AllBodyParts.reserve(balloons.size());
  for (const auto& b : balloons)
    if (Balloon* balloon = b.Get()) Add(balloon);
}

Balloon* BalloonPart::Get(BalloonBodyPart part) const {
  for (const Entry& e : AllBodyParts)
    if (e.part == part) return e.balloon.Get();
  return nullptr;
}

bool BalloonPart::Add(Balloon* balloon) {
  for (const Entry& e : AllBodyParts) {
    if (e.part != balloon->BodyPart) continue;
    // An entry outlives its balloon, so the part stays taken even when this reference reads as
    // empty.
    const Balloon* first = e.balloon.Get();
    engine::Log::ErrorF("Balloon '{}' is tied to body part {} that balloon '{}' already holds; it is not tracked",
                        balloon->name(), BalloonBodyPartName(balloon->BodyPart),
                        first ? first->name() : std::string("(destroyed)"));
    return false;
  }
  AllBodyParts.push_back({balloon->BodyPart, balloon});
  return true;
}
