/*
 * Checks what AudioSource asks of an audio device and how long it says a sound lasts. The fixture
 * installs a NullAudioDevice, which makes no sound but records plays and stops; a test sets up a
 * source, calls it, moves time on with Frames and reads the records back. The source's instance id
 * names its voice on the device. The current device and the listener's mute are shared state, so a
 * test that changes either one restores it before it ends.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Registry.h"
#include "engine/content/Template.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"
#include "tests/engine/audio/WavBuilder.h"

using namespace engine;

namespace {

// 0.1 s of silence at 1000 Hz: exact lengths make the timing readable in frames of 1/60 s.
std::shared_ptr<AudioClip> TenthOfASecond() {
  // 100 samples at 1000 Hz last 0.1 s, which is six frames.
  audio_test::WavSpec spec;
  spec.rate = 1000;
  spec.samples.assign(100, 0);
  auto clip = AudioClip::DecodeWav(audio_test::BuildWav(spec), "tone.wav");
  // A clip decoded from memory is given its path by hand, because the device's records identify
  // clips by path.
  clip->SetPath("Test/Tone");
  return clip;
}

class AudioSourceTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The engine comes up first, so the device installed after it is the one the test body plays
    // on.
    EngineTest::SetUp();
    AudioDevice::SetCurrent(&device);
  }
  // Gives each source its own object and its own clip, and does not play it, so a test can still
  // set loop or mute before the first Play.
  AudioSource* MakeSource(float volume = 1.0f, float pitch = 1.0f) {
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->clip = TenthOfASecond();
    source->volume = volume;
    source->pitch = pitch;
    return source;
  }
  // Google Test makes a new fixture for every test, so the records start empty and index 0 is the
  // test's own first play.
  NullAudioDevice device;
};

TEST_F(AudioSourceTest, PlayRecordsTheClipAndLastsLengthOverPitchInRealTime) {
  // Moves off frame 0, so the frame number in the record has to come from the engine's clock.
  Frames(3);
  AudioSource* source = MakeSource(0.4f, 0.5f);
  source->Play();
  ASSERT_EQ(device.plays().size(), 1u);
  const auto& play = device.plays()[0];
  EXPECT_EQ(play.voice, source->GetInstanceID());
  EXPECT_EQ(play.clip, "Test/Tone");
  EXPECT_FLOAT_EQ(play.volume, 0.4f);
  EXPECT_FLOAT_EQ(play.pitch, 0.5f);
  EXPECT_FALSE(play.loop);
  EXPECT_FALSE(play.restarted);
  EXPECT_EQ(play.frame, 3);
  EXPECT_TRUE(source->isPlaying());

  // A paused game (time scale 0) does not hold the sound: 0.1 s at half speed is 0.2 s of real time.
  Time::SetTimeScale(0.0f);
  Frames(11);  // 0.183 s
  EXPECT_TRUE(source->isPlaying());
  Frames(2);  // 0.217 s
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(device.playingCount(), 0);
}

TEST_F(AudioSourceTest, ABoundedDeviceKeepsTheLatestRecordsWithTheirOwnClips) {
  // Trimmed records hand their storage to later ones: paths of every length must still come out right.
  NullAudioDevice bounded(4);
  AudioDevice::SetCurrent(&bounded);
  const std::string paths[] = {"A", "Sounds/AVeryLongClipNameThatOutgrowsTheRoomKeptForPaths/Boom", "Test/Tone",
                               "Sounds/BalloonBurst"};
  AudioSource* source = MakeSource();
  std::vector<std::string> played;
  // The second round repeats the plays after Clear, so reuse of storage is checked from an emptied
  // list as well.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 23; ++i) {
      // Steps through the four paths out of order: round 0 goes 0, 3, 2, 1 and round 1 goes 1, 0,
      // 3, 2. Neighbouring plays always differ in path and so in length.
      const std::string& path = paths[static_cast<size_t>(i * 3 + round) % std::size(paths)];
      // All plays share one clip that is renamed each time, so a record that looked at the clip
      // instead of keeping its own text would show the newest name.
      source->clip->SetPath(path);
      source->Play();
      played.push_back(path);
      const auto& plays = bounded.plays();
      ASSERT_GE(plays.size(), std::min<size_t>(played.size(), 4));
      // Trimming need not happen on every play: with a bound of 4, anything from 4 to 7 records is
      // accepted once four sounds have been played.
      ASSERT_LT(plays.size(), 8u);
      // The records must be the tail of what was played. With 10 plays and 6 records, record 0 has
      // to match played[4].
      for (size_t k = 0; k < plays.size(); ++k)
        ASSERT_EQ(plays[k].clip, played[played.size() - plays.size() + k]) << "play " << i << ", record " << k;
    }
    bounded.Clear();
    EXPECT_TRUE(bounded.plays().empty());
    played.clear();
  }
  // Has to happen before the local device goes out of scope, or the current device would be one
  // that no longer exists.
  AudioDevice::SetCurrent(&device);
}

TEST_F(AudioSourceTest, PlayingAgainRestartsTheOneVoice) {
  AudioSource* source = MakeSource();
  source->Play();
  Frames(4);  // 0.067 s
  source->Play();
  ASSERT_EQ(device.plays().size(), 2u);
  EXPECT_TRUE(device.plays()[1].restarted);
  EXPECT_EQ(device.plays()[1].voice, device.plays()[0].voice);
  EXPECT_EQ(device.playingCount(), 1);
  // Timing starts over from the restart.
  Frames(5);  // 0.083 s after it
  // Nine frames, 0.15 s, have passed since the first Play, longer than the clip, so it can only
  // still be playing if the restart reset its timing.
  EXPECT_TRUE(source->isPlaying());
  Frames(2);
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  // The voice had already run out, so this play counts as a fresh start.
  EXPECT_FALSE(device.plays()[2].restarted);
}

TEST_F(AudioSourceTest, StopEndsTheSoundAndLoopingLastsUntilStopped) {
  AudioSource* source = MakeSource();
  source->loop = true;
  source->Play();
  // One second is ten times the clip's length, so only looping can keep it going.
  Frames(60);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(device.plays()[0].loop);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  ASSERT_EQ(device.stops().size(), 1u);
  EXPECT_TRUE(device.stops()[0].wasPlaying);
  EXPECT_EQ(device.stops()[0].voice, source->GetInstanceID());
}

TEST_F(AudioSourceTest, SettersChangeTheSoundingVoiceAndMutePlaysSilently) {
  AudioSource* source = MakeSource(0.8f);
  // Written straight to the field, which Play picks up. The setters further down are what reach a
  // voice that is already sounding.
  source->mute = true;
  source->Play();
  EXPECT_FLOAT_EQ(device.plays()[0].volume, 0.0f);
  // Muting sends volume 0 instead of refusing to play, so there is a running voice to bring back
  // when the mute is lifted.
  EXPECT_TRUE(source->isPlaying());
  source->SetMute(false);
  EXPECT_FLOAT_EQ(device.VolumeOf(source->GetInstanceID()), 0.8f);
  source->SetVolume(3.0f);  // kept in 0..1
  EXPECT_FLOAT_EQ(device.VolumeOf(source->GetInstanceID()), 1.0f);

  // Half the clip at pitch 1, then double speed: the other half takes 0.025 s.
  Frames(3);  // 0.05 s
  source->SetPitch(2.0f);
  // One frame is 0.017 s, short of the 0.025 s left; the second brings it to 0.033 s and the sound
  // is over.
  Frames(1);
  EXPECT_TRUE(source->isPlaying());
  Frames(1);
  EXPECT_FALSE(source->isPlaying());

  // Length divided by a pitch of zero would have no end, so the pitch that reaches the device is
  // held at kMinPitch.
  source->SetPitch(0.0f);
  source->Play();
  EXPECT_FLOAT_EQ(device.plays().back().pitch, AudioSource::kMinPitch);
}

TEST_F(AudioSourceTest, DisabledSourcesDoNotPlayAndDisablingStops) {
  LogCapture log;
  AudioSource* source = MakeSource();
  source->SetEnabled(false);
  source->Play();
  EXPECT_TRUE(device.plays().empty());
  // The name in brackets is the game object's, which tells the reader of the log which source it
  // was.
  EXPECT_TRUE(log.Contains("Can not play a disabled audio source (Speaker)"));

  source->SetEnabled(true);
  source->Play();
  // Switches off the whole object rather than the component, which must silence the source just
  // the same.
  source->gameObject()->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(device.playingCount(), 0);
}

TEST_F(AudioSourceTest, DestroyingTheSourceReleasesItsVoice) {
  AudioSource* source = MakeSource();
  // A looping sound cannot run out by itself, so the silence below has to come from the
  // destruction.
  source->loop = true;
  source->Play();
  Object::Destroy(source->gameObject());
  // The check waits one frame for the destruction to take effect.
  Frames(1);
  EXPECT_EQ(device.playingCount(), 0);
}

TEST_F(AudioSourceTest, VoicesOfAnEarlierDeviceAreForgotten) {
  AudioSource* source = MakeSource();
  source->loop = true;
  {
    NullAudioDevice other;
    AudioDevice::SetCurrent(&other);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Switched back while the other device is still alive; it is destroyed at the closing brace,
    // with the source's looping voice still on it.
    AudioDevice::SetCurrent(&device);
  }
  // The old device is gone; the source must neither report its voice nor reach into it.
  EXPECT_FALSE(source->isPlaying());
  source->Stop();
  Object::Destroy(source->gameObject());
  Frames(1);
  // Neither Stop nor the destruction may pass the old voice on to the new device, which never
  // played it.
  EXPECT_TRUE(device.stops().empty());
}

// Wraps one component's JSON in the smallest template that can be instantiated: a root object
// named Speaker holding just that component.
Template SpeakerTemplate(const Json& component) {
  Template t;
  t.SetPath("Test/Speaker");
  t.SetRoot(Json{{"name", "Speaker"}, {"components", Json::array({component})}});
  return t;
}

TEST_F(AudioSourceTest, AuthoredSourcePlaysOnAwakeWithItsFields) {
  Template t = SpeakerTemplate(
      {{"type", "AudioSource"}, {"clip", "Sounds/GunFire"}, {"volume", 0.5}, {"pitch", 1.5}, {"loop", true}});
  GameObject* go = Instantiate(t);
  // No Play call and no frame has run, so the sound was started by Instantiate itself.
  ASSERT_EQ(device.plays().size(), 1u);
  EXPECT_EQ(device.plays()[0].clip, "Sounds/GunFire");
  EXPECT_FLOAT_EQ(device.plays()[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(device.plays()[0].pitch, 1.5f);
  EXPECT_TRUE(device.plays()[0].loop);
  EXPECT_TRUE(go->GetComponent<AudioSource>()->isPlaying());

  Instantiate(SpeakerTemplate({{"type", "AudioSource"}, {"clip", "Sounds/GunFire"}, {"playOnAwake", false}}));
  Instantiate(SpeakerTemplate({{"type", "AudioSource"}, {"mute", true}}));
  // Still the one play from above: the first of these two sources is told not to play on awake,
  // and the second has no clip to play.
  EXPECT_EQ(device.plays().size(), 1u);
}

TEST_F(AudioSourceTest, BadAuthoredFieldsAreContentErrors) {
  // In order: text where a number belongs, a clip that does not exist, a number where a clip path
  // belongs, and a field the component does not know. Resources::Load only returns null for a
  // missing clip, but an authored reference to one is an error.
  const Json cases[] = {
      {{"type", "AudioSource"}, {"volume", "loud"}},
      {{"type", "AudioSource"}, {"clip", "Sounds/NoSuchClip"}},
      {{"type", "AudioSource"}, {"clip", 3}},
      {{"type", "AudioSource"}, {"repeat", true}},
  };
  for (const Json& c : cases) {
    SCOPED_TRACE(c.dump());
    EXPECT_THROW(Instantiate(SpeakerTemplate(c)), ContentError);
  }
}

}  // namespace

namespace {

// The listener's mute silences what sounds now and what starts while it holds, without stopping
// anything, and gives every source its own volume back; a source muted on its own stays so.
TEST_F(AudioSourceTest, TheListenersMuteSilencesEverySourceAndLiftsBackToEachOnesVolume) {
  AudioSource* playing = MakeSource(0.4f);
  AudioSource* mutedAlone = MakeSource(0.7f);
  mutedAlone->mute = true;
  playing->loop = true;
  playing->Play();
  mutedAlone->Play();
  // A static setting rather than one of a source or a device, so it is lifted again within the
  // test.
  AudioListener::SetMuted(true);
  EXPECT_FLOAT_EQ(device.VolumeOf(playing->GetInstanceID()), 0.0f);
  EXPECT_TRUE(playing->isPlaying());
  AudioSource* later = MakeSource(0.9f);
  later->Play();
  // The device is told volume 0 while the source keeps its own 0.9, which is what comes back when
  // the mute is lifted.
  EXPECT_FLOAT_EQ(device.plays().back().volume, 0.0f);
  AudioListener::SetMuted(false);
  EXPECT_FLOAT_EQ(device.VolumeOf(playing->GetInstanceID()), 0.4f);
  EXPECT_FLOAT_EQ(device.VolumeOf(later->GetInstanceID()), 0.9f);
  EXPECT_FLOAT_EQ(device.VolumeOf(mutedAlone->GetInstanceID()), 0.0f);
}

}  // namespace
