/*
 * Plays the part of an ad network: loads, shows and banner refreshes are decided by scripted
 * outcomes or by random draws against the profile, and answered later through posted actions. A
 * full-screen ad goes from Load to Show to BeginFullscreen, which pauses the game, and ends in
 * EndFullscreen, which resumes it. Banners run their own chain of timed impressions. Serial
 * numbers let a timer notice that its ad or banner run is over, and the generation number does the
 * same for the whole network. Loads fail until InitializeSdk has finished starting the network.
 */
#include "platform/mediation/SimulatedMediationSdk.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/device/Reachability.h"
#include "platform/ingameads/InGameAds.h"
#include "platform/mediation/AdOverlay.h"

namespace mediation {

namespace {

// What the in-game ad network hears covering the level while a full-screen ad is up.
constexpr std::string_view kFullscreenCover = "fullscreen_ad";

// The function-local static is constructed on first use, whatever the order of static
// initialisation. It holds null before the first Instance() and again after the run's reset.
std::unique_ptr<SimulatedMediationSdk>& Held() {
  static std::unique_ptr<SimulatedMediationSdk> sdk;
  return sdk;
}
// Every network started afresh gets a new number, so actions an earlier one posted do nothing.
uint64_t nextGeneration = 1;

// Empty means nobody has chosen, and personClosesAds() then goes by whether the application is
// headless.
std::optional<bool> personClosesAdsSet;

engine::StateRegistrar resetSdk(engine::StateScope::Run, "SimulatedMediationSdk", [] {
  Held().reset();
  personClosesAdsSet.reset();
});

// The networks a mediation waterfall fills from; revenue callbacks name the one that served.
constexpr const char* kNetworks[] = {"AppLovin",  "Google AdMob", "Meta Audience Network",
                                     "Unity Ads", "Mintegral",    "ironSource"};

double NowSeconds() { return static_cast<double>(engine::Clock::UnbiasedMicros()) / 1e6; }

// The key's form: 86 letters, digits, "-" and "_".
bool IsSdkKeyForm(const std::string& key) {
  // The lambda takes unsigned char because std::isalnum is undefined for negative char values.
  return key.size() == 86 &&
         std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// An ad unit's form: 16 hexadecimal digits. An empty unit is a test unit.
bool IsAdUnitForm(const std::string& unit) {
  return unit.empty() || (unit.size() == 16 &&
                          std::all_of(unit.begin(), unit.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }));
}

const char* KindName(SimulatedMediationSdk::AdKind kind) {
  switch (kind) {
    case SimulatedMediationSdk::AdKind::Interstitial: return "interstitial";
    case SimulatedMediationSdk::AdKind::Rewarded: return "rewarded";
    case SimulatedMediationSdk::AdKind::Banner: return "banner";
  }
  return "ad";
}

}  // namespace

void SimulatedMediationSdk::SetPersonClosesAds(std::optional<bool> person) { personClosesAdsSet = person; }

bool SimulatedMediationSdk::personClosesAds() {
  return personClosesAdsSet.value_or(!engine::Application::isHeadless());
}

SimulatedMediationSdk& SimulatedMediationSdk::Instance() {
  auto& sdk = Held();
  if (!sdk) sdk = std::make_unique<SimulatedMediationSdk>();
  return *sdk;
}

SimulatedMediationSdk::SimulatedMediationSdk()
    : _generation(nextGeneration++), _overlay(std::make_unique<AdOverlay>()) {}

// Defined here, where AdOverlay is a complete type, which destroying the overlay through its
// pointer needs.
SimulatedMediationSdk::~SimulatedMediationSdk() = default;

// The delayed steps of the network go through here. The action is wrapped in a check that the
// network which posted it is still the current one, so actions may capture `this` without keeping
// it alive.
void SimulatedMediationSdk::After(double seconds, std::function<void()> action) {
  // Copied into the wrapper because reading the member through `this` later would touch a
  // destroyed object if the network had been reset meanwhile.
  const uint64_t generation = _generation;
  auto run = [generation, action = std::move(action)] {
    if (Held() && Held()->_generation == generation) action();
  };
  // Even a zero wait is posted and not run on the spot; this is what keeps callbacks from arriving
  // inside the caller's own call into the SDK.
  if (seconds <= 0)
    engine::MainThreadDispatcher::Post(std::move(run));
  else
    engine::MainThreadDispatcher::PostAfter(seconds, std::move(run));
}

void SimulatedMediationSdk::SetProfile(const MediationProfile& profile) {
  _profile = profile;
  // Marks the profile as chosen, so EnsureProfile does not replace it with the one from the
  // settings.
  _profileSet = true;
  if (_profile.seed) _rng.Seed(*_profile.seed);
}

void SimulatedMediationSdk::EnsureProfile() {
  if (!_profileSet) {
    _profile = MediationProfile::FromSettings();
    _profileSet = true;
  }
  // Our own generator, so that ads never shift the game's draws: from the profile's seed, else from the
  // run's seed in a simulation, else from the clock.
  uint64_t seed = _profile.seed                 ? *_profile.seed
                  : engine::Engine::simulated() ? engine::Engine::config().seed
                                                : static_cast<uint64_t>(engine::Clock::WallMicros());
  _rng.Seed(seed ^ 0x6d65646961746eULL);
}

// Outcomes queue per ad kind and are used up in order, one per load decided; once the queue is
// empty, the profile decides again.
void SimulatedMediationSdk::ScriptLoad(AdKind kind, LoadOutcome outcome) {
  _scriptedLoads[static_cast<int>(kind)].push_back(outcome);
}

void SimulatedMediationSdk::ScriptShow(AdKind kind, ShowOutcome outcome) {
  _scriptedShows[static_cast<int>(kind)].push_back(outcome);
}

// Rates of 0 and 1 return without using a random number, so moving a rate to or from these ends
// shifts the draws that follow.
bool SimulatedMediationSdk::Draw(double probability) {
  if (probability <= 0) return false;
  if (probability >= 1) return true;
  return _rng.Value() < probability;
}

// With the default range of 0.5 to 3.0 s, a draw of 0.4 gives 0.5 + 2.5 * 0.4 = 1.5 s.
double SimulatedMediationSdk::LatencySeconds() {
  return _profile.loadLatencyMinSeconds +
         (_profile.loadLatencyMaxSeconds - _profile.loadLatencyMinSeconds) * static_cast<double>(_rng.Value());
}

// For the default interstitial mean of 0.012, a draw of 0.25 gives 0.012 * 0.75 = 0.009 dollars.
double SimulatedMediationSdk::ImpressionRevenue(AdKind kind) {
  const double mean = kind == AdKind::Interstitial ? _profile.interstitialRevenue
                      : kind == AdKind::Rewarded   ? _profile.rewardedRevenue
                                                   : _profile.bannerRevenue;
  // Prices vary by auction: half to one and a half times the mean.
  return mean * (0.5 + static_cast<double>(_rng.Value()));
}

// Uses the generator for the network first and the revenue second; swapping the two would change
// what a given seed produces. The placement stays empty until Show fills it in.
AdInfo SimulatedMediationSdk::ServedAd(AdKind kind, const std::string& adUnit) {
  AdInfo ad;
  ad.adUnitIdentifier = adUnit;
  ad.networkName = kNetworks[_rng.Range(0, static_cast<int>(std::size(kNetworks)))];
  ad.revenue = ImpressionRevenue(kind);
  return ad;
}

void SimulatedMediationSdk::SetSdkKey(const std::string& sdkKey) { _sdkKey = sdkKey; }

void SimulatedMediationSdk::SetUserId(const std::string& userId) { _userId = userId; }

void SimulatedMediationSdk::InitializeSdk(std::function<void()> onInitialized) {
  if (_initialized || _initializing) {
    // Once the network has started, a further call changes nothing and just has its callback
    // posted.
    if (_initialized && onInitialized) After(0, std::move(onInitialized));
    return;
  }
  if (!_sdkKey.empty() && !IsSdkKeyForm(_sdkKey)) {
    // As the real network does with a key it does not know: it never starts.
    engine::Log::Error("Simulated mediation: the SDK key is not of the network's form; the SDK does not start");
    return;
  }
  // Must come before LatencySeconds below, which needs both the profile's range and the seeded
  // generator.
  EnsureProfile();
  if (_sdkKey.empty()) engine::Log::Warning("Simulated mediation: no SDK key; serving test ads");
  _initializing = true;
  After(LatencySeconds(), [this, onInitialized = std::move(onInitialized)] {
    _initializing = false;
    _initialized = true;
    engine::Log::Info("Simulated mediation: SDK started");
    if (onInitialized) onInitialized();
  });
}

void SimulatedMediationSdk::AddInterstitialCallbacks(InterstitialCallbacks callbacks) {
  _interstitialCallbacks.push_back(std::move(callbacks));
}
void SimulatedMediationSdk::AddRewardedCallbacks(RewardedCallbacks callbacks) {
  _rewardedCallbacks.push_back(std::move(callbacks));
}
void SimulatedMediationSdk::AddBannerCallbacks(BannerCallbacks callbacks) {
  _bannerCallbacks.push_back(std::move(callbacks));
}

// Calls `member` of every registered set that has it; a set added meanwhile is heard from next time.
#define MEDIATION_RAISE(list, member, ...)             \
  for (size_t i = 0, n = (list).size(); i < n; ++i) {  \
    if (auto& f = (list)[i].member; f) f(__VA_ARGS__); \
  }

// Picks a load's result by the first rule that applies: not started, scripted, malformed ad unit,
// offline, then a draw against the fill rate. A script therefore overrides the ad unit and
// connection checks, but a load made before the start fails without using it up. A negative
// latencySeconds leaves the wait to the caller's own draw.
SimulatedMediationSdk::LoadOutcome SimulatedMediationSdk::NextLoadOutcome(AdKind kind, const std::string& adUnit,
                                                                          double fillRate) {
  LoadOutcome outcome;
  auto& scripted = _scriptedLoads[static_cast<int>(kind)];
  if (!_initialized) {
    outcome = {false, ErrorCode::Unspecified, 0};
  } else if (!scripted.empty()) {
    outcome = scripted.front();
    scripted.pop_front();
  } else if (!IsAdUnitForm(adUnit)) {
    outcome = {false, ErrorCode::InvalidAdUnitId, 0};
  } else if (!engine::Reachability::isInternetReachable()) {
    outcome = {false, ErrorCode::NoNetwork, 0.1};
  } else {
    outcome.fill = Draw(fillRate);
  }
  return outcome;
}

// Serves interstitials and rewarded videos alike, each kind with its own map of units. The result,
// the wait and the ad are settled at the time of the request; the posted action only applies them
// and reports.
void SimulatedMediationSdk::Load(AdKind kind, const std::string& adUnit) {
  ++_loadRequests[static_cast<int>(kind)];
  auto& units = kind == AdKind::Interstitial ? _interstitials : _rewardeds;
  Unit& unit = units[adUnit];
  if (unit.loading || unit.ready) return;  // the real SDK ignores a load while one is outstanding or ready
  unit.loading = true;
  const LoadOutcome outcome = NextLoadOutcome(
      kind, adUnit, kind == AdKind::Interstitial ? _profile.interstitialFillRate : _profile.rewardedFillRate);
  const double latency = outcome.latencySeconds >= 0 ? outcome.latencySeconds : LatencySeconds();
  // Drawn even when the load will fail, so a filled and an unfilled load use the same draws here.
  AdInfo ad = ServedAd(kind, adUnit);
  After(latency, [this, kind, adUnit, outcome, ad] {
    auto& all = kind == AdKind::Interstitial ? _interstitials : _rewardeds;
    Unit& u = all[adUnit];
    // Cleared before the callbacks run, so a listener that asks for a new load from onLoadFailed
    // is not ignored as a duplicate.
    u.loading = false;
    if (outcome.fill) {
      // Set before onLoaded is raised, so a listener that checks readiness there gets true.
      u.ready = true;
      u.ad = ad;
      if (kind == AdKind::Interstitial) {
        MEDIATION_RAISE(_interstitialCallbacks, onLoaded, adUnit, ad);
      } else {
        MEDIATION_RAISE(_rewardedCallbacks, onLoaded, adUnit, ad);
      }
      return;
    }
    ErrorInfo error{outcome.error, std::string(ToString(outcome.error))};
    if (outcome.error == ErrorCode::Unspecified && !_initialized) error.message = "the SDK has not started";
    if (kind == AdKind::Interstitial) {
      MEDIATION_RAISE(_interstitialCallbacks, onLoadFailed, adUnit, error);
    } else {
      MEDIATION_RAISE(_rewardedCallbacks, onLoadFailed, adUnit, error);
    }
  });
}

void SimulatedMediationSdk::LoadInterstitial(const std::string& adUnit) { Load(AdKind::Interstitial, adUnit); }
void SimulatedMediationSdk::LoadRewardedAd(const std::string& adUnit) { Load(AdKind::Rewarded, adUnit); }

bool SimulatedMediationSdk::IsInterstitialReady(const std::string& adUnit) {
  // find, unlike operator[], does not add an entry for a unit that was never loaded.
  auto it = _interstitials.find(adUnit);
  return it != _interstitials.end() && it->second.ready;
}

bool SimulatedMediationSdk::IsRewardedAdReady(const std::string& adUnit) {
  auto it = _rewardeds.find(adUnit);
  return it != _rewardeds.end() && it->second.ready;
}

void SimulatedMediationSdk::ShowInterstitial(const std::string& adUnit, const std::string& placement) {
  Show(AdKind::Interstitial, adUnit, placement);
}
void SimulatedMediationSdk::ShowRewardedAd(const std::string& adUnit, const std::string& placement) {
  Show(AdKind::Rewarded, adUnit, placement);
}

// The whole decision is posted, so readiness and a competing ad are judged when the action runs
// and not when the caller asks. A show ends either in onDisplayFailed, through `fail`, or in
// BeginFullscreen.
void SimulatedMediationSdk::Show(AdKind kind, const std::string& adUnit, const std::string& placement) {
  After(0, [this, kind, adUnit, placement] {
    auto& units = kind == AdKind::Interstitial ? _interstitials : _rewardeds;
    Unit& unit = units[adUnit];
    AdInfo ad = unit.ad;
    ad.adUnitIdentifier = adUnit;
    ad.placement = placement;
    auto fail = [&](ErrorCode code) {
      const ErrorInfo error{code, std::string(ToString(code))};
      if (kind == AdKind::Interstitial) {
        MEDIATION_RAISE(_interstitialCallbacks, onDisplayFailed, adUnit, error, ad);
      } else {
        MEDIATION_RAISE(_rewardedCallbacks, onDisplayFailed, adUnit, error, ad);
      }
    };
    if (!unit.ready) return fail(ErrorCode::FullscreenAdNotReady);
    // Tested before the ready flag is cleared, so an ad refused because another is on screen stays
    // loaded for a later show.
    if (_fullscreen) return fail(ErrorCode::FullscreenAdAlreadyShowing);
    ShowOutcome outcome = ShowOutcome::Complete;
    auto& scripted = _scriptedShows[static_cast<int>(kind)];
    // A scripted outcome replaces the draws altogether. A scripted EarlyClose therefore also
    // applies to a rewarded video in a window, where the drawn one is withheld.
    if (!scripted.empty()) {
      outcome = scripted.front();
      scripted.pop_front();
    } else if (Draw(_profile.displayFailureRate)) {
      outcome = ShowOutcome::DisplayFail;
    } else if (kind == AdKind::Rewarded && Draw(_profile.earlyCloseRate) && !personClosesAds()) {
      // Headless, the profile is the viewer; in a window the viewer is the player, with the skip button.
      // The draw is made in both, so that a seed draws the same in a window as headless.
      outcome = ShowOutcome::EarlyClose;
    }
    // The ad is spent from here on, even if its display fails. Clearing the flag before the
    // callbacks lets a listener start the next load at once.
    unit.ready = false;
    if (outcome == ShowOutcome::DisplayFail) return fail(ErrorCode::AdDisplayFailed);
    BeginFullscreen(kind, adUnit, ad, outcome);
  });
}

// Must be paired with ResumeGame and not nested: a second pause would save a time scale of 0 and
// the game would stay stopped. Show keeps to this by refusing an ad while _fullscreen is set.
void SimulatedMediationSdk::PauseGame() {
  _timeScaleBefore = engine::Time::timeScale();
  engine::Time::SetTimeScale(0);
  engine::AudioListener::SetMuted(true);
  // A full-screen ad hides the level, so the in-level surfaces behind it count no view.
  InGameAds::SetScreenCovered(kFullscreenCover, true);
}

void SimulatedMediationSdk::ResumeGame() {
  // Restores the saved scale and not 1, so a game that was slowed to 0.5 or already paused returns
  // to that state.
  engine::Time::SetTimeScale(_timeScaleBefore);
  engine::AudioListener::SetMuted(false);
  InGameAds::SetScreenCovered(kFullscreenCover, false);
}

void SimulatedMediationSdk::BeginFullscreen(AdKind kind, const std::string& adUnit, const AdInfo& ad,
                                            ShowOutcome outcome) {
  // Timers carry this number. If video 4 is skipped after 3 s and ad 5 is up when the 15 s timer
  // of video 4 fires, Reward(4) sees that the numbers differ and does nothing.
  const uint64_t serial = ++_fullscreenSerial;
  Fullscreen shown;
  shown.kind = kind;
  shown.adUnit = adUnit;
  shown.ad = ad;
  shown.startedSeconds = NowSeconds();
  shown.lengthSeconds = kind == AdKind::Interstitial ? _profile.interstitialSeconds : _profile.rewardedSeconds;
  _fullscreen = shown;
  _overlay->ShowFullscreen(kind == AdKind::Rewarded, ad.networkName);
  // Rounded up so that a fraction still counts as a second: 4.2 s starts the countdown at 5.
  _overlay->SetCountdown(static_cast<int>(std::ceil(shown.lengthSeconds)));
  PauseGame();
  engine::Log::InfoF("Simulated mediation: {} on screen for {} s ({})", KindName(kind), shown.lengthSeconds,
                     ad.networkName);
  ++_impressions[static_cast<int>(kind)];
  if (kind == AdKind::Interstitial) {
    MEDIATION_RAISE(_interstitialCallbacks, onDisplayed, adUnit, ad);
    MEDIATION_RAISE(_interstitialCallbacks, onRevenuePaid, adUnit, ad);
    // The outcome is not consulted on this branch, so a scripted EarlyClose leaves an interstitial
    // running its full length.
    After(shown.lengthSeconds, [this, serial] { MakeClosable(serial); });
  } else {
    MEDIATION_RAISE(_rewardedCallbacks, onDisplayed, adUnit, ad);
    MEDIATION_RAISE(_rewardedCallbacks, onRevenuePaid, adUnit, ad);
    if (outcome == ShowOutcome::EarlyClose) {
      // The viewer leaves between 20 and 80 percent of the way through: for a 15 s video, a draw
      // of 0.5 gives 15 * 0.5 = 7.5 s. No Reward timer is posted on this path, so the reward is
      // never granted.
      const double at = shown.lengthSeconds * (0.2 + 0.6 * static_cast<double>(_rng.Value()));
      After(at, [this, serial] { EndFullscreen(serial); });
    } else {
      After(shown.lengthSeconds, [this, serial] { Reward(serial); });
    }
  }
}

// Runs when an interstitial's time is up. With a person at the screen the ad then stays until
// CloseFullscreenAd; otherwise it ends here.
void SimulatedMediationSdk::MakeClosable(uint64_t serial) {
  if (!_fullscreen || serial != _fullscreenSerial) return;
  _fullscreen->closable = true;
  _overlay->ShowClose();
  if (!personClosesAds()) EndFullscreen(serial);
}

void SimulatedMediationSdk::Reward(uint64_t serial) {
  if (!_fullscreen || serial != _fullscreenSerial) return;
  _fullscreen->rewarded = true;
  _fullscreen->closable = true;
  _overlay->ShowRewardMoment();
  _overlay->ShowClose();
  // The type is qualified because inside this class plain Reward names the method.
  const mediation::Reward reward{"Reward", 1};
  const std::string adUnit = _fullscreen->adUnit;
  const AdInfo ad = _fullscreen->ad;
  MEDIATION_RAISE(_rewardedCallbacks, onReceivedReward, adUnit, reward, ad);
  // With nobody to tap the close button, the end is posted after a short wait; with a person, the
  // video stays up until closed.
  if (!personClosesAds()) After(kHeadlessEndCardSeconds, [this, serial] { EndFullscreen(serial); });
}

void SimulatedMediationSdk::EndFullscreen(uint64_t serial) {
  if (!_fullscreen || serial != _fullscreenSerial) return;
  const Fullscreen shown = std::move(*_fullscreen);
  // The state is moved out and cleared, and the game resumed, before onHidden is raised. Listeners
  // then find no ad on screen, and a time scale they set is not overwritten by ResumeGame.
  _fullscreen.reset();
  _overlay->HideFullscreen();
  ResumeGame();
  if (shown.kind == AdKind::Interstitial) {
    MEDIATION_RAISE(_interstitialCallbacks, onHidden, shown.adUnit, shown.ad);
  } else {
    MEDIATION_RAISE(_rewardedCallbacks, onHidden, shown.adUnit, shown.ad);
  }
}

void SimulatedMediationSdk::CloseFullscreenAd() {
  if (!_fullscreen) return;
  // A closable ad closes; a rewarded video before its reward is skipped and earns nothing.
  if (_fullscreen->closable || _fullscreen->kind == AdKind::Rewarded) {
    const uint64_t serial = _fullscreenSerial;
    After(0, [this, serial] { EndFullscreen(serial); });
  }
}

void SimulatedMediationSdk::CreateBanner(const std::string& adUnit, BannerPosition position) {
  // Creating the same unit again has no effect, not even on its position.
  if (_banners.count(adUnit)) return;
  Banner& banner = _banners[adUnit];
  banner.position = position;
  LoadBanner(adUnit);
}

void SimulatedMediationSdk::LoadBanner(const std::string& adUnit) {
  Banner& banner = _banners[adUnit];
  if (banner.loading || banner.loaded) return;
  banner.loading = true;
  ++_loadRequests[static_cast<int>(AdKind::Banner)];
  EnsureProfile();
  const LoadOutcome outcome = NextLoadOutcome(AdKind::Banner, adUnit, _profile.bannerFillRate);
  const double latency = outcome.latencySeconds >= 0 ? outcome.latencySeconds : LatencySeconds();
  const AdInfo ad = ServedAd(AdKind::Banner, adUnit);
  After(latency, [this, adUnit, outcome, ad] {
    Banner& b = _banners[adUnit];
    b.loading = false;
    if (!outcome.fill) {
      const ErrorInfo error{outcome.error, std::string(ToString(outcome.error))};
      MEDIATION_RAISE(_bannerCallbacks, onLoadFailed, adUnit, error);
      return;
    }
    b.loaded = true;
    b.ad = ad;
    MEDIATION_RAISE(_bannerCallbacks, onLoaded, adUnit, ad);
    // Needs `loaded` to be set already, because the strips are worked out from the banners' flags.
    // A banner that was hidden while loading gets no strip and no impression.
    UpdateBannerStrips();
    if (b.visible) BannerImpression(adUnit, ++b.refreshSerial);
  });
}

// Counts one impression and posts the next with the same serial, forming a chain that runs while
// the banner stays visible. Hiding and showing a banner raises its serial by two, so a refresh
// left over from the earlier chain stops at the check and does not run beside the new one.
void SimulatedMediationSdk::BannerImpression(const std::string& adUnit, uint64_t refreshSerial) {
  Banner& banner = _banners[adUnit];
  if (!banner.loaded || !banner.visible || banner.refreshSerial != refreshSerial) return;
  ++_impressions[static_cast<int>(AdKind::Banner)];
  banner.ad = ServedAd(AdKind::Banner, adUnit);
  const AdInfo ad = banner.ad;
  MEDIATION_RAISE(_bannerCallbacks, onRevenuePaid, adUnit, ad);
  // A visible banner shows a new ad every refresh, each one an impression.
  After(_profile.bannerRefreshSeconds, [this, adUnit, refreshSerial] { BannerImpression(adUnit, refreshSerial); });
}

void SimulatedMediationSdk::ShowBanner(const std::string& adUnit) {
  auto it = _banners.find(adUnit);
  if (it == _banners.end()) {
    engine::Log::Warning("Simulated mediation: ShowBanner for a banner that was never created");
    return;
  }
  Banner& banner = it->second;
  // Returning here keeps a repeated show from counting an extra impression. A visible banner that
  // is neither loaded nor loading passes through, which is how a failed load gets retried.
  if (banner.visible && (banner.loaded || banner.loading)) return;
  banner.visible = true;
  // A banner whose load failed loads again when it is shown.
  if (!banner.loaded) {
    // `visible` is already set, so the load's completion puts up the strip and starts the
    // impressions.
    LoadBanner(adUnit);
    return;
  }
  UpdateBannerStrips();
  BannerImpression(adUnit, ++banner.refreshSerial);
}

void SimulatedMediationSdk::HideBanner(const std::string& adUnit) {
  auto it = _banners.find(adUnit);
  if (it == _banners.end() || !it->second.visible) return;
  it->second.visible = false;
  // Outdates the refresh that is still pending, which would otherwise carry on if the banner were
  // shown again before it fired.
  ++it->second.refreshSerial;
  UpdateBannerStrips();
}

bool SimulatedMediationSdk::IsBannerVisible(const std::string& adUnit) const {
  auto it = _banners.find(adUnit);
  return it != _banners.end() && it->second.loaded && it->second.visible;
}

// The height follows from the screen width and the banner's aspect ratio. Several visible banners
// at one edge count as a single strip and are not added up.
float SimulatedMediationSdk::VisibleBannerHeight(BannerPosition position) const {
  for (const auto& [unit, banner] : _banners)
    if (banner.position == position && banner.loaded && banner.visible)
      return static_cast<float>(engine::Screen::width()) / kBannerAspect;
  return 0;
}

// Works out both edges afresh from the banners' state, so callers need not say which banner
// changed. A height of 0 hides the strip.
void SimulatedMediationSdk::UpdateBannerStrips() {
  for (BannerPosition position : {BannerPosition::BottomCenter, BannerPosition::TopCenter}) {
    const float height = VisibleBannerHeight(position);
    _overlay->SetBanner(position, height > 0, height);
  }
}

#undef MEDIATION_RAISE

}  // namespace mediation
