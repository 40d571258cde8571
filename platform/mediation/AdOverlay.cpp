/*
 * Builds the simulated ads out of UI objects: one full-screen overlay and a banner strip for the
 * top and the bottom. Each tree is built when first shown and then switched on and off, so showing
 * an ad has to reset what the last one left. ShowFullscreen starts an ad, AdOverlayClock feeds
 * SetCountdown from the network's record of it, and ShowRewardMoment and ShowClose move it on
 * until HideFullscreen. The buttons do not touch the overlay themselves; they ask
 * SimulatedMediationSdk to close the ad.
 */
#include "platform/mediation/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "platform/mediation/SimulatedMediationSdk.h"

namespace mediation {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

constexpr Color kBackdrop{0.05f, 0.06f, 0.12f, 1};
constexpr Color kSky{0.42f, 0.74f, 0.96f, 1};
constexpr Color kGrass{0.36f, 0.72f, 0.32f, 1};
constexpr Color kBadge{0.98f, 0.80f, 0.18f, 1};
constexpr Color kButton{0.12f, 0.12f, 0.16f, 0.9f};
constexpr Color kWhite = Color::White();
constexpr Color kInk{0.10f, 0.10f, 0.16f, 1};

// The house-ad poster, once it exists among the resources; until then the ad is drawn from plain pieces.
bool HasSprite(const std::string& path) {
  // With the error_code overload a missing or unreadable path answers false instead of throwing,
  // and the caller falls back to plain pieces.
  std::error_code ec;
  return std::filesystem::is_regular_file(engine::Resources::ResourcesDir() / (path + ".png"), ec);
}

// Adds the RectTransform and sets its layout. Callers use it two ways: equal anchors pin the
// object to one point and `size` is its full size, while spread anchors with a zero `size` make it
// fill the area between them.
engine::RectTransform* Place(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size,
                             Vector2 pivot = {0.5f, 0.5f}) {
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  rt->pivot = pivot;
  return rt;
}

GameObject* Child(GameObject* parent, const char* name) { return GameObject::Create(name, parent->transform()); }

engine::Image* Fill(GameObject* go, Color color, std::string sprite = {}) {
  auto* image = go->AddComponent<engine::Image>();
  image->color = color;
  image->sprite = std::move(sprite);
  return image;
}

engine::Text* Label(GameObject* go, std::string text, int size, Color color) {
  auto* label = go->AddComponent<engine::Text>();
  label->text = std::move(text);
  label->fontSize = size;
  label->color = color;
  return label;
}

// A button that closes the ad through the network, as the viewer's press would.
GameObject* CloseButton(GameObject* parent, const char* name, const char* text, Vector2 anchor, Vector2 position,
                        Vector2 size) {
  GameObject* button = Child(parent, name);
  Place(button, anchor, anchor, position, size);
  Fill(button, kButton);
  // The press goes to the network, which holds the state of the ad on show; hiding the overlay
  // here would leave that state behind.
  button->AddComponent<engine::Button>()->onClick.AddListener(
      [] { SimulatedMediationSdk::Instance().CloseFullscreenAd(); });
  GameObject* label = Child(button, "Label");
  Place(label, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Label(label, text, 30, kWhite);
  return button;
}

// The poster drawn from plain pieces: a sky, grass, three balloons and the game's name.
void PlainPoster(GameObject* poster, bool rewarded) {
  Fill(poster, kSky);
  GameObject* grass = Child(poster, "Grass");
  Place(grass, {0, 0}, {1, 0.25f}, {0, 0}, {0, 0});
  Fill(grass, kGrass);
  const Color balloons[] = {{0.93f, 0.26f, 0.30f, 1}, {0.99f, 0.75f, 0.20f, 1}, {0.35f, 0.45f, 0.95f, 1}};
  // Anchors fall at 0.25, 0.5 and 0.75 of the width, and i % 2 raises the middle balloon by 60.
  for (int i = 0; i < 3; ++i) {
    GameObject* balloon = Child(poster, "Balloon");
    Place(balloon, {0.25f + 0.25f * static_cast<float>(i), 0.5f}, {0.25f + 0.25f * static_cast<float>(i), 0.5f},
          {0, static_cast<float>(i % 2) * 60.0f}, {96, 120});
    Fill(balloon, balloons[i]);
    GameObject* string = Child(balloon, "String");
    // The string is 140 long and centred 70 below the balloon's bottom edge, so its top end just
    // meets the balloon.
    Place(string, {0.5f, 0}, {0.5f, 0}, {0, -70}, {4, 140});
    Fill(string, kInk);
  }
  GameObject* name = Child(poster, "Name");
  Place(name, {0, 0.78f}, {1, 0.9f}, {0, 0}, {0, 0});
  Label(name, "DRUMLIN", 72, kInk);
  GameObject* line = Child(poster, "Line");
  Place(line, {0, 0.7f}, {1, 0.78f}, {0, 0}, {0, 0});
  Label(line, rewarded ? "Watch, then try a new gun!" : "Pop every balloon!", 34, kInk);
}

// Keeps the countdown in step with the clock while the overlay is up; the overlay is switched off
// between ads, so this costs nothing then.
class AdOverlayClock : public engine::Behaviour {
 public:
  void Update() override {
    auto& sdk = SimulatedMediationSdk::Instance();
    const auto& shown = sdk.fullscreen();
    AdOverlay* overlay = sdk.overlay();
    // Once the ad is closable ShowClose has cleared the countdown, and writing on would put a
    // number back. The root comparison keeps a clock from driving an overlay other than its own.
    if (!shown || shown->closable || !overlay || overlay->root() != gameObject()) return;
    const double now = static_cast<double>(engine::Clock::UnbiasedMicros()) / 1e6;
    // `startedSeconds` has to come from this same clock for the difference to mean anything.
    // Rounding up keeps "1" on show until the time is really over: 1.2 seconds into a 5 second ad,
    // 3.8 are left and 4 shows. Past the end the clamp gives 0.
    const double left = shown->lengthSeconds - (now - shown->startedSeconds);
    overlay->SetCountdown(static_cast<int>(std::ceil(std::max(0.0, left))));
  }
};

}  // namespace

// Creates the pieces for both kinds of ad at once and keeps references to the ones that change. It
// sets no starting visibility: the caller, ShowFullscreen, must do that straight after.
void AdOverlay::BuildFullscreen() {
  GameObject* root = GameObject::Create("MediationAdOverlay");
  root->AddComponent<engine::Canvas>()->sortingOrder = kFullscreenOrder;
  Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  root->AddComponent<AdOverlayClock>();
  _root = root;

  GameObject* backdrop = Child(root, "Backdrop");
  Place(backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // The backdrop spans the whole canvas and takes touches, so they do not fall through to what
  // lies beneath the ad.
  Fill(backdrop, kBackdrop)->raycastTarget = true;

  // One poster per kind of ad: the house-ad art when it exists among the resources, else plain pieces.
  for (int kind = 0; kind < 2; ++kind) {
    // Index 0 is the interstitial and 1 the rewarded poster; ShowFullscreen relies on this order.
    const bool rewarded = kind == 1;
    GameObject* poster = Child(root, rewarded ? "RewardedPoster" : "InterstitialPoster");
    Place(poster, {0.06f, 0.14f}, {0.94f, 0.86f}, {0, 0}, {0, 0});
    const std::string art = rewarded ? "Textures/Ads/Rewarded" : "Textures/Ads/Interstitial";
    if (HasSprite(art))
      Fill(poster, kWhite, art);
    else
      PlainPoster(poster, rewarded);
    _posters[kind] = poster;
  }

  GameObject* badge = Child(root, "AdBadge");
  Place(badge, {0, 1}, {0, 1}, {70, -60}, {80, 44});
  Fill(badge, kBadge);
  GameObject* badgeText = Child(badge, "Label");
  Place(badgeText, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Label(badgeText, "Ad", 28, kInk);

  GameObject* countdown = Child(root, "Countdown");
  Place(countdown, {1, 1}, {1, 1}, {-70, -60}, {90, 60});
  _countdown = Label(countdown, "", 40, kWhite);

  // The X takes the same corner as the countdown, which is why ShowClose empties the countdown
  // before showing it.
  _close = CloseButton(root, "CloseButton", "X", {1, 1}, {-70, -60}, {90, 90});
  // Skip makes the same close request as the X; what the viewer gets for it is not decided here.
  _skip = CloseButton(root, "SkipButton", "Skip video (no reward)", {0.5f, 0}, {0, 60}, {420, 70});

  GameObject* reward = Child(root, "RewardMoment");
  Place(reward, {0.1f, 0.5f}, {0.9f, 0.5f}, {0, 0}, {0, 140});
  Fill(reward, {0.10f, 0.55f, 0.25f, 0.95f});
  GameObject* rewardText = Child(reward, "Label");
  Place(rewardText, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Label(rewardText, "Reward earned!", 52, kWhite);
  _reward = reward;

  GameObject* network = Child(root, "Network");
  Place(network, {0, 0.08f}, {1, 0.13f}, {0, 0}, {0, 0});
  _network = Label(network, "", 26, {0.8f, 0.8f, 0.85f, 1});
  GameObject* title = Child(root, "Title");
  Place(title, {0, 0.87f}, {1, 0.93f}, {0, 0}, {0, 0});
  _title = Label(title, "", 30, kWhite);
}

// Puts the overlay into the starting state of a new ad, whatever state the last one ended in: the
// matching poster, no X, no reward message, and Skip for a rewarded ad.
void AdOverlay::ShowFullscreen(bool rewarded, const std::string& networkName) {
  if (!_root) BuildFullscreen();
  _posters[0]->SetActive(!rewarded);
  _posters[1]->SetActive(rewarded);
  _title->text = rewarded ? "Rewarded video" : "Advertisement";
  _network->text = "Ad served by " + networkName;
  _close->SetActive(false);
  _skip->SetActive(rewarded);
  _reward->SetActive(false);
  // -1 matches no number the clock sends, so the first SetCountdown gets past its equality test.
  // If the last ad was closed at 3 and this one starts at 3, the old value would leave the
  // countdown blank.
  _shownCountdown = -1;
  _countdownText.clear();
  _countdown->text.clear();
  // Switched on last, so the overlay appears with its pieces already set.
  _root->SetActive(true);
}

// The clock calls this from its per-frame Update, so the text is rewritten just when the whole
// second changes. Zero shows as no text.
void AdOverlay::SetCountdown(int secondsLeft) {
  if (!_root || secondsLeft == _shownCountdown) return;
  _shownCountdown = secondsLeft;
  _countdownText = secondsLeft > 0 ? std::to_string(secondsLeft) : std::string();
  _countdown->text = _countdownText;
}

// Skip goes away because its "no reward" label no longer holds once the reward is earned. The X is
// left alone; ShowClose brings it up.
void AdOverlay::ShowRewardMoment() {
  if (!_root) return;
  _reward->SetActive(true);
  _skip->SetActive(false);
}

// Ends the countdown and swaps Skip for the X. The reward message is not touched, so it stays up
// beside the X if it was showing.
void AdOverlay::ShowClose() {
  if (!_root) return;
  SetCountdown(0);
  _close->SetActive(true);
  _skip->SetActive(false);
}

void AdOverlay::HideFullscreen() {
  if (_root) _root->SetActive(false);
}

// Builds the canvas for one edge, with Strip as its first child, which SetBanner looks up by
// index: anything added to the root must come after it.
GameObject* AdOverlay::BuildBanner(BannerPosition position) {
  const bool top = position == BannerPosition::TopCenter;
  GameObject* root = GameObject::Create(top ? "MediationBannerTop" : "MediationBannerBottom");
  root->AddComponent<engine::Canvas>()->sortingOrder = kBannerOrder;
  Place(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  GameObject* strip = Child(root, "Strip");
  // Anchors and pivot sit on the same screen edge, so the strip grows inward from it. Its height
  // stays 0 until SetBanner sets one.
  Place(strip, {0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f}, {0, 0}, {0, 0}, {0.5f, top ? 1.0f : 0.0f});
  // The strip is an ad: it takes the touches that land on it.
  if (HasSprite("Textures/Ads/Banner")) {
    Fill(strip, kWhite, "Textures/Ads/Banner")->raycastTarget = true;
  } else {
    Fill(strip, {0.99f, 0.95f, 0.85f, 1})->raycastTarget = true;
    GameObject* badge = Child(strip, "AdBadge");
    Place(badge, {0, 0.5f}, {0, 0.5f}, {40, 0}, {56, 34});
    Fill(badge, kBadge);
    GameObject* badgeText = Child(badge, "Label");
    Place(badgeText, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Label(badgeText, "Ad", 22, kInk);
    GameObject* line = Child(strip, "Line");
    Place(line, {0.1f, 0}, {1, 1}, {0, 0}, {0, 0});
    Label(line, "DRUMLIN  -  pop balloons, win guns!", 30, kInk);
  }
  return root;
}

// Slot 0 holds the bottom banner and 1 the top one, and the two are independent. Hiding a banner
// that was not built yet does nothing and does not build it. The height is applied on each show,
// so a banner that is already up can be resized by calling this again.
void AdOverlay::SetBanner(BannerPosition position, bool visible, float height) {
  engine::Ref<GameObject>& banner = _banners[position == BannerPosition::TopCenter ? 1 : 0];
  if (!visible) {
    if (banner) banner->SetActive(false);
    return;
  }
  if (!banner) banner = BuildBanner(position);
  auto* strip = banner->transform()->GetChild(0)->gameObject()->GetComponent<engine::RectTransform>();
  strip->sizeDelta = {0, height};
  banner->SetActive(true);
}

bool AdOverlay::isFullscreenShown() const { return _root && _root->activeSelf(); }
// The pieces keep their own active flags while the root is off, so the root has to be tested too;
// otherwise a hidden overlay would still report the X of its last ad.
bool AdOverlay::isCloseShown() const { return isFullscreenShown() && _close->activeSelf(); }
bool AdOverlay::isRewardShown() const { return isFullscreenShown() && _reward->activeSelf(); }
bool AdOverlay::isSkipShown() const { return isFullscreenShown() && _skip->activeSelf(); }
bool AdOverlay::isBannerShown(BannerPosition position) const {
  const engine::Ref<GameObject>& banner = _banners[position == BannerPosition::TopCenter ? 1 : 0];
  return banner && banner->activeSelf();
}
const std::string& AdOverlay::countdownText() const { return _countdownText; }

// Gives the screen point in the middle of the X when it is up, else of Skip. A rectangle at x 100
// and 90 wide gives 145. With no full-screen ad up it returns a default Vector2, so check
// isFullscreenShown first.
engine::Vector2 AdOverlay::CloseButtonCentre() const {
  if (!isFullscreenShown()) return {};
  GameObject* button = _close->activeSelf() ? _close.Get() : _skip.Get();
  const engine::Rect r = engine::RectTransformUtility::ScreenRect(button->GetComponent<engine::RectTransform>());
  return {r.x + r.width / 2, r.y + r.height / 2};
}

}  // namespace mediation
