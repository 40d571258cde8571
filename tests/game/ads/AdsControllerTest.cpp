#include "game/ads/AdsController.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class AdsControllerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ads = GameObject::Create("AdsController")->AddComponent<AdsController>();
  }
  AdsController* ads = nullptr;
};

TEST_F(AdsControllerTest, WithoutNetworksAnInterstitialRequestContinuesOnceAbout88msLater) {
  LogCapture log;
  int closed = 0;
  ads->ShowInterstitial([&] { ++closed; }, InterstitialPositionType::Level_Complete);
  EXPECT_TRUE(log.Contains("Show Inter at Level_Complete"));
  EXPECT_TRUE(log.Contains("OnInterstitialFail AdsController Has only one ads networks and it is not available"));
  EXPECT_EQ(AdsController::currentInterPosition, InterstitialPositionType::Level_Complete);
  EXPECT_EQ(closed, 0);
  Frames(5);  // 83 ms
  EXPECT_EQ(closed, 0);
  Frames(1);  // 100 ms
  EXPECT_EQ(closed, 1);
  Frames(30);
  EXPECT_EQ(closed, 1);
}

TEST_F(AdsControllerTest, TheFailureContinuationRunsAndTheCloseOneDoesNot) {
  int failed = 0, closed = 0;
  ads->ShowInterstitial([&] { ++failed; }, [&] { ++closed; }, InterstitialPositionType::Close_Shop);
  Frames(10);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(closed, 0);
}

TEST_F(AdsControllerTest, ARequestWithinTheDelayOfAnotherLeavesBothContinuationsRunningOnce) {
  int first = 0, second = 0;
  ads->ShowInterstitial([&] { ++first; }, InterstitialPositionType::Level_Complete);
  Frames(2);
  ads->ShowInterstitial([&] { ++second; }, InterstitialPositionType::Open_Shop);
  Frames(10);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(AdsController::currentInterPosition, InterstitialPositionType::Open_Shop);
}

TEST_F(AdsControllerTest, ASecondControllerDestroysItsOwnObject) {
  GameObject* other = GameObject::Create("AdsController2");
  Ref<GameObject> otherRef(other);
  other->AddComponent<AdsController>();
  Frames(1);
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(AdsController::Instances.Get(), ads);
}

}  // namespace
