// A bounded, seeded fuzz harness over what the stand-in services read from outside: the server's
// remote-config answer (the "ads_config" document inside it included), the values' conversions, and
// attribution data, the last through the start-up component that handles it. Each input is a mutation
// of a valid one; every run is the same run.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/GameAnalytics.h"
#include "game/startup/SDKInitializer.h"
#include "platform/attribution/AppsFlyer.h"
#include "platform/firebase/RemoteConfig.h"
#include "support/EngineFixture.h"

namespace {

using platform::attribution::AppsFlyer;
using platform::firebase::ConfigValue;
using platform::firebase::RemoteConfig;

// The remote-config and conversion tests run all 30000 rounds, the attribution test a third of
// them, 10000. The acceptance floor in the remote-config test is derived from this number too.
constexpr int kRounds = 30000;

// Mutations that reach the parsers' corners: flipped and dropped bytes, cut and doubled pieces, and
// JSON tokens put anywhere.
class Mutator {
 public:
  // The fixed seed fixes the whole sequence of draws. Inputs also depend on the order and number
  // of those draws, so adding a token, a case or another draw changes every later input of a test.
  explicit Mutator(uint32_t seed) : _rng(seed) {}
  std::string operator()(std::string s) {
    static const std::vector<std::string> kTokens = {"{",
                                                     "}",
                                                     "[",
                                                     "]",
                                                     "\"",
                                                     ":",
                                                     ",",
                                                     "\\",
                                                     "\\u0000",
                                                     "\\ud800",
                                                     "null",
                                                     "true",
                                                     "1e999",
                                                     "-0",
                                                     "\xff",
                                                     "\xc3",
                                                     "\"\":\"\"",
                                                     std::string(300, 'k'),
                                                     "{\"a\":{\"b\":[1,2,{}]}}"};
    // One to four mutations are stacked, each working on what the one before it left, so an input
    // may be only slightly damaged or broken in several places.
    const int steps = 1 + static_cast<int>(_rng() % 4);
    for (int i = 0; i < steps; ++i) {
      // The position may be the end itself: for "ab" it is 0, 1 or 2. Insertion and substr accept
      // the end, which is how text gets appended; the overwriting and erasing cases check for it
      // and then leave the text as it is. An empty text gets position 0.
      const size_t at = s.empty() ? 0 : _rng() % (s.size() + 1);
      switch (_rng() % 6) {
        case 0:
          if (at < s.size()) s[at] = static_cast<char>(_rng() & 0xFF);
          break;
        case 1:
          if (at < s.size()) s.erase(at, 1 + _rng() % 8);
          break;
        case 2: s.insert(at, kTokens[_rng() % kTokens.size()]); break;
        // A cut at position 0 leaves an empty text, which later steps can still insert into and
        // which may also be the final input.
        case 3: s = s.substr(0, at); break;
        // Doubles up to 39 bytes in place. substr shortens the count near the end of the text and
        // returns a copy, so the insertion does not read from the string it is changing.
        case 4: s.insert(at, s.substr(at, _rng() % 40)); break;
        // The sum runs from 32 to 126, which is printable ASCII; arbitrary bytes come from the
        // overwriting case instead.
        default: s.insert(at, std::string(1, static_cast<char>(' ' + _rng() % 95))); break;
      }
    }
    return s;
  }
  std::mt19937& rng() { return _rng; }

 private:
  std::mt19937 _rng;
};

TEST(ParserFuzzTest, RemoteConfigAnswersAreTakenWhollyWithinBoundsOrRefusedWhole) {
  const std::vector<std::string> seeds = {
      R"({"kpi_threshold": "5.5", "checking_level_amount": "30", "enable_force_update": "true"})",
      R"({"ads_config": "{\"indexType\":1,\"delayToFirstInter\":60,\"interInterval\":25,\"interDelayAfterRewarded\":20,\"positions\":[],\"adNetworks\":[\"ironsource\",\"mopub\"],\"adsNetworksShowRate\":[0.5,0.5],\"logNetwork\":[\"firebase\"]}"})",
      R"({})",
  };
  Mutator mutate(12);
  int taken = 0;
  for (int i = 0; i < kRounds; ++i) {
    const std::string input = mutate(seeds[i % seeds.size()]);
    // Both outputs are fresh in each round, so the checks on a refusal see only what this one call
    // left in them.
    std::map<std::string, std::string> values;
    std::string error;
    if (platform::firebase::ParseRemoteConfigAnswer(input, values, error)) {
      ++taken;
      EXPECT_LE(values.size(), RemoteConfig::kMaxKeys);
      for (const auto& [key, value] : values) {
        ASSERT_LE(key.size(), RemoteConfig::kMaxKeyBytes);
        ASSERT_LE(value.size(), RemoteConfig::kMaxValueBytes);
        // Whatever text arrives, the conversions answer without throwing and within their kinds.
        const ConfigValue v{value, platform::firebase::ValueSource::Remote};
        // Overflowing text is among the inputs: the token 1e999 is beyond the range of a double,
        // and the conversion still has to give a finite number.
        EXPECT_TRUE(std::isfinite(v.AsDouble()));
        (void)v.AsLong();
        (void)v.AsBool();
      }
    } else {
      // A refusal must leave no keys behind, not even those read before the fault was met, and
      // must give a reason.
      ASSERT_TRUE(values.empty()) << input;
      ASSERT_FALSE(error.empty()) << input;
    }
  }
  // More than 1500 of the 30000 inputs must be accepted. Otherwise the size and conversion checks
  // above could pass merely because they hardly ever ran.
  EXPECT_GT(taken, kRounds / 20) << "the mutations still reach the parser's accepting paths";
}

TEST(ParserFuzzTest, ConversionsOfArbitraryTextAgreeWithEachOther) {
  Mutator mutate(34);
  const std::vector<std::string> seeds = {"42", "-7", "5.0", "1e2", "true", "off", "0.5", "9223372036854775807"};
  for (int i = 0; i < kRounds; ++i) {
    const ConfigValue v{mutate(seeds[i % seeds.size()]), platform::firebase::ValueSource::Remote};
    const double d = v.AsDouble();
    const int64_t l = v.AsLong();
    ASSERT_TRUE(std::isfinite(d));
    // A whole number reads the same both ways; a number that is no whole one truncates.
    if (d != 0 && std::fabs(d) < 9e15) {
      // Truncation is towards zero, so -7.9 must read as -7 and 0.5 as 0. Below 9e15 a double
      // still holds each whole number exactly (the limit is 2^53, about 9.007e15). The seed
      // 9223372036854775807 rounds up as a double and no longer fits int64_t, so the bound keeps
      // such values out of the cast.
      ASSERT_EQ(l, static_cast<int64_t>(std::trunc(d))) << v.text;
    }
    (void)v.AsBool();
  }
}

class AttributionFuzzTest : public testing_support::EngineTest {};

TEST_F(AttributionFuzzTest, ConversionDataOfAnyShapeNeverStoresASourceItDidNotCarry) {
  const std::vector<std::string> seeds = {
      R"({"campaign_id": "c-1", "media_source": "adnet", "is_first_launch": true, "af_status": "Non-organic"})",
      R"({"media_source": "organic", "cost_cents_USD": 0})",
      R"({"campaign_id": null, "media_source": ["a"], "deep": {"campaign_id": "x"}})",
  };
  GameAnalytics::SetIsFirebaseInitialized(true);
  auto* sdk = engine::GameObject::Create("SDKInitializer")->AddComponent<SDKInitializer>();
  Mutator mutate(56);
  // The values the stored campaign source may have. The set only grows, because the stored value
  // outlives a round: an input without an id may leave an earlier input's id in place.
  std::set<std::string> carried = {"Default"};
  for (int i = 0; i < kRounds / 3; ++i) {
    const std::string input = mutate(seeds[i % seeds.size()]);
    std::string error;
    const auto data = AppsFlyer::CallbackStringToDictionary(input, error);
    // Data and an error exclude each other, but both may be empty, since an empty object is valid
    // and has no entries.
    ASSERT_TRUE(error.empty() || data.empty()) << input;
    ASSERT_LE(data.size(), AppsFlyer::kMaxEntries);
    // The id is added before the component sees the input; the other way round, a rightly stored
    // new id would fail the check below.
    if (const auto it = data.find("campaign_id"); it != data.end()) carried.insert(it->second);
    sdk->onConversionDataSuccess(input);
    sdk->onAppOpenAttribution(input);
    ASSERT_TRUE(carried.contains(BrindlePlayerPrefs::CampaignSource())) << input;
  }
}

}  // namespace
