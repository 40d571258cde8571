/*
 * Builds the ads tab as text on each call and keeps nothing between calls. Draw looks up the
 * controller, prints the summary lines, then hands over to DrawNetworks and DrawVerdicts. Those
 * two look the controller up again and use it without a test, so they may run only after Draw has
 * found one. The controller's loadConfigMode picks the wording in both Draw and DrawVerdicts, and
 * decides whether the verdict table has a second column of verdicts.
 */
#include "game/debug/AdsSection.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "engine/overlay/DebugOverlay.h"
#include "game/ads/AdsController.h"
#include "game/ads/AudienceAdsManager.h"
#include "game/ads/BaseAds.h"
#include "game/ads/InterstitialPositionType.h"

namespace {

// The table's rows, in this order. A position not listed here gets no row, so a new enum value
// must be added by hand.
constexpr InterstitialPositionType kPositions[] = {
    InterstitialPositionType::Ingame,         InterstitialPositionType::PauseAds,
    InterstitialPositionType::Open_Shop,      InterstitialPositionType::Close_Shop,
    InterstitialPositionType::Close_Suggest,  InterstitialPositionType::Close_Rate,
    InterstitialPositionType::Level_Complete, InterstitialPositionType::Open_Setting,
    InterstitialPositionType::Close_Setting};

const char* Waiting(bool b) { return b ? "waiting" : "none"; }

// Sums up one adapter in a line. Loaded is tested before loading, so an adapter with both flags
// set reads "loaded"; a banner that was requested but has not loaded reads "made".
std::string Describe(const BaseAds& a) {
  const char* inter = a.isInterstitialLoaded ? "loaded" : a.isInterstitialLoading ? "loading" : "none";
  const char* rewarded = a.isRewardedVideoLoaded ? "loaded" : a.isRewardedvideoLoading ? "loading" : "none";
  const char* banner = a.isBannerLoaded ? "loaded" : a.loadBannerCalled ? "made" : "none";
  // GetSource is the adapter's own name; it changes nothing.
  return fmt::format("{}{}: SDK {}{}; interstitial {}{}{}; rewarded {}{}{}; banner {}{}",
                     const_cast<BaseAds&>(a).GetSource(), a.isUniqueBaseAds ? " (the only one)" : "",
                     a.sdkInitialized ? "started" : "not started", a.validated ? ", valid" : "", inter,
                     a.isShowInterstitial ? ", showing" : "", a.isInterstitialInitialized ? "" : " (not set up)",
                     rewarded, a.isShowRewardedVideo ? ", showing" : "", a.gotRewarded ? ", reward granted" : "",
                     banner, a.isShownBanner ? ", asked to show" : "");
}

// Fills one cell of the current row. It moves to the next column itself, so the caller must have
// started the row and must not advance first.
void VerdictCells(const InterstitialVerdict& v) {
  ImGui::TableNextColumn();
  if (v.allowed) {
    ImGui::TextColored(ImVec4(0.5f, 1, 0.5f, 1), "may show");
    return;
  }
  // A rule without a countdown is shown by name alone. The wait is rounded to whole seconds: 12.6
  // prints as "13 s more", and 0.4 as "0 s more".
  if (v.secondsLeft > 0)
    ImGui::TextWrapped("%s: %.0f s more", v.rule, v.secondsLeft);
  else
    ImGui::TextWrapped("%s", v.rule);
}

}  // namespace

void AdsSection::Draw() {
  AdsController* ads = AdsController::Instances.Get();
  if (!ads) {
    ImGui::TextUnformatted("No ads controller in the scene.");
    return;
  }
  const bool remote = ads->loadConfigMode == GettingConfigMethod::REMOTE_CONFIG;
  ImGui::TextWrapped("Rules: %s; networks %s.",
                     remote ? "remote config (\"ads_config\")" : "the server's audience rules",
                     ads->hasCallsdkInitialized ? "started" : "not started yet");
  ImGui::TextWrapped("Banner %s%s. Pending callbacks: interstitial %s, rewarded %s.",
                     ads->IsShowBanner() ? "showing" : "not showing", ads->hasBannerTop ? " (and a top one)" : "",
                     Waiting(ads->hasPendingInterstitial()), Waiting(ads->hasPendingRewarded()));
  const AdsController::RunStats& run = AdsController::runStats();
  ImGui::TextWrapped("This run: %d of %d interstitials shown, %d of %d rewarded videos earned.", run.interstitialsShown,
                     run.interstitialsRequested, run.rewardedEarned, run.rewardedRequested);
  DrawNetworks();
  DrawVerdicts();
}

void AdsSection::DrawNetworks() {
  const AdsController* ads = AdsController::Instances.Get();
  ImGui::Separator();
  ImGui::Text("Networks in use, in waterfall order (%zu):", ads->networks().size());
  // An empty entry is skipped but keeps its number, so a gap in the numbering (1, then 3) shows
  // where it sits; the total above counts it too.
  for (size_t i = 0; i < ads->networks().size(); ++i) {
    const BaseAds* adapter = ads->networks()[i];
    if (!adapter) continue;
    ImGui::TextWrapped("%zu. %s", i + 1, Describe(*adapter).c_str());
  }
  // What remains are the scene's adapters that the waterfall does not hold, matched by pointer.
  for (const engine::Ref<BaseAds>& ref : ads->baseAds()) {
    BaseAds* adapter = ref.Get();
    if (!adapter || std::find(ads->networks().begin(), ads->networks().end(), adapter) != ads->networks().end())
      continue;
    ImGui::TextDisabled("-  %s: in the scene, not in use", adapter->GetSource().c_str());
  }
}

void AdsSection::DrawVerdicts() {
  const AdsController* ads = AdsController::Instances.Get();
  ImGui::Separator();
  const bool remote = ads->loadConfigMode == GettingConfigMethod::REMOTE_CONFIG;
  ImGui::TextWrapped("May an interstitial show now? %s",
                     remote ? "The remote-config rules decide; the server's would say:" : "The server's rules decide:");
  // This count must match the columns set up below and the cells written per row: position and
  // verdict, plus the server's verdict in remote mode.
  const int columns = remote ? 3 : 2;
  // ImGui returns false when the table is not visible; EndTable must then not be called, hence the
  // early return.
  if (!ImGui::BeginTable("verdicts", columns,
                         ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp))
    return;
  ImGui::TableSetupColumn("Position", ImGuiTableColumnFlags_WidthStretch, 1.0f);
  ImGui::TableSetupColumn(remote ? "remote config" : "now", ImGuiTableColumnFlags_WidthStretch, 1.4f);
  if (remote) ImGui::TableSetupColumn("server rules", ImGuiTableColumnFlags_WidthStretch, 1.4f);
  ImGui::TableHeadersRow();
  const AudienceAdsManager& serverRules = AudienceAdsManager::Instance();
  for (InterstitialPositionType position : kPositions) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(ToString(position).c_str());
    VerdictCells(ads->CheckInterstitial(position));
    if (remote) VerdictCells(serverRules.PreviewShowInterstitial(position));
  }
  ImGui::EndTable();
}
