/*
 * Tests the on-screen ad log through its static calls, which reach whichever panel has registered
 * itself. Activating the panel's object registers it; from then on network messages go to the line
 * claimed by their source and toasts go to the status line, which hides itself after a delay. The
 * cases cover the calls before a panel exists, during its life and after it has destroyed itself.
 */
#include "game/ads/AdLog.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class AdLogTest : public testing_support::EngineTest {
 protected:
  // A panel with its three lines, hidden as the scene has them; created inactive until `Enable`.
  AdLog* MakePanel(bool destroyOnCreate = false) {
    // Starts inactive so that the lines and the destroy flag are in place before activation makes
    // the panel register.
    GameObject* root = GameObject::Create("AdLog", nullptr, false);
    for (const char* name : {"Line0", "Line1", "Status"}) {
      GameObject* line = GameObject::Create(name, root->transform(), false);
      lines.push_back(line->AddComponent<Text>());
    }
    AdLog* log = root->AddComponent<AdLog>();
    log->networkLine0 = lines[0];
    log->networkLine1 = lines[1];
    log->statusLine = lines[2];
    log->destroyOnCreate = destroyOnCreate;
    return log;
  }
  // Reads the line's own flag, not its parent's, so a line switched on under a still inactive
  // panel would be noticed. The reference is tested first because the line may be destroyed.
  bool Shown(int line) const { return lines[line] && lines[line]->gameObject()->activeSelf(); }
  std::vector<Ref<Text>> lines;
};

TEST_F(AdLogTest, NothingHappensBeforeThePanelRegisters) {
  AdLog* panel = MakePanel();
  AdLog::ActivateAdList("maxapplovin", 0);
  AdLog::DisplayToast("early");
  EXPECT_FALSE(Shown(0));
  EXPECT_FALSE(Shown(2));
  LogCapture log;
  panel->gameObject()->SetActive(true);
  EXPECT_TRUE(log.Contains("Init ADLog Done"));
  EXPECT_EQ(AdLog::Current(), panel);
}

TEST_F(AdLogTest, NetworkLinesBelongToTheirSourcesAndTheStatusHides1point5sAfterTheLastMessage) {
  MakePanel()->gameObject()->SetActive(true);
  AdLog::ActivateAdList("ironsource", 0);
  AdLog::ActivateAdList("maxapplovin", 1);
  AdLog::ActivateAdList("mopub", 2);  // only two lines
  AdLog::ShowMedText("maxapplovin", "maxapplovin loaded");
  EXPECT_EQ(lines[0]->text, "ironsource");
  EXPECT_EQ(lines[1]->text, "maxapplovin loaded");
  AdLog::DisplayToast("first");
  Frames(1);
  EXPECT_TRUE(Shown(2));
  Frames(60);  // 1 s: a second message starts the wait over
  AdLog::DisplayToast("second");
  // By now 141 frames, about 2.35 s, have passed since the first message, so a wait that was not
  // restarted would have hidden the line already.
  Frames(80);  // 1.33 s after it
  EXPECT_TRUE(Shown(2));
  EXPECT_EQ(lines[2]->text, "second");
  Frames(15);  // 1.58 s
  EXPECT_FALSE(Shown(2));
}

TEST_F(AdLogTest, APanelThatDestroysItselfAsItIsCreatedStillRegistersAndThenIsSafelyGone) {
  AdLog* panel = MakePanel(true);
  Ref<GameObject> object(panel->gameObject());
  panel->gameObject()->SetActive(true);
  // Destruction waits for the frame to run, so the panel is still current here and gone one frame
  // later.
  EXPECT_EQ(AdLog::Current(), panel);
  Frames(1);
  EXPECT_FALSE(object);
  EXPECT_EQ(AdLog::Current(), nullptr);
  AdLog::ActivateAdList("maxapplovin", 0);
  AdLog::ShowMedText("maxapplovin", "x");
  AdLog::DisplayToast("after");
}

}  // namespace
