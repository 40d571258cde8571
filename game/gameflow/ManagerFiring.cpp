// The game controller's gun in hand and its firing input, frame by frame (the level flow is in
// Manager.cpp).
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UIEventSystem.h"
#include "game/audio/AudioString.h"
#include "game/combat/AlertFX.h"
#include "game/combat/BulletManager.h"
#include "game/combat/GunData.h"
#include "game/combat/GunManager.h"
#include "game/gameflow/GunRecoil.h"
#include "game/gameflow/HitMarkers.h"
#include "game/gameflow/Manager.h"
#include "game/gameflow/TapHint.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/settings/Vibration.h"
#include "game/weapons/NewWeaponShopManager.h"

using engine::Log;

namespace {
constexpr float kChargePerPellet = 0.1f;  // shotgun charge per pellet of capacity
constexpr int kPelletsPerCharge = 10;
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Guns

void Manager::LoadGun(GunName gunName) {
  NewWeaponShopManager* shop = _weaponSelectManager.Get();
  if (const int index = shop->_gunData->IndexOf(gunName); index >= 0) {
    if (GunManager* manager = GunManager::Instance().Get()) manager->ChangeGun(index);
    shop->SetID(index, false);
    PlayerProfile::SetTempGunID(index);
    PlayerProfile::SetCurrentGunID(index);
    currentGun = shop->_gunData->guns[static_cast<size_t>(index)];
  }
  // A name missing from the catalogue leaves the gun in hand and its family as they were.
  current_gun_name = gunName;
  if (currentGun) gun_type = currentGun->gunType;
  holding = false;
  HOLDING_INTERVAL = kHoldingInterval;
  HOLDING_MINUS = 1;
  holding_time = 0;
}

void Manager::LoadGun(const EventParam& param) {
  const int index = std::any_cast<int>(param);
  NewWeaponShopManager* shop = _weaponSelectManager.Get();
  if (index < 0 || index >= shop->gunCount()) {
    Log::ErrorF("SelectNewGun: no gun at index {} in the catalogue", index);
    return;
  }
  LoadGun(shop->_gunData->guns[static_cast<size_t>(index)].gunName);
}

void Manager::PauseGame(const EventParam& param) { _pause = std::any_cast<bool>(param); }

void Manager::OnWeaponMenuButtonClick() {
  Log::Info("Onclick gun");
  _weaponSelectManager->Show();
  _weaponMenuAlert->SetNotAlert();
}

void Manager::OnApplicationFocus(bool focus) {
  // The release would never arrive: an automatic gun stops firing.
  if (!focus) holding = false;
}

// ---------------------------------------------------------------------------------------------------
// Firing, frame by frame

void Manager::Update() {
  const bool released = engine::Input::GetMouseButtonUp(0);
  const bool stopped = _pause || engine::Time::timeScale() == 0.0f;
  if (stopped) ShowTargetSign(false);
  // A touch that went down on a shown control belongs to the UI, whatever lies under it now.
  if (stopped || engine::UIEventSystem::isTouchOnUI()) {
    // The release still lets go of the trigger, or a held automatic would fire on its own afterwards.
    if (released) holding = false;
    return;
  }
  ShowTargetSign(true);

  if (gun_type == GunType::AK && holding) {
    holding_time -= HOLDING_MINUS;
    if (holding_time < 0) {
      holding_time = HOLDING_INTERVAL;
      FireAnimations(AudioString::GUN_MACHINE_SHOT);
    }
  }

  // The shotgun charge refills from 0 to full in 1.4 s, whatever the gun in hand.
  maxTimeToReloadBullet_shortgun = static_cast<float>(bulletsPerShoot_shortgun) * kChargePerPellet;
  if (currentTimeReloaded > maxTimeToReloadBullet_shortgun)
    currentTimeReloaded = maxTimeToReloadBullet_shortgun;
  else
    currentTimeReloaded += engine::Time::deltaTime() / kChargeSeconds;

  if (engine::Input::GetMouseButtonDown(0)) {
    switch (gun_type) {
      case GunType::PISTON: FireAnimations(AudioString::GUN_FIRE); break;
      case GunType::AK:
        holding = true;
        holding_time = HOLDING_INTERVAL;
        FireAnimations(AudioString::GUN_MACHINE_SHOT);
        break;
      case GunType::SHOTGUN:
        FireAnimations(AudioString::GUN_SHOT);
        ShootPellets();
        currentTimeReloaded = 0.0f;
        break;
      case GunType::GRENADE: FireAnimations(AudioString::GRENADE_LAUNCHER); break;
    }
  }
  if (released) holding = false;

  if (engine::Image* mark = _targetImage.Get()) {
    const float t = engine::Clamp01(engine::Time::deltaTime() / kMarkFadeSeconds);
    SetTargetAlpha(mark->color.a + (0.0f - mark->color.a) * t);
  }
}

void Manager::FireAnimations(std::string_view sound) {
  PlaySound(sound);
  for (engine::ParticleSystem* p : {_flashParticle.Get(), _bulletParticle.Get(), _muzzleParticle.Get()})
    if (p) p->Play();
  PlayGunState("GunFire");
  ShootAnim();
  // Feedback only, after the shot has left: the gun's kick, and the end of the first-tap hint.
  GunRecoil::Kick();
  TapHint::OnShot();
}

void Manager::ShootAnim() {
  Vibration::Vibrate(kShotVibrateMs);
  _userAnalyticParam.FireTime += 1;
  const engine::Vector3 pointer = engine::Input::mousePosition();
  const engine::Vector3 aim = AimPoint(pointer);
  {
    engine::Transform* t = GunRotate->transform();
    t->LookAt(aim);
    // Most of the tilt goes, the turn stays.
    engine::Quaternion q = t->localRotation();
    q.x = 0.0f;
    t->SetLocalRotation(q);
  }
  HitMarkers::BeforeShot();
  _bulletManager->Shoot(aim, muzzleTransform.Get(), true, false, currentGun ? currentGun->gunName : current_gun_name);
  PlaceTargetSign(pointer);
  SetTargetAlpha(1.0f);
}

void Manager::ShootPellets() {
  const int pellets = static_cast<int>(currentTimeReloaded * kPelletsPerCharge);
  const int half = rangeBullets_shortgun / 2;
  const engine::Vector3 pointer = engine::Input::mousePosition();
  const GunName name = currentGun ? currentGun->gunName : current_gun_name;
  HitMarkers::BeforeShot();
  for (int i = 0; i < pellets; ++i) {
    const int dx = engine::Random::Range(-half, half);
    const int dy = engine::Random::Range(-half, half);
    const engine::Vector3 aim = AimPoint({pointer.x + static_cast<float>(dx), pointer.y + static_cast<float>(dy), 0});
    _bulletManager->Shoot(aim, muzzleTransform.Get(), true, false, name);
  }
}

engine::Vector3 Manager::AimPoint(engine::Vector3 screen) const {
  return mainCamera->ScreenToWorldPoint({screen.x, screen.y, kAimDepth});
}

void Manager::PlaceTargetSign(engine::Vector3 pointer) {
  engine::GameObject* sign = targetSign.Get();
  if (auto* rect = sign->GetComponent<engine::RectTransform>())
    engine::RectTransformUtility::MovePivotTo(rect, {pointer.x, pointer.y});
  else
    sign->transform()->SetPosition({pointer.x, pointer.y, 0});
}

void Manager::SetTargetAlpha(float alpha) {
  if (engine::Image* mark = _targetImage.Get()) mark->color.a = alpha;
}

void Manager::ShowTargetSign(bool show) {
  engine::GameObject* sign = targetSign.Get();
  if (sign->activeSelf() != show) sign->SetActive(show);
}
