/*
 * Runs the reward panel in two settings: alone, built from its template, and inside the main
 * scene, where level 2 makes it offer a gun. Plain listener functions copy event payloads into
 * file-level vectors, and the tests compare these with exact lists, so a missing or doubled event
 * fails. Listeners are registered before the panel or scene is built, so that events posted during
 * construction are recorded too. Time moves only through Frames, at sixty a second, which is why
 * waits are written as frame counts.
 */
#include "game/weapons/RewardSceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputScript.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/combat/GunManager.h"
#include "game/core/EventDispatcher.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/PlayerProfile.h"
#include "game/playerdata/UserData.h"
#include "game/services/SDKPlayerPrefs.h"
#include "game/weapons/NewWeaponShopManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<bool> gPauses;
std::vector<Gun> gOffers;
std::vector<std::string> gToasts;
// Casting to a value throws when the payload holds another type, so a poster has to send exactly a
// bool here, a Gun for RecordOffer and a std::string for RecordToast.
void RecordPause(const EventParam& p) { gPauses.push_back(std::any_cast<bool>(p)); }
void RecordOffer(const EventParam& p) { gOffers.push_back(std::any_cast<Gun>(p)); }
void RecordToast(const EventParam& p) { gToasts.push_back(std::any_cast<std::string>(p)); }
// The exact comparisons below hold only if the vectors start empty, so nothing recorded by one
// test may reach the next.
StateRegistrar resetRecords(StateScope::Host, "RewardSceneManagerTest records", [] {
  gPauses.clear();
  gOffers.clear();
  gToasts.clear();
});

class RewardSceneManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EventDispatcher::Instance()->RegisterListener(EventID::Pause, &RecordPause);
    auto t = Resources::Load<Template>("Scene/RewardPanel");
    ASSERT_TRUE(t);
    panel = Instantiate(*t)->GetComponent<RewardSceneManager>();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null panel.
    ASSERT_TRUE(panel);
  }
  // A showcase counts only when its parents are on too, so a gun left active under a hidden stage
  // is not listed. The names come in the order of reward_list.
  std::vector<std::string> ShownGuns() const {
    std::vector<std::string> out;
    for (auto& g : panel->reward_list)
      if (g->activeInHierarchy()) out.push_back(g->name());
    return out;
  }
  RewardSceneManager* panel = nullptr;
};

TEST_F(RewardSceneManagerTest, TheNewGunDisplayShowsOnlyTheShowcaseNamedLikeTheGun) {
  panel->ShowGunReward("SMG3");
  EXPECT_TRUE(panel->World->activeSelf());
  EXPECT_TRUE(panel->UI->activeSelf());
  EXPECT_FALSE(panel->Light->activeSelf());
  EXPECT_TRUE(panel->NewGunUI->activeInHierarchy());
  EXPECT_TRUE(panel->NewGunPanel->activeInHierarchy());
  EXPECT_FALSE(panel->TryGunPanel->activeSelf());
  EXPECT_FALSE(panel->gunParent->gameObject()->activeSelf());
  EXPECT_EQ(ShownGuns(), std::vector<std::string>{"SMG3"});

  // The display is still open with SMG3, so this second call has to switch the earlier showcase
  // off as well.
  panel->ShowGunReward("SMG5");
  EXPECT_EQ(ShownGuns(), std::vector<std::string>{"SMG5"});
  // Case matters, and a name without a showcase shows the display without a gun.
  panel->ShowGunReward("smg5");
  EXPECT_TRUE(ShownGuns().empty());
  EXPECT_TRUE(panel->NewGunUI->activeInHierarchy());
}

TEST_F(RewardSceneManagerTest, ClosingHidesTheStageAndResumesPlay) {
  panel->ShowGunReward("SMG3");
  panel->CloseRewardOverlay();
  EXPECT_FALSE(panel->World->activeSelf());
  EXPECT_FALSE(panel->UI->activeSelf());
  EXPECT_FALSE(panel->NewGunUI->activeSelf());
  EXPECT_FALSE(panel->NewGunPanel->activeSelf());
  // The panel's own object stays on, because switching it off would drop its TryGun and ShowToast
  // listeners.
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  // A single entry also shows that ShowGunReward posted no Pause of its own; the false comes from
  // closing.
  EXPECT_EQ(gPauses, std::vector<bool>{false});
}

TEST_F(RewardSceneManagerTest, TwoToastsHalfASecondApartShareTheLineUntilTheFirstOneEnds) {
  Text* line = panel->VideoNotAvailableTxt.Get();
  EXPECT_FALSE(line->gameObject()->activeSelf());
  EventDispatcher::Instance()->PostEvent(EventID::ShowToast, "Video not available");
  EXPECT_TRUE(line->gameObject()->activeSelf());
  EXPECT_EQ(line->text, "Video not available");
  Frames(30);
  EventDispatcher::Instance()->PostEvent(EventID::ShowToast, "Reward not available");
  EXPECT_EQ(line->text, "Reward not available");
  // This makes 58 frames since the first post, about 0.97 s, and the next four make 62, about 1.03
  // s. The second toast has then been up for only 32 frames, so its arrival does not restart the
  // timer.
  Frames(28);
  EXPECT_TRUE(line->gameObject()->activeSelf());
  Frames(4);  // one second after the first post
  EXPECT_FALSE(line->gameObject()->activeSelf());
  EXPECT_EQ(line->text, "Reward not available");
}

TEST_F(RewardSceneManagerTest, TheGunTurnIsHeldUntilAnOfferAndListenersGoWithTheEnabledPanel) {
  const Quaternion start = panel->gunParent->rotation();
  Frames(60);
  EXPECT_EQ(panel->gunParent->rotation(), start);
  EXPECT_FALSE(panel->_gunSpin.isPlaying());

  auto* bus = EventDispatcher::Instance();
  // The counts are compared with their own starting values, so listeners registered by others do
  // not matter.
  const size_t offers = bus->ListenerCount(EventID::TryGun);
  const size_t toasts = bus->ListenerCount(EventID::ShowToast);
  panel->gameObject()->SetActive(false);
  EXPECT_EQ(bus->ListenerCount(EventID::TryGun), offers - 1);
  EXPECT_EQ(bus->ListenerCount(EventID::ShowToast), toasts - 1);
  panel->gameObject()->SetActive(true);
  EXPECT_EQ(bus->ListenerCount(EventID::TryGun), offers);
}

// The try offer in the main scene: level 2 offers a gun one frame after it is built.
class TryOfferTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::Pause, &RecordPause);
    bus->RegisterListener(EventID::TryGun, &RecordOffer);
    bus->RegisterListener(EventID::ShowToast, &RecordToast);
    // The level has to be set before the scene loads, because the offer depends on it and comes
    // one frame later.
    UserData::SetCurrentLevel(2);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
    panel = manager->reward_object.Get();
    ASSERT_TRUE(panel);
    Frames(1);
    ASSERT_EQ(gOffers.size(), 1u);
    offered = gOffers[0];
  }
  // Goes through the input system instead of calling the handler, so the button must be visible
  // and reachable. It aims at the centre: a rect at x 100 with width 40 is tapped at x 120.
  static void Tap(const Ref<Button>& button) {
    const Rect r = RectTransformUtility::ScreenRect(button->transform());
    InputScript().Tap(0, {r.x + r.width / 2, r.y + r.height / 2});
    Frames(2);
  }
  bool OfferOpen() const { return panel->UI->activeSelf() && panel->TryGunPanel->activeInHierarchy(); }
  bool HudShown() const { return manager->mainCanvas->gameObject()->activeSelf(); }
  // Comparing the returned pointers tells whether it is the same mesh object, not one with equal
  // geometry.
  std::shared_ptr<Mesh> InHand() const { return GunManager::Instance()->instanceGun->GetComponent<MeshFilter>()->mesh; }
  int OfferedId() const { return GunManager::Instance()->GetGunIdByGunName(offered.gunName); }

  Manager* manager = nullptr;
  RewardSceneManager* panel = nullptr;
  Gun offered;
};

TEST_F(TryOfferTest, TheOfferPausesShowsTheGunTurningAndTheLaterButtonOnlyAfterFiveSeconds) {
  EXPECT_TRUE(OfferOpen());
  EXPECT_TRUE(panel->World->activeSelf());
  EXPECT_TRUE(panel->Light->activeSelf());
  EXPECT_FALSE(panel->NewGunPanel->activeSelf());
  EXPECT_FALSE(panel->NewGunUI->activeSelf());
  EXPECT_TRUE(panel->gunParent->gameObject()->activeSelf());
  EXPECT_EQ(panel->gunRecommended.gunName, offered.gunName);
  EXPECT_EQ(panel->gunMesh->mesh, offered.mesh);
  EXPECT_EQ(panel->gunRenderer->sharedMaterial(), offered.gunColorMaterial);
  EXPECT_TRUE(manager->isPaused());
  EXPECT_FALSE(HudShown());
  EXPECT_EQ(gPauses, std::vector<bool>{true});

  const Quaternion start = panel->gunParent->rotation();
  Frames(60);
  EXPECT_NE(panel->gunParent->rotation(), start);
  // SetUp already ran one frame, so 1 + 60 + 232 = 293 frames, or 4.88 s; the next twelve make
  // 305, or 5.08 s.
  Frames(232);  // 4.9 s into the offer
  EXPECT_FALSE(panel->LaterButton->gameObject()->activeSelf());
  Frames(12);
  EXPECT_TRUE(panel->LaterButton->gameObject()->activeSelf());
  // The turn goes on past one cycle.
  EXPECT_TRUE(panel->_gunSpin.isPlaying());
}

TEST_F(TryOfferTest, LaterClosesAtOnceAndKeepsTheGunInHand) {
  const GunName before = manager->current_gun_name;
  const auto inHand = InHand();
  // The Later button is hidden for the first five seconds; with the frame from SetUp this is 306
  // frames, 5.1 s.
  Frames(305);
  LogCapture log;
  Tap(panel->LaterButton);
  EXPECT_TRUE(log.Contains("Show Inter at Close_Suggest"));
  EXPECT_FALSE(panel->UI->activeSelf());
  EXPECT_FALSE(panel->World->activeSelf());
  EXPECT_FALSE(panel->TryGunPanel->activeSelf());
  EXPECT_TRUE(HudShown());
  EXPECT_FALSE(manager->isPaused());
  EXPECT_EQ(manager->current_gun_name, before);
  EXPECT_EQ(InHand(), inHand);
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), ToString(before));
}

TEST_F(TryOfferTest, UseWithNoVideoSaysRewardNotAvailableAndTheOfferStaysOpen) {
  LogCapture log;
  Tap(panel->UseGunButton);
  EXPECT_TRUE(log.Contains("Show Rewarded Video in Ads Controller"));
  Frames(8);  // the controller answers 88 ms later
  EXPECT_EQ(gToasts, std::vector<std::string>{"Reward not available"});
  // The panel listens for ShowToast itself, so the failure also appears on its own line.
  EXPECT_TRUE(panel->VideoNotAvailableTxt->gameObject()->activeInHierarchy());
  EXPECT_EQ(panel->VideoNotAvailableTxt->text, "Reward not available");
  EXPECT_TRUE(OfferOpen());
  EXPECT_TRUE(manager->isPaused());
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), "PISTON1");
  EXPECT_EQ(manager->current_gun_name, GunName::PISTON1);
}

TEST_F(TryOfferTest, AGrantedGunIsSavedTakenInHandAndPlayResumes) {
  // Called directly, because a tap on the button ends in a failed video here and never reaches the
  // grant.
  panel->UseGun();
  EXPECT_EQ(PlayerProfile::CurrentGunID(), OfferedId());
  EXPECT_EQ(SDKPlayerPrefs::GetString("KEY_SAVED_GUN"), ToString(offered.gunName));
  EXPECT_EQ(InHand(), offered.mesh);
  EXPECT_EQ(manager->current_gun_name, offered.gunName);  // through SelectNewGun
  EXPECT_FALSE(panel->UI->activeSelf());
  EXPECT_FALSE(panel->World->activeSelf());
  EXPECT_TRUE(HudShown());
  EXPECT_FALSE(manager->isPaused());
  // The true dates from the offer opening in SetUp, the false from the grant.
  EXPECT_EQ(gPauses, (std::vector<bool>{true, false}));
}

}  // namespace
