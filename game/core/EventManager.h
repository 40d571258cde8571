#pragma once
#include <string>

#include "game/core/BalloonBodyPart.h"
#include "game/core/MulticastDelegate.h"
#include "game/core/SceneSingleton.h"

// The scene's bus for typed gameplay events. Subscribe with Add and unsubscribe with Remove on the
// event itself:
//   EventManager::Instance()->balloonExplode.Add(this, &Enemy::BalloonExplodeCallback);
// A raise runs over the handlers as they stood when it began; handlers added or removed meanwhile
// take effect from the next raise. Subscribers remove their handlers when disabled or destroyed.
class EventManager : public SceneSingleton<EventManager> {
 public:
  MulticastDelegate<> EnemyIsKilled;
  MulticastDelegate<> BossOnHit;
  MulticastDelegate<int, BalloonBodyPart> balloonExplode;  // (instanceID, bodyPart)
  MulticastDelegate<int, bool> BalloonOnHit;               // (instance_id, isAddForce)
  MulticastDelegate<const std::string&, int> GunOnClick;   // (NameGun, index)

  // Each raise does nothing when its event has no handler.
  void onOneEnemyKilled();
  void onBossOnHit();
  void onOneBalloonExplode(int instanceID, BalloonBodyPart bodyPart);
  void onOneBalloonHit(int instance_id, bool isAddForce);
  void OnGunUIClicked(const std::string& NameGun, int index);
};
