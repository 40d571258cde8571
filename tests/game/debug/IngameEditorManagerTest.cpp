#include "game/debug/IngameEditorManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Slider.h"
#include "game/combat/Bullet.h"
#include "game/combat/BulletManager.h"
#include "game/gameflow/Manager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// 1 when two rotations are the same turn.
float Same(Quaternion a, Quaternion b) { return std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }

// An object of the tuning panel by its path under the panel's root ("Panel/GunX/Slider").
GameObject* At(const std::string& path) {
  GameObject* root = GameObject::Find("TuningPanel");
  Transform* t = root ? root->transform()->Find(path) : nullptr;
  EXPECT_TRUE(t) << path;
  return t ? t->gameObject() : nullptr;
}

// The main scene with its tuning panel, driven through the panel's own controls: taps on the debug
// button and the text fields, drags on the sliders, keys typed.
class TuningPanelTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneManager::LoadScene("Drumlin");
    Frames(2);
    editor = IngameEditorManager::Instance().Get();
    ASSERT_TRUE(editor);
  }
  static Vector2 Centre(const std::string& path) {
    const GameObject* go = At(path);
    const Rect r = RectTransformUtility::ScreenRect(go->GetComponent<RectTransform>());
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void OpenPanel() {
    InputScript().Tap(0, Centre("DebugButton"));
    Frames(2);
    ASSERT_TRUE(editor->panel->activeSelf());
  }
  // Taps the field, clears it with Backspace, types `text` and ends the edit with Return, as a person does.
  void TypeInto(const std::string& row, const std::string& text) {
    InputScript script;
    script.Tap(0, Centre("Panel/" + row + "/Field"));
    const int clear = static_cast<int>(FieldOf(row)->text().size());
    for (int i = 0; i < clear; ++i) script.KeyPress(2 + 2 * i, KeyCode::Backspace);
    script.Type(2 + 2 * clear, text).KeyPress(3 + 2 * clear, KeyCode::Return);
    Frames(6 + 2 * clear);
    EXPECT_FALSE(FieldOf(row)->isFocused());
    EXPECT_EQ(FieldOf(row)->text(), text);
  }
  static Slider* SliderOf(const std::string& row) { return At("Panel/" + row + "/Slider")->GetComponent<Slider>(); }
  static InputField* FieldOf(const std::string& row) {
    return At("Panel/" + row + "/Field")->GetComponent<InputField>();
  }
  // One shot at the screen's middle, so that a bullet flies.
  void Shoot() {
    InputScript().Tap(0, {360, 900});
    Frames(3);
  }
  std::vector<Bullet*> Bullets(bool active) const {
    std::vector<Bullet*> out;
    for (Bullet* b : Manager::Instance->_bulletManager->GetComponentsInChildren<Bullet>(true))
      if (b->gameObject()->activeInHierarchy() == active) out.push_back(b);
    return out;
  }

  IngameEditorManager* editor = nullptr;
};

TEST_F(TuningPanelTest, DebugButtonAndKeyOpenAndClose) {
  EXPECT_FALSE(editor->panel->activeSelf());
  OpenPanel();
  InputScript().Tap(0, Centre("DebugButton"));
  Frames(2);
  EXPECT_FALSE(editor->panel->activeSelf());
  InputScript().KeyPress(0, KeyCode::F2);
  Frames(2);
  EXPECT_TRUE(editor->panel->activeSelf());
}

// The open panel takes only the touches on its controls: a tap on a slider moves it and fires nothing,
// a tap on the panel's label beside it still shoots.
TEST_F(TuningPanelTest, OnlyTheControlsTakeTouches) {
  OpenPanel();
  auto flying = [] {
    int n = 0;
    for (const auto& ref : Manager::Instance->_bulletManager->bullets())
      if (const Bullet* b = ref.Get(); b && !b->CanUse()) ++n;
    return n;
  };
  InputScript().Tap(0, Centre("Panel/BulletSpeed/Slider"));
  Frames(3);
  EXPECT_EQ(flying(), 0);
  EXPECT_NE(SliderOf("BulletSpeed")->value(), 40.0f);
  InputScript().Tap(0, Centre("Panel/BulletSpeed/Label"));
  Frames(3);
  EXPECT_EQ(flying(), 1);
}

// Letters in the bullet-speed field set live bullets' speed to 0; the bullets switched off in the
// pool keep theirs. A number typed sets it, the slider does too and shows it in its field.
TEST_F(TuningPanelTest, BulletSpeedReachesLiveBulletsOnly) {
  OpenPanel();
  Shoot();
  const std::vector<Bullet*> live = Bullets(true), pooled = Bullets(false);
  ASSERT_FALSE(live.empty());
  ASSERT_FALSE(pooled.empty());
  const float pooledSpeed = pooled.front()->bulletSpeed;

  struct Case {
    std::string typed;
    float speed;
  };
  for (const Case& c : {Case{"55.5", 55.5f}, Case{"abc", 0.0f}, Case{"12abc", 0.0f}, Case{" 70 ", 70.0f}}) {
    SCOPED_TRACE(c.typed);
    TypeInto("BulletSpeed", c.typed);
    for (Bullet* b : live) EXPECT_FLOAT_EQ(b->bulletSpeed, c.speed);
  }
  for (Bullet* b : pooled) EXPECT_FLOAT_EQ(b->bulletSpeed, pooledSpeed);

  SliderOf("BulletSpeed")->SetValue(90);
  for (Bullet* b : live) EXPECT_FLOAT_EQ(b->bulletSpeed, 90.0f);
  EXPECT_EQ(FieldOf("BulletSpeed")->text(), "90");
}

// A slider value of 250 puts the rig at local X 0.25 (Y and Z kept); from there it follows the turning
// camera rig as before, keeping its new place beside it. Text typed in the field moves it too.
TEST_F(TuningPanelTest, GunSliderMovesTheRigInMillimetres) {
  Transform* rig = editor->gunManagerTransform.Get();
  const Transform* cameraRig = GameObject::Find("CameraManager")->transform();
  const Vector3 before = rig->localPosition();
  SliderOf("GunX")->SetValue(250);
  EXPECT_FLOAT_EQ(rig->localPosition().x, 0.25f);
  EXPECT_FLOAT_EQ(rig->localPosition().y, before.y);
  EXPECT_FLOAT_EQ(rig->localPosition().z, before.z);
  EXPECT_EQ(FieldOf("GunX")->text(), "250");
  const Vector3 beside = cameraRig->InverseTransformPoint(rig->position());
  Frames(30);
  EXPECT_LT((cameraRig->InverseTransformPoint(rig->position()) - beside).Magnitude(), 1e-4f);
  OpenPanel();
  TypeInto("GunX", "-40");
  // The camera rig turns a little in the frames after the edit, and the rig with it.
  EXPECT_NEAR(rig->localPosition().x, -0.04f, 5e-3f);
}

// Dragging the pitch slider to its right end turns the main camera 30 degrees about X, nothing about
// Y and Z; text typed in its field sets any pitch.
TEST_F(TuningPanelTest, CameraPitchFromTheSliderAndTheField) {
  OpenPanel();
  const Rect track = RectTransformUtility::ScreenRect(At("Panel/CameraX/Slider")->GetComponent<RectTransform>());
  InputScript().Drag(0, Centre("Panel/CameraX/Slider"), {track.x + track.width + 40, track.y + 10}, 6);
  Frames(9);
  const Transform* eye = Camera::Main()->transform();
  EXPECT_NEAR(Same(eye->localRotation(), Quaternion::Euler(30, 0, 0)), 1.0f, 1e-5f);
  EXPECT_EQ(FieldOf("CameraX")->text(), "30");
  TypeInto("CameraX", "-12.5");
  EXPECT_NEAR(Same(eye->localRotation(), Quaternion::Euler(-12.5f, 0, 0)), 1.0f, 1e-5f);
}

TEST(IngameEditorManagerParse, NumbersAndNot) {
  EXPECT_EQ(IngameEditorManager::ParseNumber("250"), 250.0f);
  EXPECT_EQ(IngameEditorManager::ParseNumber(" -1.5 "), -1.5f);
  EXPECT_EQ(IngameEditorManager::ParseNumber("+3"), 3.0f);
  for (const char* bad : {"", " ", "abc", "1,5", "2x", "inf", "nan", "1e99", "--1", "+-1"})
    EXPECT_FALSE(IngameEditorManager::ParseNumber(bad).has_value()) << bad;
}

// A development build keeps the debug surfaces and the log; a release build removes the surfaces as
// they are created and the boot scene switches the log off, so nothing is written after it.
class ReleaseSwitchTest : public testing_support::EngineTest, public testing::WithParamInterface<bool> {};

TEST_P(ReleaseSwitchTest, PanelAndLogFollowTheBuild) {
  const bool development = GetParam();
  Application::SetDevelopmentBuild(development);
  SceneManager::LoadScene("Loading");
  EXPECT_EQ(Log::enabled(), development);
  LogCapture log;
  SceneManager::LoadScene("Drumlin");
  Frames(2);
  // Every debug surface of the main scene follows the build: the tuning panel, the ad log, the overlay.
  for (const char* surface : {"TuningPanel", "AdLog", "DeveloperOverlay"}) {
    SCOPED_TRACE(surface);
    EXPECT_EQ(GameObject::Find(surface) != nullptr, development);
  }
  EXPECT_EQ(static_cast<bool>(IngameEditorManager::Instance()), development);
  EXPECT_EQ(log.entries().empty(), !development);
}

INSTANTIATE_TEST_SUITE_P(Builds, ReleaseSwitchTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Development" : "Release"; });

}  // namespace
