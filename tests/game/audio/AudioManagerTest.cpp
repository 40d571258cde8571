/*
 * Exercises a manager that plays named sound rows on pooled-free voices of its own object, and a
 * set of sound cues that make no sound. Fixture tests install a recording device as the current
 * one, build the manager from the game's prefab or from JSON, call Play and step frames, then read
 * back what the device recorded. Time moves only through the frame steps, so throttle checks come
 * down to counting frames of 1/60 s. The cue test at the end runs without the fixture and manages
 * its own device.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioString.h"
#include "game/audio/Sound.h"
#include "game/playerdata/UserData.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class AudioManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();  // a clean store: sound on
    AudioDevice::SetCurrent(&device);
  }
  // The game's own AudioManager, as the main scene holds it.
  AudioManager* Spawn() {
    auto t = Resources::Load<Template>("Prefabs/AudioManager");
    // Non-fatal checks, because the fatal ASSERT macros return without a value and so can't be
    // used in a function that returns a pointer.
    EXPECT_TRUE(t);
    GameObject* go = Instantiate(*t);
    auto* manager = go->GetComponent<AudioManager>();
    EXPECT_TRUE(manager);
    return manager;
  }
  // Builds the manager from a one-component template held in memory. Nothing is caught here, so a
  // content error reaches the calling test, with paths that start at component 0.
  AudioManager* SpawnFrom(const Json& component) {
    Template t;
    t.SetPath("Test/AudioManager");
    t.SetRoot(Json{{"name", "AudioManager"}, {"components", Json::array({component})}});
    return Instantiate(t)->GetComponent<AudioManager>();
  }
  // Returns the first row whose name matches exactly, or null. The pointer goes into the manager's
  // own list, so it holds only while that list is unchanged.
  const Sound2* Row(AudioManager* m, const std::string& name) {
    for (auto& s : m->sounds)
      if (s.name == name) return &s;
    return nullptr;
  }
  NullAudioDevice device;
};

TEST_F(AudioManagerTest, CreationGivesEveryRowItsOwnVoiceAndPlaysNothing) {
  AudioManager* m = Spawn();
  ASSERT_FALSE(m->sounds.empty());
  std::vector<AudioSource*> sources;
  m->gameObject()->GetComponents(sources);
  // Fatal, since the loop below indexes both lists with the same i.
  ASSERT_EQ(sources.size(), m->sounds.size());
  for (size_t i = 0; i < m->sounds.size(); ++i) {
    const Sound2& row = m->sounds[i];
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.source);
    EXPECT_EQ(row.source.Get(), sources[i]);
    ASSERT_TRUE(row.clip);
    EXPECT_EQ(row.source->clip, row.clip);
    EXPECT_FLOAT_EQ(row.source->volume, row.volume);
    EXPECT_FLOAT_EQ(row.source->pitch, row.pitch);
  }
  Frames(2);
  // Voices never go off by themselves, not even when the object is switched off and on again.
  m->gameObject()->SetActive(false);
  m->gameObject()->SetActive(true);
  Frames(1);
  // The device is never cleared in this test, so this covers creation, the first frames and the
  // off-and-on switch together.
  EXPECT_TRUE(device.plays().empty());
  EXPECT_FALSE(m->audioBrustIsPlaying);
  EXPECT_FLOAT_EQ(m->BRUST_TIME_DEFAULT, 0.07f);
}

// Every name the game plays has a row, with a clip of its own name, and plays with the row's voice.
TEST_F(AudioManagerTest, PlaysEveryGameSoundByNameWithItsRowsVolumeAndPitch) {
  AudioManager* m = Spawn();
  Frames(1);
  const std::string names[] = {"BalloonBurst",
                               "BoxBreak",
                               "LevelComplete",
                               std::string(AudioString::GUN_MACHINE_SHOT),
                               std::string(AudioString::GUN_FIRE),
                               std::string(AudioString::GUN_SHOT),
                               std::string(AudioString::GRENADE_LAUNCHER)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Sound2* row = Row(m, name);
    ASSERT_TRUE(row);
    // Emptied for each name, so that the single play expected below can only come from this call.
    device.Clear();
    m->Play(name);
    ASSERT_EQ(device.plays().size(), 1u);
    const auto& play = device.plays()[0];
    EXPECT_EQ(play.clip, "Sounds/" + name);
    EXPECT_EQ(play.voice, row->source->GetInstanceID());
    EXPECT_FLOAT_EQ(play.volume, row->volume);
    EXPECT_FLOAT_EQ(play.pitch, row->pitch);
    EXPECT_TRUE(row->source->isPlaying());
  }
  // Checked as a constant only; it is not among the names played above.
  EXPECT_EQ(AudioString::GUN_LIGHT, "GunLight");
}

TEST_F(AudioManagerTest, UnknownNamesAreIgnoredWithoutALog) {
  AudioManager* m = Spawn();
  Frames(1);
  // Capture starts after the manager is built, so only messages from the Play calls count.
  LogCapture log;
  m->Play("NoSuchSound");
  m->Play("balloonburst");  // names match exactly
  m->Play("");
  EXPECT_TRUE(device.plays().empty());
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(AudioManagerTest, SoundSettingOffBlocksNewPlaysButLetsPlayingSoundsFinish) {
  AudioManager* m = Spawn();
  Frames(1);
  m->Play("LevelComplete");
  const Sound2* row = Row(m, "LevelComplete");
  LogCapture log;
  UserData::SetSoundSetting(false);
  m->Play("GunFire");
  m->Play("BalloonBurst");
  // The one play is LevelComplete, started before the setting went off.
  EXPECT_EQ(device.plays().size(), 1u);
  EXPECT_TRUE(device.stops().empty());
  EXPECT_TRUE(row->source->isPlaying());
  EXPECT_FALSE(m->audioBrustIsPlaying);  // a blocked pop does not start the throttle
  EXPECT_TRUE(log.entries().empty());

  UserData::SetSoundSetting(true);
  m->Play("GunFire");
  // One, not two: the shot blocked earlier is dropped, not kept for later.
  EXPECT_EQ(device.PlayCount("Sounds/GunFire"), 1);
}

TEST_F(AudioManagerTest, BalloonPopsAreThrottled) {
  AudioManager* m = Spawn();
  Frames(1);
  // Pops 2 frames (0.033 s) apart: the first sounds, the next two fall inside its 0.07 s.
  for (int i = 0; i < 3; ++i) {
    // The calls fall at 0, 0.033 and 0.067 s, so the third is only just inside the 0.07 s window.
    m->Play("BalloonBurst");
    Frames(2);
  }
  EXPECT_EQ(device.PlayCount("Sounds/BalloonBurst"), 1);
  // 0.1 s after the first: sounds again.
  m->Play("BalloonBurst");
  EXPECT_EQ(device.PlayCount("Sounds/BalloonBurst"), 2);
  EXPECT_TRUE(m->audioBrustIsPlaying);
  // No frame has run since the accepted pop, so the countdown still holds its full length.
  EXPECT_FLOAT_EQ(m->brust_time, m->BRUST_TIME_DEFAULT);

  // Dozens of pops in one frame start one sound.
  Frames(6);
  // Six frames are 0.1 s, enough for the previous pop's 0.07 s to run out before the record is
  // emptied.
  device.Clear();
  for (int i = 0; i < 40; ++i) m->Play("BalloonBurst");
  EXPECT_EQ(device.plays().size(), 1u);
}

TEST_F(AudioManagerTest, RepeatedShotsRestartTheirVoiceInsteadOfOverlapping) {
  AudioManager* m = Spawn();
  Frames(1);
  m->Play(AudioString::GUN_MACHINE_SHOT);
  Frames(1);
  m->Play(AudioString::GUN_MACHINE_SHOT);
  m->Play(AudioString::GUN_MACHINE_SHOT);  // gun sounds are not throttled
  ASSERT_EQ(device.plays().size(), 3u);
  EXPECT_TRUE(device.plays()[1].restarted);
  EXPECT_TRUE(device.plays()[2].restarted);
  // All three plays share the row's one voice, so only one sound is left playing.
  EXPECT_EQ(device.playingCount(), 1);
}

TEST_F(AudioManagerTest, OnlyTheFirstRowOfANameIsPlayedAndTheThrottleTimeIsAuthored) {
  // The two rows share a name but differ in clip and volume, so the recorded plays tell which row
  // was used.
  AudioManager* m = SpawnFrom(
      {{"type", "AudioManager"},
       {"BRUST_TIME_DEFAULT", 0.2},
       {"sounds",
        Json::array({Json{{"name", "BalloonBurst"}, {"clip", "Sounds/GunLight"}, {"volume", 0.3}, {"pitch", 1.2}},
                     Json{{"name", "BalloonBurst"}, {"clip", "Sounds/BalloonBurst"}, {"volume", 1.0}}})}});
  ASSERT_EQ(m->sounds.size(), 2u);
  Frames(1);
  m->Play("BalloonBurst");
  Frames(10);  // 0.167 s: still inside the authored 0.2 s
  m->Play("BalloonBurst");
  Frames(3);
  m->Play("BalloonBurst");
  // The calls come at 0, 0.167 and 0.217 s; only the middle one is inside 0.2 s, which leaves two
  // plays.
  ASSERT_EQ(device.plays().size(), 2u);
  for (const auto& play : device.plays()) {
    EXPECT_EQ(play.clip, "Sounds/GunLight");
    EXPECT_FLOAT_EQ(play.volume, 0.3f);
    EXPECT_FLOAT_EQ(play.pitch, 1.2f);
    EXPECT_EQ(play.voice, m->sounds[0].source->GetInstanceID());
  }
}

TEST_F(AudioManagerTest, BadSoundTablesAreContentErrors) {
  // Each row breaks one rule: a clip that can't be loaded, a name that isn't text, a volume that
  // isn't a number, and a source given at all, even as null.
  const Json rows[] = {
      {{"name", "X"}, {"clip", "Sounds/Nope"}},
      {{"name", 7}},
      {{"name", "X"}, {"volume", "loud"}},
      {{"name", "X"}, {"source", nullptr}},  // made at creation, never authored
  };
  for (const Json& row : rows) {
    SCOPED_TRACE(row.dump());
    try {
      SpawnFrom({{"type", "AudioManager"}, {"sounds", Json::array({row})}});
      // Reached only when nothing was thrown. It doesn't end the test, so the remaining rows are
      // still tried.
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      // Searches for the row's path instead of comparing the whole pointer, so the error may also
      // name the field inside the row.
      EXPECT_NE(e.pointer().find("/components/0/sounds/0"), std::string::npos) << e.what();
    }
  }
}

TEST(SoundTest, CuesAreSilentAndHaveNoFile) {
  NullAudioDevice device;
  AudioDevice::SetCurrent(&device);
  const std::pair<Sound::Se, int> cues[] = {
      {Sound::Se::BalloonBurst_1, 0}, {Sound::Se::BalloonBurst_2, 1}, {Sound::Se::CarGoal, 2},
      {Sound::Se::UISelect, 3},       {Sound::Se::HandGunFire, 4},    {Sound::Se::MachineGunFire, 5},
      {Sound::Se::ShotGunFire, 6},    {Sound::Se::LauncherFire, 7},   {Sound::Se::Explosion, 8},
      {Sound::Se::LevelComplete, 9},  {Sound::Se::BoxBreak, 10},
  };
  for (auto [cue, value] : cues) {
    // Pins each cue's number, so reordering the enum or inserting a cue in the middle fails here.
    EXPECT_EQ(static_cast<int32_t>(cue), value);
    Sound::Play(cue);
    Sound::PlayLoop(cue);
    Sound::Stop(cue);
    EXPECT_EQ(Sound::FilePath(cue), "");
    EXPECT_EQ(Sound::FileName(cue), "");
  }
  EXPECT_TRUE(device.plays().empty());
  EXPECT_TRUE(device.stops().empty());
  // The device is a local of this test, so the global pointer must be dropped before it goes out
  // of scope.
  AudioDevice::SetCurrent(nullptr);
}

}  // namespace
