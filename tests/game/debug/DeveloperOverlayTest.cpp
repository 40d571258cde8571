/*
 * Drives the debug overlay in the running main scene with scripted taps and keys, and checks what
 * reaches the game behind it: shots, pause, level changes, ad rules, analytics events and stored
 * values. Controls are found by name through the rectangle they were drawn at last frame, so a tab
 * has to be opened before its items can be tapped. The manager's shot counter tells whether a
 * touch went through to the game. The last tests call the store section's parsing and writing
 * directly, without the overlay.
 */
#include "game/debug/DeveloperOverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/device/Reachability.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/overlay/DebugOverlay.h"
#include "engine/prefs/KeyValueStore.h"
#include "game/ads/AdsController.h"
#include "game/debug/AutoPlayer.h"
#include "game/debug/ServicesSection.h"
#include "game/debug/StoreSection.h"
#include "game/gameflow/LevelMapManager.h"
#include "game/gameflow/Manager.h"
#include "game/playerdata/UserData.h"
#include "platform/analytics/AnalyticsStore.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

Vector2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// The main scene with the overlay open, as `drumlin --overlay` starts.
class DeveloperOverlayTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The level test counts on 19: the next level, 20, is a boss level.
    UserData::SetCurrentLevel(19);
    DebugOverlay::SetOpen(true);
    SceneManager::LoadScene("Drumlin");
    manager = Manager::Instance.Get();
    ASSERT_TRUE(manager);
    Frames(60);
  }
  // Down, up, and two frames for the overlay: it sees a touch hover for a frame before it goes down,
  // and a control's result shows on the frame after its click.
  void Tap(Vector2 at) {
    InputScript().Tap(0, at);
    Frames(4);
  }
  void Tap(const std::string& item) {
    // A failed lookup returns from this helper only; the calling test goes on without the tap.
    const auto rect = DebugOverlay::FindItem(item);
    ASSERT_TRUE(rect) << item << " was not drawn last frame";
    Tap(Centre(*rect));
  }
  void Tab(const std::string& section) {
    Tap("tab:" + section);
    // One more frame, so the new section's items have been drawn before the next tap looks them
    // up.
    Frames(1);
  }
  // Despite its name, FireTime is used here as the number of shots fired.
  float Shots() const { return manager->userAnalyticParam().FireTime; }

  Manager* manager = nullptr;
  const Vector2 view{360, 500};  // the lower half, below the panel
};

TEST_F(DeveloperOverlayTest, TheSceneOffersTheGamesSectionsAndATapOnThemNeverFires) {
  EXPECT_TRUE(DebugOverlay::isOpen());
  EXPECT_EQ(DebugOverlay::SectionNames(), (std::vector<std::string>{"frame", "level", "ads", "services", "store"}));
  Tab("level");
  Tab("frame");
  Tap("frame.graph");
  EXPECT_EQ(Shots(), 0);
  // The counterpart to the zero above: the same kind of tap outside the panel does fire, so input
  // was working all along.
  Tap(view);
  EXPECT_EQ(Shots(), 1);
}

TEST_F(DeveloperOverlayTest, WithoutItsObjectTheOverlayIsGone) {
  // What a release build's content does to it.
  Object::Destroy(GameObject::Find("DeveloperOverlay"));
  Frames(1);
  EXPECT_FALSE(DebugOverlay::isAvailable());
  EXPECT_FALSE(DebugOverlay::isOpen());
  EXPECT_TRUE(DebugOverlay::SectionNames().empty());
  InputScript().KeyPress(0, KeyCode::F1);
  Frames(2);
  EXPECT_FALSE(DebugOverlay::isOpen());
  // An open panel would have kept this touch from the game; now it counts as a shot.
  Tap(Vector2{100, 1200});  // where the panel's title bar was
  EXPECT_EQ(Shots(), 1);
}

TEST_F(DeveloperOverlayTest, TheLevelControlsGoThroughTheGamesOwnEntryPoints) {
  Tab("level");
  Tap("level.pause");
  EXPECT_TRUE(manager->isPaused());
  Tap("level.pause");
  EXPECT_FALSE(manager->isPaused());

  // Set behind the overlay's back, so the button has a changed scale to bring back to 1.
  Time::SetTimeScale(0.25f);
  Tap("level.timescale1");
  EXPECT_EQ(Time::timeScale(), 1.0f);

  Tap("level.autoplay");
  AutoPlayer* bot = GameObject::FindObjectOfType<AutoPlayer>();
  ASSERT_TRUE(bot);
  Frames(120);
  EXPECT_GT(bot->stats().shots, 0);
  // The button switches the existing bot off and on: the same pointer is checked both times, and
  // the count of one shows that no second bot was added.
  Tap("level.autoplay");
  EXPECT_FALSE(bot->isActiveAndEnabled());
  Tap("level.autoplay");
  EXPECT_TRUE(bot->isActiveAndEnabled());
  EXPECT_EQ(GameObject::FindObjectsOfType<AutoPlayer>().size(), 1u);
  // Off again, so the bot's shots cannot add kills to the count checked below.
  Tap("level.autoplay");

  Tap("level.go");  // the next level is offered first
  EXPECT_EQ(UserData::CurrentLevel(), 20);
  EXPECT_EQ(Manager::level_number, 20);
  EXPECT_TRUE(Manager::is_boss_mode);
  Frames(90);
  // A planted count: reading 0 after the restart then proves the level was rebuilt, even if
  // nothing had been killed.
  manager->_mapManager->KilledEnemies = 3;
  Tap("level.restart");
  EXPECT_EQ(UserData::CurrentLevel(), 20);
  EXPECT_EQ(Manager::level_number, 20);
  Frames(90);  // the rebuilt level counts its kills afresh
  EXPECT_EQ(manager->_mapManager->KilledEnemies, 0);
}

TEST_F(DeveloperOverlayTest, ALevelOnItsWayOutIsNotRebuiltOverIt) {
  manager->LoseAndResetLevel();
  Frames(1);
  // The tab and the two taps take 5 + 4 + 4 = 13 frames, which still fall within the loss's wait,
  // as the flag checked below confirms.
  Tab("level");
  Tap("level.restart");
  Tap("level.go");
  EXPECT_EQ(UserData::CurrentLevel(), 19);
  EXPECT_TRUE(manager->is_reseting_level);
  Frames(150);  // the loss's own rebuild
  EXPECT_FALSE(manager->is_reseting_level);
  EXPECT_EQ(Manager::level_number, 19);
}

TEST_F(DeveloperOverlayTest, TheAdsTabPreviewsTheRulesWithoutApplyingThem) {
  // Offline, a check that applied the rules would log it each time it ran; the tab previews them every
  // frame and says nothing.
  Reachability::SetOverride(false);
  // Starts before the tab opens, so that messages from its first frame would be counted too.
  LogCapture log;
  Tab("ads");
  Frames(30);
  EXPECT_EQ(log.Count("Check internet connection!"), 0);
  ASSERT_TRUE(AdsController::Instances);
  // A silent log would also result if nothing were ever refused; asking directly shows that the
  // offline rule does hold at this moment.
  const InterstitialVerdict verdict =
      AdsController::Instances->CheckInterstitial(InterstitialPositionType::Level_Complete);
  EXPECT_FALSE(verdict.allowed);
  EXPECT_STREQ(verdict.rule, "no internet");
}

TEST_F(DeveloperOverlayTest, TheServicesTabHearsTheAnalyticsEventsUntilItGoes) {
  DeveloperOverlay* overlay = GameObject::FindObjectOfType<DeveloperOverlay>();
  ASSERT_TRUE(overlay);
  platform::AnalyticsStore::LogEvent(platform::AnalyticsService::Firebase, "overlay_probe",
                                     {{"count", int64_t{3}}, {"where", std::string("here")}});
  const std::vector<std::string> events = overlay->services()->Events();
  ASSERT_FALSE(events.empty());
  // Searched for rather than compared whole, so the entry may carry other text around the service,
  // name and parameters.
  EXPECT_NE(events.front().find("firebase overlay_probe count=3 where=here"), std::string::npos) << events.front();
  // Gone, it hears nothing: its listener went with it (a listener left behind would run on freed memory).
  Object::Destroy(overlay->gameObject());
  // From here on the overlay pointer dangles, so the last check looks the type up again instead of
  // using it.
  Frames(1);
  // Has no expectation of its own: it passes by not calling into the destroyed overlay.
  platform::AnalyticsStore::LogEvent(platform::AnalyticsService::Firebase, "after", {});
  EXPECT_FALSE(GameObject::FindObjectOfType<DeveloperOverlay>());
}

TEST_F(DeveloperOverlayTest, AStoredValueChangesOnlyOnceTheChangeIsConfirmed) {
  KeyValueStore& store = KeyValueStore::Instance();
  store.SetInt("overlay_test_int", 7);
  Tab("store");
  // Narrows the list to the test's key, so that its edit button is among the items drawn.
  Tap("store.filter");
  InputScript().Type(0, "overlay_test");
  Frames(2);
  Tap("store.edit:overlay_test_int");
  Tap("store.value");
  // Replace the field's text: select all, then type.
  InputScript().KeyDown(0, KeyCode::LeftControl).KeyPress(0, KeyCode::A).KeyUp(2, KeyCode::LeftControl);
  // Control is released on frame 2, so all three frames must pass before typing, or the letters
  // would arrive with it held down.
  Frames(3);
  InputScript().Type(0, "12x");
  Frames(2);
  Tap("store.save");
  EXPECT_FALSE(DebugOverlay::FindItem("store.confirm")) << "a value that does not parse is never asked about";
  Tap("store.value");  // the cursor goes after the text
  // Takes the x off "12x", leaving 12, which parses as an Int.
  InputScript().KeyPress(0, KeyCode::Backspace);
  Frames(2);
  Tap("store.save");
  // The question appears a frame after the save, and FindItem sees only what has been drawn.
  Frames(1);
  ASSERT_TRUE(DebugOverlay::FindItem("store.confirm"));
  EXPECT_EQ(store.GetInt("overlay_test_int"), 7);
  // Declining leaves the edit open with its text, so the next save asks about 12 again without
  // retyping.
  Tap("store.keep");
  EXPECT_EQ(store.GetInt("overlay_test_int"), 7);
  Tap("store.save");
  Frames(1);
  Tap("store.confirm");
  EXPECT_EQ(store.GetInt("overlay_test_int"), 12);
  EXPECT_EQ(store.KindOf("overlay_test_int"), ValueKind::Int);
}

// The kind decides, not the text alone: an empty text is a valid String but no Int. 99999999999
// has only digits, yet does not fit a 32-bit Int.
TEST(StoreSectionTest, ValuesParseAsTheirKeysKind) {
  struct Case {
    ValueKind kind;
    const char* text;
    bool parses;
  } cases[] = {{ValueKind::Int, "42", true},           {ValueKind::Int, "-3", true},
               {ValueKind::Int, "4.5", false},         {ValueKind::Int, "", false},
               {ValueKind::Int, "99999999999", false}, {ValueKind::Float, "0.25", true},
               {ValueKind::Float, "1e3", true},        {ValueKind::Float, "inf", false},
               {ValueKind::Float, "abc", false},       {ValueKind::String, "", true}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(StoreSection::Parses(c.kind, c.text, error), c.parses) << c.text;
    // The error is filled exactly when parsing fails, so a caller may test either one.
    EXPECT_EQ(error.empty(), c.parses) << c.text;
  }
}

class StoreValueTest : public testing_support::ProcessTest {};

// What the editor shows is what it writes back: the same kind and the same value, to the last bit.
TEST_F(StoreValueTest, AValueShownAndSavedUnchangedStaysTheSame) {
  KeyValueStore& store = KeyValueStore::Instance();
  // The lowest int, written as a difference because 2147483648 does not fit an int before the
  // minus is applied.
  store.SetInt("i", -2147483647 - 1);
  // 0.1 has no exact binary form, so the text needs enough digits to come back as the same float.
  store.SetFloat("f", 0.1f);
  // The largest finite float: text rounded upwards could no longer be read back as one.
  store.SetFloat("g", 3.4028235e38f);
  store.SetString("s", "two words");
  for (const char* key : {"i", "f", "g", "s"}) {
    const auto kind = store.KindOf(key);
    const auto text = StoreSection::ValueText(store, key);
    // Both are optionals and are dereferenced on the next line.
    ASSERT_TRUE(kind && text) << key;
    ASSERT_TRUE(StoreSection::Write(store, key, *kind, *text)) << key << " " << *text;
    EXPECT_EQ(store.KindOf(key), kind) << key;
  }
  EXPECT_EQ(store.GetInt("i"), -2147483647 - 1);
  EXPECT_EQ(store.GetFloat("f"), 0.1f);
  EXPECT_EQ(store.GetFloat("g"), 3.4028235e38f);
  EXPECT_EQ(store.GetString("s"), "two words");
  // A missing key gives no text at all, which keeps it apart from a stored empty string.
  EXPECT_FALSE(StoreSection::ValueText(store, "absent"));
}

}  // namespace
