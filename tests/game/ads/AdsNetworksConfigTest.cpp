/*
 * Checks how the ads network configuration is read from JSON text and written back. One test
 * compares a default object's text with the remote-config default and sends a partial document
 * through a round trip. The other feeds malformed documents to Parse and expects a
 * std::invalid_argument whose message names what was wrong.
 */
#include "game/ads/AdsNetworksConfig.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/services/RemoteConfigManager.h"

namespace {

TEST(AdsNetworksConfigTest, TheDefaultDocumentIsTheRemoteConfigDefaultAndReadsBack) {
  const AdsNetworksConfig defaults;
  EXPECT_EQ(defaults.ToJson(), RemoteConfigManager::kDefaultAdsConfig);
  const AdsNetworksConfig read = AdsNetworksConfig::Parse(R"({"adNetworks":["MaxAppLovin"],"interInterval":40})");
  EXPECT_EQ(read.adNetworks, std::vector<std::string>{"MaxAppLovin"});
  EXPECT_EQ(read.interInterval, 40);
  EXPECT_EQ(read.delayToFirstInter, 60);  // a missing key keeps its default
  EXPECT_EQ(AdsNetworksConfig::Parse(read.ToJson()).ToJson(), read.ToJson());
}

TEST(AdsNetworksConfigTest, ADocumentOfTheWrongShapeIsRefusedNamingTheKey) {
  const std::pair<const char*, const char*> table[] = {
      {"[]", "JSON object"},
      {"not json", "JSON object"},
      {R"({"interInterval":"25"})", "\"interInterval\""},
      {R"({"interInterval":-1})", "\"interInterval\""},
      {R"({"delayToFirstInter":99999999})", "\"delayToFirstInter\""},
      {R"({"interDelayAfterRewarded":2.5})", "\"interDelayAfterRewarded\""},
      {R"({"adNetworks":"maxapplovin"})", "\"adNetworks\""},
      {R"({"adNetworks":[1]})", "\"adNetworks\""},
      {R"({"indexType":7})", "\"indexType\""},
      {R"({"adsNetworksShowRate":["a"]})", "\"adsNetworksShowRate\""},
  };
  for (const auto& [text, named] : table) {
    SCOPED_TRACE(text);
    try {
      AdsNetworksConfig::Parse(text);
      // Parse has to throw, so returning normally lands here; without this line an accepted
      // document would pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
  }
  // Joins 40 identical strings, leaving the comma off before the first, so the text stays valid
  // JSON and the refusal comes from the list itself.
  std::string many = R"({"adNetworks":[)";
  for (int i = 0; i < 40; ++i) many += std::string(i ? "," : "") + "\"n\"";
  EXPECT_THROW(AdsNetworksConfig::Parse(many + "]}"), std::invalid_argument);
}

}  // namespace
