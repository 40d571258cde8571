/*
 * Drives the reward stage in two modes, a display of a gun already granted and an offer to try one
 * for a rewarded video. An offer arrives as a TryGun event, is copied into gunRecommended and
 * pauses the game. Accepting leads through the ad callback to UseGun, which turns the gun's name
 * into a catalogue index, saves it, equips it and announces it. Declining, accepting and a failed
 * lookup all end in CloseRewardOverlay, which lifts the pause. Events are heard only between
 * OnEnable and OnDisable, and the same listener set shows toasts.
 */
#include "game/weapons/RewardSceneManager.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdsController.h"
#include "game/combat/GunManager.h"
#include "game/core/ExtensionClass.h"
#include "game/core/LevelState.h"
#include "game/playerdata/GunPrefs.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/weapons/GunShowcase.h"
#include "game/weapons/NewWeaponShopManager.h"

namespace {

// The members bound as Required are dereferenced below without a null test, while _manager and the
// entries of reward_list are tested before use. A member moved from one kind to the other needs
// its uses changed too.
engine::Registrar reg([] {
  engine::RegisterComponent<RewardSceneManager>("RewardSceneManager")
      .Field("_manager", &RewardSceneManager::_manager)
      .Required("World", &RewardSceneManager::World)
      .Required("UI", &RewardSceneManager::UI)
      .Required("Light", &RewardSceneManager::Light)
      .Required("VideoNotAvailableTxt", &RewardSceneManager::VideoNotAvailableTxt)
      .Required("NewGunPanel", &RewardSceneManager::NewGunPanel)
      .Required("NewGunUI", &RewardSceneManager::NewGunUI)
      .Field("reward_list", &RewardSceneManager::reward_list)
      .Required("rewardRoot", &RewardSceneManager::rewardRoot)
      .Required("TryGunPanel", &RewardSceneManager::TryGunPanel)
      .Required("UseGunButton", &RewardSceneManager::UseGunButton)
      .Required("LaterButton", &RewardSceneManager::LaterButton)
      .Required("gunMesh", &RewardSceneManager::gunMesh)
      .Required("gunRenderer", &RewardSceneManager::gunRenderer)
      .Required("gunParent", &RewardSceneManager::gunParent);
});

void Show(const engine::Ref<engine::GameObject>& object, bool show) { object->SetActive(show); }

// The stage frames the gun it now shows before the first frame draws it.
void FrameStage(const engine::Ref<engine::GameObject>& world) {
  // A stage without a GunShowcase is accepted and simply stays as it is.
  if (GunShowcase* showcase = world->GetComponent<GunShowcase>()) showcase->Frame();
}

template <class T>
void ShowObjectOf(const engine::Ref<T>& component, bool show) {
  component->gameObject()->SetActive(show);
}

void PostRewardNotAvailable() { EventDispatcher::Instance()->PostEvent(EventID::ShowToast, "Reward not available"); }

}  // namespace

void RewardSceneManager::OnEnable() {
  // The flag pairs each registration with one removal, so a repeated enable cannot make a single
  // event run its handler twice.
  if (!_listening) {
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::TryGun, this, &RewardSceneManager::AnimTryGun);
    bus->RegisterListener(EventID::ShowToast, this, &RewardSceneManager::ShowToast);
    _listening = true;
  }
  // OnDisable kills the turn, so each enable has to build a new one.
  PrepareGunSpin();
}

void RewardSceneManager::OnDisable() {
  if (_listening) {
    auto* bus = EventDispatcher::Instance();
    bus->RemoveListener(EventID::TryGun, this, &RewardSceneManager::AnimTryGun);
    bus->RemoveListener(EventID::ShowToast, this, &RewardSceneManager::ShowToast);
    _listening = false;
  }
  // Tweens run on inactive objects: a hidden panel keeps no turn going.
  _gunSpin.Kill();
}

void RewardSceneManager::Start() {
  // The handlers are added here and not in OnEnable, where every re-enable would add another copy
  // and one click would act several times.
  UseGunButton->onClick.AddListener(this, [this] { TryThisGun(); });
  LaterButton->onClick.AddListener(this, [this] { CloseRewardWithInter(); });
}

// Kills any earlier turn before building the next, so two tweens never rotate the same holder. The
// result is left paused: one full turn about y takes kSpinSeconds, 360 degrees in 5 seconds, and
// the loop count of -1 repeats it without end.
void RewardSceneManager::PrepareGunSpin() {
  _gunSpin.Kill();
  engine::Transform* holder = gunParent.Get();
  _gunSpin = engine::Sequence::Create()
                 .Append(engine::Tween::Rotate(holder, {0, 360, 0}, kSpinSeconds, engine::RotateMode::FastBeyond360)
                             .SetLoops(-1, engine::LoopType::Restart))
                 .Pause();
}

// Posts no Pause event and starts no spin, unlike the try offer. Each part that the offer may have
// left on or off is set explicitly, so either mode can follow the other.
void RewardSceneManager::ShowGunReward(const std::string& nameGun) {
  Show(World, true);
  Show(UI, true);
  Show(Light, false);
  Show(NewGunUI, true);
  Show(NewGunPanel, true);
  Show(rewardRoot, true);
  Show(TryGunPanel, false);
  ShowObjectOf(gunParent, false);
  // Every entry is set, not just the match, so the gun of an earlier reward goes dark: with "SMG3"
  // only the object of that name stays on. Empty entries are skipped.
  for (auto& showcase : reward_list)
    if (engine::GameObject* go = showcase.Get()) go->SetActive(go->name() == nameGun);
  FrameStage(World);
}

// The payload must hold a Gun, since std::any_cast throws on any other type.
void RewardSceneManager::AnimTryGun(const EventParam& param) {
  const Gun& gun = std::any_cast<const Gun&>(param);
  Show(World, true);
  Show(UI, true);
  Show(Light, true);
  // Hidden at the start of each offer, because an earlier one may have left it showing.
  // ShowButtonLater brings it back.
  ShowObjectOf(LaterButton, false);
  Show(TryGunPanel, true);
  ShowObjectOf(gunParent, true);
  Show(NewGunPanel, false);
  Show(NewGunUI, false);
  // Balanced by the Pause event with false in CloseRewardOverlay, so each way out of the offer has
  // to go through that method.
  EventDispatcher::Instance()->PostEvent(EventID::Pause, true);

  // The record is copied because UseGun needs it after the video, when the event's payload may be
  // gone.
  gunRecommended = gun;
  gunMesh->SetSharedMesh(gun.mesh);
  gunRenderer->SetSharedMaterial(gun.gunColorMaterial);
  FrameStage(World);

  // Closing the overlay only pauses the turn, so a later offer normally resumes the existing one
  // and builds a new one just when there is none.
  if (!_gunSpin) PrepareGunSpin();
  _gunSpin.Play();
  // Every offer holds the later button back for the full wait, even one made during another's wait.
  StopCoroutine(_laterRoutine);
  // The handle is kept so that the next offer can stop this wait. With offers at 0 and 3 seconds,
  // the first wait would show the button at 5; stopped and restarted, it shows at 8.
  _laterRoutine = StartCoroutine(ShowButtonLater());
}

engine::Coroutine RewardSceneManager::ShowButtonLater() {
  co_await ExtensionClass::GetWaitForSeconds(kLaterButtonSeconds);
  ShowObjectOf(LaterButton, true);
}

// The gun is granted only when the ad reports a reward. With no ads controller, or a video that
// ends without a reward, the player gets a toast and the offer stays open.
void RewardSceneManager::TryThisGun() {
  AdsController* ads = AdsController::Instances.Get();
  if (!ads) {
    PostRewardNotAvailable();
    return;
  }
  // The video may outlast the panel, so the callback holds a Ref and looks the panel up again
  // instead of capturing this.
  engine::Ref<RewardSceneManager> self(this);
  ads->ShowRewardedVideo(
      PostRewardNotAvailable,
      [self](bool gotRewarded) {
        if (!gotRewarded) {
          PostRewardNotAvailable();
          return;
        }
        if (RewardSceneManager* panel = self.Get()) panel->UseGun();
      },
      RewardedPositionType::UnlockGun);
}

void RewardSceneManager::UseGun() {
  // The panel's template cannot reach the shop; the game controller knows it.
  if (!_manager)
    if (LevelState* level = LevelState::Current()) _manager = level->WeaponShop();
  NewWeaponShopManager* shop = _manager.Get();
  int index = -1;
  if (shop && shop->_gunData) {
    const auto& guns = shop->_gunData->guns;
    // Gives the position of the first entry with the offered name: in a catalogue of A, B, C an
    // offer of C yields 2. A missing shop or missing gun data leaves index at -1.
    for (size_t i = 0; i < guns.size(); ++i)
      if (guns[i].gunName == gunRecommended.gunName) {
        index = static_cast<int>(i);
        break;
      }
  }
  if (index < 0) {
    // Nothing to grant; the player still gets the game back.
    engine::Log::ErrorF("Reward panel: the offered gun {} is not in the shop's catalogue",
                        ToString(gunRecommended.gunName));
    CloseRewardOverlay();
    return;
  }
  PlayerProfile::SetCurrentGunID(index);
  // A running level has its own key store, which is the one to update. Without a level a temporary
  // GunPrefs does the saving.
  if (LevelState* level = LevelState::Current())
    level->GunKeys().SaveCurrentGunToPrefs(gunRecommended.gunName);
  else
    GunPrefs().SaveCurrentGunToPrefs(gunRecommended.gunName);
  if (GunManager* guns = GunManager::Instance().Get()) guns->ChangeGun(index);
  // The payload must be an int, as WeaponSelectManager unboxes exactly that type. It uses the
  // value as a button position, so both catalogues must list the guns in the same order.
  EventDispatcher::Instance()->PostEvent(EventID::SelectNewGun, index);
  CloseRewardOverlay();
}

void RewardSceneManager::CloseRewardWithInter() {
  // The overlay closes without waiting for the interstitial, whose callback is empty, so a missing
  // ads controller changes nothing else.
  if (AdsController* ads = AdsController::Instances.Get())
    ads->ShowInterstitial([] {}, InterstitialPositionType::Close_Suggest);
  CloseRewardOverlay();
}

void RewardSceneManager::CloseRewardOverlay() {
  Show(TryGunPanel, false);
  ShowObjectOf(gunParent, false);
  Show(NewGunUI, false);
  Show(NewGunPanel, false);
  Show(World, false);
  Show(UI, false);
  // Paused and not killed, so the next offer can play it again.
  _gunSpin.Pause();
  if (LevelState* level = LevelState::Current()) level->ShowMainCanvas(true);
  EventDispatcher::Instance()->PostEvent(EventID::Pause, false);
}

void RewardSceneManager::ShowToast(const EventParam& obj) {
  // Starts a coroutine per toast. The payload must be a std::string, or the cast throws.
  StartCoroutine(ShowTextVideo(std::any_cast<std::string>(obj)));
}

// The text is taken by value so that the coroutine frame owns it, whatever becomes of the event's
// payload.
engine::Coroutine RewardSceneManager::ShowTextVideo(std::string text) {
  engine::Text* line = VideoNotAvailableTxt.Get();
  line->text = text;
  line->gameObject()->SetActive(true);
  co_await ExtensionClass::GetWaitForSeconds(kToastSeconds);
  VideoNotAvailableTxt->gameObject()->SetActive(false);
}
