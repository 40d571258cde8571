/*
 * Turns plain method calls into raises of the matching public event, passing the arguments on
 * unchanged and in order.
 */
#include "game/core/EventManager.h"

#include "engine/content/Registry.h"

namespace {
engine::Registrar reg([] { engine::RegisterComponent<EventManager>("EventManager"); });
}  // namespace

void EventManager::onOneEnemyKilled() { EnemyIsKilled.Invoke(); }

void EventManager::onBossOnHit() { BossOnHit.Invoke(); }

void EventManager::onOneBalloonExplode(int instanceID, BalloonBodyPart bodyPart) {
  balloonExplode.Invoke(instanceID, bodyPart);
}

void EventManager::onOneBalloonHit(int instance_id, bool isAddForce) { BalloonOnHit.Invoke(instance_id, isAddForce); }

// The name travels by reference, so a handler that keeps it must copy it.
void EventManager::OnGunUIClicked(const std::string& NameGun, int index) { GunOnClick.Invoke(NameGun, index); }
