#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "platform/mediation/MediationProfile.h"
#include "platform/mediation/MediationSdk.h"

namespace mediation {

class AdOverlay;

// Our own mediation network, standing in for the real SDK where it cannot run. It behaves as the
// profile says (fill, latency, display failures, how long ads run, early closes, revenue), draws from
// a generator of its own (seeded from the run's seed in a simulation, so a seeded run repeats), and
// reports every outcome from the frame loop on the main thread, after the delays the real one has.
// Times run on the unbiased clock, which is virtual in a simulation: an ad runs for its length of
// simulated time while the game's own time stands still under it.
//
// A full-screen ad is an overlay over the whole screen (AdOverlay) that takes every touch; while it
// is up the game's time is stopped and its sound muted, and both come back as they were when it
// closes. Headless, an ad closes by itself when it has run (a rewarded video a moment after its
// reward); in a window the viewer closes it with its close button, and may skip a rewarded video
// early, losing the reward. Without internet every load fails with NoNetwork.
//
// Tests script exact outcomes: the next loads and shows of a kind take the scripted ones, in order,
// before any draw.
class SimulatedMediationSdk final : public MediationSdk {
 public:
  enum class AdKind { Interstitial, Rewarded, Banner };
  struct LoadOutcome {
    bool fill = true;
    ErrorCode error = ErrorCode::NoFill;  // when it does not fill
    double latencySeconds = -1;           // below 0: drawn from the profile
  };
  enum class ShowOutcome { Complete, EarlyClose, DisplayFail };

  // What a viewer sees of a full-screen ad, for the overlay, tests and the autoplay bot.
  struct Fullscreen {
    AdKind kind = AdKind::Interstitial;
    std::string adUnit;
    AdInfo ad;
    double startedSeconds = 0;  // unbiased clock, seconds
    double lengthSeconds = 0;   // until it may be closed (a rewarded video: until its reward)
    bool rewarded = false;      // the reward moment has come
    bool closable = false;
  };

  // The process's simulated network (the one MediationSdk::Current() answers unless another is
  // installed). Its state is the run's: every Engine::Init starts it afresh.
  static SimulatedMediationSdk& Instance();

  // Who ends a full-screen ad: a person at the screen (close and skip buttons, as in a window) or the
  // profile (it closes by itself when it has run, as headless). A window's run has a person unless
  // this says otherwise; a replay says what its recording had, so that its ads end on the same frames
  // headless or in a window. Reset with the run.
  static void SetPersonClosesAds(std::optional<bool> person);
  static bool personClosesAds();

  SimulatedMediationSdk();
  ~SimulatedMediationSdk() override;

  // The profile; read from the settings when the SDK starts, unless set here first.
  void SetProfile(const MediationProfile& profile);
  const MediationProfile& profile() const { return _profile; }
  void ScriptLoad(AdKind kind, LoadOutcome outcome);
  void ScriptShow(AdKind kind, ShowOutcome outcome);

  // The viewer presses the overlay's close button: a closable ad closes; a rewarded video not yet
  // rewarded closes early without its reward (the skip button). Nothing when no ad is up.
  void CloseFullscreenAd();

  const std::optional<Fullscreen>& fullscreen() const { return _fullscreen; }
  bool isFullscreenShowing() const { return _fullscreen.has_value(); }
  // The banner of that unit is loaded and asked to be visible.
  bool IsBannerVisible(const std::string& adUnit) const;
  const std::string& sdkKey() const { return _sdkKey; }
  const std::string& userId() const { return _userId; }
  int loadRequests(AdKind kind) const { return _loadRequests[static_cast<int>(kind)]; }
  int impressions(AdKind kind) const { return _impressions[static_cast<int>(kind)]; }
  // The overlay's objects, while they exist (for screenshots and tests).
  AdOverlay* overlay() const { return _overlay.get(); }

  void SetSdkKey(const std::string& sdkKey) override;
  void SetUserId(const std::string& userId) override;
  void InitializeSdk(std::function<void()> onInitialized) override;
  bool isInitialized() const override { return _initialized; }
  void AddInterstitialCallbacks(InterstitialCallbacks callbacks) override;
  void AddRewardedCallbacks(RewardedCallbacks callbacks) override;
  void AddBannerCallbacks(BannerCallbacks callbacks) override;
  void CreateBanner(const std::string& adUnit, BannerPosition position) override;
  void ShowBanner(const std::string& adUnit) override;
  void HideBanner(const std::string& adUnit) override;
  float VisibleBannerHeight(BannerPosition position) const override;
  void LoadInterstitial(const std::string& adUnit) override;
  bool IsInterstitialReady(const std::string& adUnit) override;
  void ShowInterstitial(const std::string& adUnit, const std::string& placement) override;
  void LoadRewardedAd(const std::string& adUnit) override;
  bool IsRewardedAdReady(const std::string& adUnit) override;
  void ShowRewardedAd(const std::string& adUnit, const std::string& placement) override;

  // Screen height share of a banner strip: 8:1 of the screen's width.
  static constexpr float kBannerAspect = 8.0f;
  // A headless rewarded video closes this long after its reward.
  static constexpr double kHeadlessEndCardSeconds = 1.0;

 private:
  struct Unit {
    bool loading = false;
    bool ready = false;
    AdInfo ad;
  };
  struct Banner {
    BannerPosition position = BannerPosition::BottomCenter;
    bool loading = false;
    bool loaded = false;
    bool visible = false;
    uint64_t refreshSerial = 0;
    AdInfo ad;
  };

  // Runs `action` after `seconds` on the main thread, unless the network was started afresh since.
  void After(double seconds, std::function<void()> action);
  void Load(AdKind kind, const std::string& adUnit);
  void Show(AdKind kind, const std::string& adUnit, const std::string& placement);
  void BeginFullscreen(AdKind kind, const std::string& adUnit, const AdInfo& ad, ShowOutcome outcome);
  void Reward(uint64_t serial);
  void MakeClosable(uint64_t serial);
  void EndFullscreen(uint64_t serial);
  void LoadBanner(const std::string& adUnit);
  void BannerImpression(const std::string& adUnit, uint64_t refreshSerial);
  void UpdateBannerStrips();
  AdInfo ServedAd(AdKind kind, const std::string& adUnit);
  double LatencySeconds();
  // What a load of `kind` answers: not started, a scripted outcome, a malformed unit, offline, or a
  // fill drawn at `fillRate`.
  LoadOutcome NextLoadOutcome(AdKind kind, const std::string& adUnit, double fillRate);
  bool Draw(double probability);
  double ImpressionRevenue(AdKind kind);
  void EnsureProfile();
  void PauseGame();
  void ResumeGame();

  static void ResetRun();

  MediationProfile _profile;
  bool _profileSet = false;
  engine::Rng _rng;
  uint64_t _generation = 0;
  std::string _sdkKey;
  std::string _userId;
  bool _initializing = false;
  bool _initialized = false;
  std::vector<InterstitialCallbacks> _interstitialCallbacks;
  std::vector<RewardedCallbacks> _rewardedCallbacks;
  std::vector<BannerCallbacks> _bannerCallbacks;
  std::map<std::string, Unit> _interstitials;
  std::map<std::string, Unit> _rewardeds;
  std::map<std::string, Banner> _banners;
  std::deque<LoadOutcome> _scriptedLoads[3];
  std::deque<ShowOutcome> _scriptedShows[3];
  std::optional<Fullscreen> _fullscreen;
  uint64_t _fullscreenSerial = 0;
  float _timeScaleBefore = 1;
  int _loadRequests[3] = {0, 0, 0};
  int _impressions[3] = {0, 0, 0};
  std::unique_ptr<AdOverlay> _overlay;
};

}  // namespace mediation
