#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/openal/OpenALAudioDevice.h"
#include "engine/core/Log.h"
#include "support/EngineFixture.h"
#include "tests/engine/audio/WavBuilder.h"

using namespace engine;

namespace {

// OpenAL Soft reads its driver list once, on first use: these tests use its "null" driver, which
// mixes in real time without any output, so they behave the same on a desktop with speakers and on
// a CI machine with none. Set before main, so before any test touches OpenAL.
const bool kNullDriver = [] { return setenv("ALSOFT_DRIVERS", "null", 1) == 0; }();

std::shared_ptr<AudioClip> Clip(double seconds, uint16_t channels = 1) {
  audio_test::WavSpec spec;
  spec.rate = 8000;
  spec.channels = channels;
  spec.samples.assign(static_cast<size_t>(seconds * spec.rate) * channels, 0);
  auto clip = AudioClip::DecodeWav(audio_test::BuildWav(spec), "tone.wav");
  clip->SetPath("Test/Tone");
  return clip;
}

// OpenAL plays on its own clock; wait for a state instead of sleeping a fixed time.
bool Eventually(const std::function<bool()>& holds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return holds();
}

int WarningCount(const LogCapture& log) {
  int n = 0;
  for (const auto& e : log.entries()) n += e.level != LogLevel::Info;
  return n;
}

class OpenALAudioDeviceTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kNullDriver);
    EngineTest::SetUp();
    std::string error;
    device = OpenALAudioDevice::Open({}, &error);
    if (!device) GTEST_SKIP() << "OpenAL Soft without its null driver: " << error;
  }
  void TearDown() override {
    EngineTest::TearDown();
    device.reset();  // after the engine, which releases the sources' voices on it
  }
  std::unique_ptr<OpenALAudioDevice> device;
};

TEST(OpenALFallbackTest, NoOutputGivesTheNullDeviceWithOneWarningAndSourcesStillPlay) {
  ASSERT_TRUE(kNullDriver);
  LogCapture log;
  std::unique_ptr<AudioDevice> device = CreateWindowAudioDevice("Drumlin missing output");
  auto* null = dynamic_cast<NullAudioDevice*>(device.get());
  ASSERT_NE(null, nullptr);
  EXPECT_EQ(WarningCount(log), 1);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].text,
            "Audio: OpenAL cannot open \"Drumlin missing output\" (no output of that name); sound is off for this run");

  // The game plays on: sources go to the null device, which keeps their state.
  Engine::Init({});
  SceneManager::CreateScene("Test");
  AudioDevice::SetCurrent(device.get());
  auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
  source->clip = Clip(0.1);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(null->PlayCount("Test/Tone"), 1);
  Engine::Shutdown();
  AudioDevice::SetCurrent(nullptr);
  EXPECT_EQ(WarningCount(log), 1);
}

TEST_F(OpenALAudioDeviceTest, OneBufferPerClipAndTheVoiceCarriesGainPitchAndLoop) {
  auto clip = Clip(1.0);
  device->Play(1, clip, 0.4f, 1.5f, false);
  device->Play(2, clip, 2.0f, 0.0f, true);  // out of range: gain kept to 1, pitch above 0

  EXPECT_EQ(device->bufferCount(), 1u);
  EXPECT_EQ(device->voiceCount(), 2u);
  auto one = device->Inspect(1), two = device->Inspect(2);
  ASSERT_TRUE(one && two);
  EXPECT_TRUE(one->playing);
  EXPECT_FLOAT_EQ(one->gain, 0.4f);
  EXPECT_FLOAT_EQ(one->pitch, 1.5f);
  EXPECT_FALSE(one->loop);
  EXPECT_NE(one->buffer, 0u);
  EXPECT_EQ(one->buffer, two->buffer);
  EXPECT_FLOAT_EQ(two->gain, 1.0f);
  EXPECT_GT(two->pitch, 0.0f);
  EXPECT_TRUE(two->loop);

  // Stereo clips get their own buffer.
  device->Play(3, Clip(0.2, 2), 1.0f, 1.0f, false);
  EXPECT_EQ(device->bufferCount(), 2u);
  EXPECT_TRUE(device->IsPlaying(3));
}

TEST_F(OpenALAudioDeviceTest, PlayRestartsStopSilencesAndChangesOnlyReachASoundingVoice) {
  auto clip = Clip(3.0);
  device->Play(7, clip, 1.0f, 1.0f, false);
  ASSERT_TRUE(Eventually([&] { return device->Inspect(7)->offsetSeconds >= 0.3; }));
  const double before = device->Inspect(7)->offsetSeconds;
  device->Play(7, clip, 1.0f, 1.0f, false);
  EXPECT_LT(device->Inspect(7)->offsetSeconds, before) << "playing a sounding voice starts it over";
  EXPECT_TRUE(device->IsPlaying(7));

  device->SetVolume(7, 0.25f);
  device->SetPitch(7, 2.0f);
  EXPECT_FLOAT_EQ(device->Inspect(7)->gain, 0.25f);
  EXPECT_FLOAT_EQ(device->Inspect(7)->pitch, 2.0f);

  device->Stop(7);
  EXPECT_FALSE(device->IsPlaying(7));
  device->SetVolume(7, 0.9f);
  EXPECT_FLOAT_EQ(device->Inspect(7)->gain, 0.25f) << "a silent voice is not changed";

  EXPECT_FALSE(device->IsPlaying(99)) << "a voice never played is silent";
  device->Stop(99);
  device->Release(99);
}

TEST_F(OpenALAudioDeviceTest, AVoiceEndsWithItsClipAndDeadClipsFreeTheirBuffers) {
  auto shortClip = Clip(0.05);
  device->Play(1, shortClip, 1.0f, 1.0f, false);
  EXPECT_TRUE(device->IsPlaying(1));
  EXPECT_TRUE(Eventually([&] { return !device->IsPlaying(1); }));

  device->Release(1);
  EXPECT_EQ(device->voiceCount(), 0u);
  EXPECT_FALSE(device->Inspect(1));
  shortClip.reset();
  // The next clip's upload sweeps the buffer of the clip that is gone.
  device->Play(2, Clip(0.05), 1.0f, 1.0f, false);
  EXPECT_EQ(device->bufferCount(), 1u);
}

TEST_F(OpenALAudioDeviceTest, SourcesPlayThroughTheDeviceAndReleaseTheirVoice) {
  LogCapture log;
  AudioDevice::SetCurrent(device.get());
  GameObject* speaker = GameObject::Create("Speaker");
  auto* source = speaker->AddComponent<AudioSource>();
  source->clip = Clip(1.0);
  source->volume = 0.5f;
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(device->IsPlaying(source->GetInstanceID()));
  EXPECT_FLOAT_EQ(device->Inspect(source->GetInstanceID())->gain, 0.5f);

  source->SetMute(true);
  EXPECT_FLOAT_EQ(device->Inspect(source->GetInstanceID())->gain, 0.0f);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());

  Object::Destroy(speaker);
  Frames(1);
  EXPECT_EQ(device->voiceCount(), 0u);
  EXPECT_EQ(WarningCount(log), 0);

  // A device that goes away while installed hands back to the built-in one.
  device.reset();
  EXPECT_NE(dynamic_cast<NullAudioDevice*>(&AudioDevice::Current()), nullptr);
}

}  // namespace
