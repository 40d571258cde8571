// Pop effects: reused bursts that show 0.8 s in the popped thing's colour, with the throttled pop
// sound; and the weapon button's attention pulse.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioManager.h"
#include "game/combat/AlertFX.h"
#include "game/combat/BalloonEffectManager.h"
#include "game/combat/BalloonFX.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class EffectTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();  // a clean store: sound on
    AudioDevice::SetCurrent(&device);
    Instantiate(*Resources::Load<Template>("Prefabs/AudioManager"));
    GameObject* root = Instantiate(*Resources::Load<Template>("Scene/Combat"));
    manager = root->transform()->Find("BalloonEffectManager")->gameObject()->GetComponent<BalloonEffectManager>();
    ASSERT_TRUE(manager);
    Frames(1);
  }
  static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
  int Showing() const {
    int n = 0;
    for (auto& fx : manager->balloonFxes())
      if (!fx->CanUse()) ++n;
    return n;
  }
  NullAudioDevice device;
  BalloonEffectManager* manager = nullptr;
};

TEST_F(EffectTest, TheManagerIsTheScenesOneInstance) {
  EXPECT_EQ(BalloonEffectManager::instance.Get(), manager);
  GameObject* second = GameObject::Create("BalloonEffectManager2");
  second->AddComponent<BalloonEffectManager>();
  Frames(1);
  EXPECT_EQ(BalloonEffectManager::instance.Get(), manager);
  EXPECT_EQ(GameObject::Find("BalloonEffectManager2"), nullptr);
}

TEST_F(EffectTest, APopShowsOneBurstInTheGivenColourAtThePlace) {
  struct Case {
    const char* what;
    Color color;
    bool confetti;
  };
  for (const Case& c :
       {Case{"balloon colour", Color(0.1f, 0.8f, 0.3f, 1), false},
        // A small balloon without a skinned mesh has no colour of its own.
        Case{"transparent black", Color(0, 0, 0, 0), false}, Case{"with confetti", Color(1, 0.5f, 0, 1), true}}) {
    SCOPED_TRACE(c.what);
    manager->Play({1, 2, 3}, c.color, c.confetti, 0.5f);
    BalloonFX* fx = manager->balloonFxes().back().Get();
    ASSERT_TRUE(fx);
    EXPECT_FALSE(fx->CanUse());
    EXPECT_TRUE(fx->gameObject()->activeInHierarchy());
    EXPECT_EQ(fx->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(fx->transform()->parent(), manager->transform());
    Frames(1);
    EXPECT_EQ(fx->Hit->startColor, c.color);
    ASSERT_GT(fx->Hit->particleCount(), 0);
    EXPECT_EQ(fx->Hit->particles()[0].color, c.color);
    EXPECT_GT(fx->ShockWare->particleCount(), 0);
    EXPECT_EQ(fx->PhaoHoa->isPlaying(), c.confetti);
    Seconds(1.0f);
  }
  // Each pop came long after the last had gone: one burst served them all.
  EXPECT_EQ(manager->balloonFxes().size(), 1u);
}

TEST_F(EffectTest, BurstsShowForPointEightSecondsAndAreReusedFirstIdleFirst) {
  manager->Ex({0, 0, 0}, Color::White(), false);
  BalloonFX* first = manager->balloonFxes()[0].Get();
  Seconds(0.5f);
  // Two pops within 0.8 s use two bursts.
  manager->Ex({1, 0, 0}, Color::White(), false);
  ASSERT_EQ(manager->balloonFxes().size(), 2u);
  BalloonFX* second = manager->balloonFxes()[1].Get();
  EXPECT_EQ(Showing(), 2);
  Seconds(0.25f);  // 0.75 s: the first still shows
  EXPECT_TRUE(first->gameObject()->activeSelf());
  Seconds(0.1f);  // 0.85 s
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_TRUE(first->CanUse());
  EXPECT_FLOAT_EQ(first->lifeTime(), BalloonFX::kLifeTime);
  EXPECT_TRUE(second->gameObject()->activeSelf());
  // The next pop takes the idle first one again, and plays it from the start.
  manager->Ex({2, 0, 0}, Color(0, 0, 1, 1), false);
  EXPECT_EQ(manager->balloonFxes().size(), 2u);
  EXPECT_FALSE(first->CanUse());
  EXPECT_TRUE(first->Hit->isPlaying());
  EXPECT_EQ(first->transform()->position(), Vector3(2, 0, 0));
  // A cascade of pops grows the list once to its largest size, and never shrinks it.
  for (int i = 0; i < 10; ++i) {
    manager->Ex({0, 0, 0}, Color::White(), false);
    Frames(3);  // 0.05 s apart
  }
  const size_t peak = manager->balloonFxes().size();
  EXPECT_GE(peak, 10u);
  Seconds(1.0f);
  EXPECT_EQ(Showing(), 0);
  for (int i = 0; i < 10; ++i) {
    manager->Ex({0, 0, 0}, Color::White(), false);
    Frames(3);
  }
  EXPECT_EQ(manager->balloonFxes().size(), peak);
}

TEST_F(EffectTest, PlaySoundsTheThrottledBurstAndExIsSilent) {
  manager->Ex({0, 0, 0}, Color::White(), false);
  Frames(1);
  EXPECT_EQ(device.PlayCount("Sounds/BalloonBurst"), 0);
  manager->Play({0, 0, 0}, Color::White(), false, 0);
  manager->Play({0, 0, 0}, Color::White(), false, 0);  // within the sound player's throttle
  EXPECT_EQ(device.PlayCount("Sounds/BalloonBurst"), 1);
  EXPECT_EQ(Showing(), 3);
  Seconds(0.1f);
  manager->Play({0, 0, 0}, Color::White(), false, 0);
  EXPECT_EQ(device.PlayCount("Sounds/BalloonBurst"), 2);
}

class AlertFXTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Random::InitState(7);
    GameObject* button = GameObject::Create("WeaponMenuButton");
    icon = GameObject::Create("Icon", button->transform())->AddComponent<Image>();
    alert = button->AddComponent<AlertFX>();
    alert->IconButton = icon;
  }
  static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
  // Whether the icon grows and shrinks over the next second.
  bool Pulsing() {
    float low = 10, high = 0;
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      const float s = icon->transform()->localScale().x;
      low = std::min(low, s);
      high = std::max(high, s);
    }
    return high > 1.15f && low < 1.05f;
  }
  Image* icon = nullptr;
  AlertFX* alert = nullptr;
};

TEST_F(AlertFXTest, TheWeaponButtonPulsesAfterNinetyToAHundredTwentySecondsUntilPressed) {
  Frames(1);
  EXPECT_GE(alert->randomTimeAlert, 90.0f);
  EXPECT_LE(alert->randomTimeAlert, 120.0f);
  Seconds(89.0f);
  EXPECT_FALSE(alert->IsAlerting());
  EXPECT_EQ(icon->transform()->localScale(), Vector3::One());
  Seconds(31.5f);
  EXPECT_TRUE(alert->IsAlerting());
  EXPECT_TRUE(Pulsing());
  // A new countdown keeps running meanwhile, and its expiry leaves the one pulse going.
  Seconds(125.0f);
  EXPECT_TRUE(Pulsing());

  LogCapture log;
  alert->SetNotAlert();
  EXPECT_TRUE(log.Contains("NOT alert"));
  EXPECT_FALSE(alert->IsAlerting());
  EXPECT_EQ(icon->transform()->localScale(), Vector3::One());
  EXPECT_GE(alert->randomTimeAlert, 90.0f);
  EXPECT_LE(alert->randomTimeAlert, 120.0f);
  Seconds(89.0f);
  EXPECT_FALSE(alert->IsAlerting());
  EXPECT_EQ(icon->transform()->localScale(), Vector3::One());
  Seconds(32.0f);
  EXPECT_TRUE(Pulsing());
}

TEST_F(AlertFXTest, ThePulseReachesTheTargetScale) {
  alert->minRand = alert->maxRand = 1.0f;
  alert->targetScale = {1.5f, 1.5f, 1.5f};
  Seconds(1.1f);
  ASSERT_TRUE(alert->IsAlerting());
  float high = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    high = std::max(high, icon->transform()->localScale().y);
  }
  EXPECT_NEAR(high, 1.5f, 0.02f);
  EXPECT_LE(high, 1.5f + 1e-4f);
}

}  // namespace
