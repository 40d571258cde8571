/*
 * Checks how AudioClip turns WAV bytes into samples, and what it reports when it cannot. Most
 * tests describe a file in a WavSpec, build it in memory and decode it; good files must give back
 * the spec's own samples, and bad ones must throw a ContentError with the file and what was
 * expected of it. Other tests go through Resources, whose content root and cache are shared by the
 * whole process, so the one that moves the root puts it back and clears the cache.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "tests/engine/audio/WavBuilder.h"

using namespace engine;
using audio_test::BuildWav;
using audio_test::WavSpec;

namespace {

// The name is only a label for bytes that come from memory; a ContentError hands it back as its
// file.
std::shared_ptr<AudioClip> Decode(const WavSpec& spec) { return AudioClip::DecodeWav(BuildWav(spec), "test.wav"); }

// Reads the real generated sound, so regenerating it with another length or rate changes the
// numbers here: 44100 Hz for 0.15 s is 6615 samples.
TEST(AudioClipTest, LoadsTheGeneratedClipsByResourcePath) {
  auto clip = Resources::Load<AudioClip>("Sounds/BalloonBurst");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->path(), "Sounds/BalloonBurst");
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 44100);
  EXPECT_EQ(clip->samples(), 6615);  // 0.15 s
  EXPECT_NEAR(clip->length(), 0.15, 1e-9);
  EXPECT_EQ(clip->data().size(), 6615u);
  // Cached: every source shares one decoded copy.
  EXPECT_EQ(Resources::Load<AudioClip>("Sounds/BalloonBurst"), clip);
}

TEST(AudioClipTest, DecodesStereoAtAnyRateSkippingUnknownChunks) {
  WavSpec spec;
  spec.channels = 2;
  spec.rate = 22050;
  spec.junkBefore = "odd";  // 3 bytes: the pad byte must be skipped too
  auto clip = Decode(spec);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  // samples() counts frames, not values: the spec's six values over two channels make three, while
  // data() still holds all six.
  EXPECT_EQ(clip->samples(), 3);
  EXPECT_EQ(clip->data(), spec.samples);  // interleaved, signed, little-endian
  EXPECT_NEAR(clip->length(), 3.0 / 22050, 1e-12);
}

TEST(AudioClipTest, AcceptsExtensiblePcm) {
  WavSpec spec;
  // The main format field then holds the extensible marker, and the real format, 1 by default, is
  // read from the sub-format.
  spec.extensible = true;
  auto clip = Decode(spec);
  EXPECT_EQ(clip->samples(), 6);
  EXPECT_EQ(clip->data(), spec.samples);
}

// One way to spoil a file. The edit is applied to a fresh default WavSpec, so cases cannot affect
// each other.
struct BadWav {
  const char* label;
  std::function<void(WavSpec&)> edit;
  const char* expected;  // part of the message
};

TEST(AudioClipTest, RejectsBadFilesSayingWhatWasExpected) {
  // The texts are matched as parts of the message. In the last case six 16-bit samples make 12
  // bytes, and the added 1000 makes the chunk claim 1012.
  const BadWav cases[] = {
      {"float samples", [](WavSpec& s) { s.format = 3; }, "uncompressed PCM (format 3)"},
      {"extensible float",
       [](WavSpec& s) {
         s.extensible = true;
         // With the extensible marker in place the plain format field is not written, so the float
         // format has to be set here to reach the file.
         s.subFormat = 3;
       },
       "uncompressed PCM (format 3)"},
      {"8-bit", [](WavSpec& s) { s.bits = 8; }, "16-bit samples (found 8-bit)"},
      {"24-bit",
       [](WavSpec& s) {
         s.bits = 24;
         // Three 16-bit values are 6 bytes, two whole 24-bit frames, so the sample size is the
         // only thing wrong.
         s.samples = {1, 2, 3};
       },
       "16-bit samples (found 24-bit)"},
      {"no channels",
       [](WavSpec& s) {
         s.channels = 0;
         // Set by hand because zero channels would also work out to a block size of zero, a second
         // thing to reject.
         s.blockAlign = 2;
       },
       "1 or 2 channels (found 0)"},
      {"surround", [](WavSpec& s) { s.channels = 6; }, "1 or 2 channels (found 6)"},
      {"zero rate", [](WavSpec& s) { s.rate = 0; }, "a sample rate of 1 to 1000000 Hz (found 0)"},
      {"block size", [](WavSpec& s) { s.blockAlign = 3; }, "a block size of 2 bytes"},
      {"short fmt", [](WavSpec& s) { s.fmtSize = 14; }, "at least 16 bytes of format (found 14)"},
      {"no fmt", [](WavSpec& s) { s.withFmt = false; }, "a fmt chunk before the data chunk"},
      {"data first", [](WavSpec& s) { s.dataFirst = true; }, "a fmt chunk before the data chunk"},
      {"no data", [](WavSpec& s) { s.withData = false; }, "a data chunk"},
      {"empty data", [](WavSpec& s) { s.samples.clear(); }, "at least one sample frame"},
      {"half a frame",
       [](WavSpec& s) {
         s.channels = 2;
         // Three values are 6 bytes, one and a half stereo frames of 4.
         s.samples = {1, 2, 3};
       },
       "whole sample frames of 4 bytes"},
      {"truncated", [](WavSpec& s) { s.dataTrim = 4; }, "truncated file"},
      {"size beyond end", [](WavSpec& s) { s.dataSizeDelta = 1000; }, "it claims 1012 bytes, 12 remain"},
  };
  for (const BadWav& c : cases) {
    SCOPED_TRACE(c.label);
    WavSpec spec;
    c.edit(spec);
    // Caught by hand so the fields of the error can be checked. Returning normally is a failure
    // too, and any other exception type escapes and fails the test.
    try {
      Decode(spec);
      ADD_FAILURE() << "decoded";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "test.wav");
      EXPECT_NE(e.expected().find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST(AudioClipTest, RejectsFilesThatAreNotWave) {
  // Nothing at all, a file that ends after its first tag, a wrong first tag and a wrong form type.
  // The two short ones check that the length is tested before the header is read.
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      {'R', 'I', 'F', 'F'},
      {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
      {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '},
  };
  for (const auto& bytes : cases) {
    EXPECT_THROW(
        {
          try {
            AudioClip::DecodeWav(bytes, "x.wav");
          } catch (const ContentError& e) {
            EXPECT_EQ(e.expected(), "expected a RIFF/WAVE file (no \"RIFF\"...\"WAVE\" header)");
            // Thrown on so that EXPECT_THROW still sees it after the message has been checked.
            throw;
          }
        },
        ContentError);
  }
}

// The RIFF size bounds the chunk walk, even when it is too small to hold the form type.
TEST(AudioClipTest, RiffSizeTooSmallForItsChunksIsRejected) {
  // The default file has 48 bytes after the size field. Size 0 leaves out even the form type, 4
  // covers the form type but no chunk, and 20 ends inside the fmt chunk, which needs 28.
  for (uint8_t riffSize : {0, 4, 20}) {
    auto bytes = BuildWav(WavSpec{});
    bytes[4] = riffSize;
    // The size is four little-endian bytes; clearing the upper three leaves exactly riffSize.
    bytes[5] = bytes[6] = bytes[7] = 0;
    EXPECT_THROW(AudioClip::DecodeWav(bytes, "x.wav"), ContentError) << int(riffSize);
  }
}

// A broken clip in the content tree fails the load with the file's name, and a missing one is just absent.
TEST(AudioClipTest, BadClipUnderResourcesFailsTheLoadWithItsFile) {
  const auto previous = Resources::ContentRoot();
  // The process id keeps test programs running at the same time out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("drumlin-audio-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "resources" / "Sounds");
  {
    WavSpec spec;
    spec.bits = 8;
    auto bytes = BuildWav(spec);
    std::ofstream(root / "resources" / "Sounds" / "Broken.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Resources::SetContentRoot(root);
  // Without this, clips cached under the old root could answer for the new one. It is repeated
  // after the root is restored so that nothing from the temporary tree stays behind.
  Resources::ClearCache();
  try {
    Resources::Load<AudioClip>("Sounds/Broken");
    ADD_FAILURE() << "loaded";
  } catch (const ContentError& e) {
    // The error names the file from the content root down, with the folder and extension that the
    // load path leaves out.
    EXPECT_EQ(e.file(), "resources/Sounds/Broken.wav") << e.what();
    EXPECT_NE(e.expected().find("16-bit samples (found 8-bit)"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Missing"), nullptr);
  Resources::SetContentRoot(previous);
  Resources::ClearCache();
  std::filesystem::remove_all(root);
}

TEST(AudioClipTest, UnreadableFileIsAContentError) {
  try {
    // LoadWav takes a file path, not a resource path, and the error repeats it as given.
    AudioClip::LoadWav("/nonexistent/Nothing.wav");
    ADD_FAILURE() << "loaded";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), "/nonexistent/Nothing.wav");
    EXPECT_EQ(e.expected(), "expected a readable WAV file");
  }
}

}  // namespace
