#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace mediation {

// The ad-mediation SDK as the game drives it: start-up with a key and a user id, banners at the bottom
// or top centre, interstitials and rewarded videos (load, ready, show) and the callbacks each reports.
// Exactly these operations, so that a phone build can put the real SDK behind the same interface.
// Callbacks come on the main thread, from the frame loop, never from inside a call into the SDK.

// Why a load or a show failed; the names are what logs print.
enum class ErrorCode {
  Unspecified,
  NoFill,                      // no network had an ad for this request
  NoNetwork,                   // the device is offline
  NetworkTimeout,              // the ad server took too long
  InvalidAdUnitId,             // the ad unit is not of this SDK's form
  AdDisplayFailed,             // the ad failed while it was being put on screen
  FullscreenAdNotReady,        // shown without a loaded ad
  FullscreenAdAlreadyShowing,  // another full-screen ad is on screen
};
std::string_view ToString(ErrorCode code);

struct ErrorInfo {
  ErrorCode code = ErrorCode::Unspecified;
  std::string message;
};

// The ad that was served: which network filled it and what its impression earned.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string networkName;
  std::string placement;
  double revenue = 0;  // US dollars, for revenue callbacks
  // What the SDK says of the ad in its logs.
  std::string Description() const;
};

struct Reward {
  std::string label;
  int amount = 0;
};

enum class BannerPosition { BottomCenter, TopCenter };

struct InterstitialCallbacks {
  std::function<void(const std::string& adUnit, const AdInfo&)> onLoaded;
  std::function<void(const std::string& adUnit, const ErrorInfo&)> onLoadFailed;
  std::function<void(const std::string& adUnit, const AdInfo&)> onDisplayed;
  std::function<void(const std::string& adUnit, const ErrorInfo&, const AdInfo&)> onDisplayFailed;
  std::function<void(const std::string& adUnit, const AdInfo&)> onHidden;
  std::function<void(const std::string& adUnit, const AdInfo&)> onRevenuePaid;
};

struct RewardedCallbacks {
  std::function<void(const std::string& adUnit, const AdInfo&)> onLoaded;
  std::function<void(const std::string& adUnit, const ErrorInfo&)> onLoadFailed;
  std::function<void(const std::string& adUnit, const AdInfo&)> onDisplayed;
  std::function<void(const std::string& adUnit, const ErrorInfo&, const AdInfo&)> onDisplayFailed;
  std::function<void(const std::string& adUnit, const AdInfo&)> onClicked;
  std::function<void(const std::string& adUnit, const Reward&, const AdInfo&)> onReceivedReward;
  std::function<void(const std::string& adUnit, const AdInfo&)> onHidden;
  std::function<void(const std::string& adUnit, const AdInfo&)> onRevenuePaid;
};

struct BannerCallbacks {
  std::function<void(const std::string& adUnit, const AdInfo&)> onLoaded;
  std::function<void(const std::string& adUnit, const ErrorInfo&)> onLoadFailed;
  std::function<void(const std::string& adUnit, const AdInfo&)> onRevenuePaid;
};

class MediationSdk {
 public:
  virtual ~MediationSdk() = default;

  // The SDK the game talks to: the one installed, else our simulated network.
  static MediationSdk& Current();
  // Installs `sdk` (nullptr: back to the simulated network). Not owned; the caller keeps it alive.
  static void Install(MediationSdk* sdk);

  virtual void SetSdkKey(const std::string& sdkKey) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  // Starts the SDK; `onInitialized` runs once it has started (never, when it refuses to start).
  virtual void InitializeSdk(std::function<void()> onInitialized) = 0;
  virtual bool isInitialized() const = 0;

  // Registered callbacks add up, like event handlers, and stay for the run.
  virtual void AddInterstitialCallbacks(InterstitialCallbacks callbacks) = 0;
  virtual void AddRewardedCallbacks(RewardedCallbacks callbacks) = 0;
  virtual void AddBannerCallbacks(BannerCallbacks callbacks) = 0;

  // Creating a banner loads it; it shows only once asked to.
  virtual void CreateBanner(const std::string& adUnit, BannerPosition position) = 0;
  virtual void ShowBanner(const std::string& adUnit) = 0;
  virtual void HideBanner(const std::string& adUnit) = 0;
  // Screen pixels that the visible banners cover at that edge (0 when none shows there), so that the
  // game keeps its controls clear of them.
  virtual float VisibleBannerHeight(BannerPosition position) const = 0;

  virtual void LoadInterstitial(const std::string& adUnit) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnit) = 0;
  virtual void ShowInterstitial(const std::string& adUnit, const std::string& placement = {}) = 0;

  virtual void LoadRewardedAd(const std::string& adUnit) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnit) = 0;
  virtual void ShowRewardedAd(const std::string& adUnit, const std::string& placement = {}) = 0;
};

}  // namespace mediation
