/*
 * Draws a tab in four blocks: player, session counters, remote configuration and recent analytics
 * events. The first three ask the static services again on each draw and keep no copy. Events come
 * the other way: a store listener, registered in the constructor, turns each record into a line of
 * text and puts it at the front of a bounded list. That callback may run on another thread, so the
 * list is touched only under _mutex; _filter is used by the drawing code alone and has no lock.
 */
#include "game/debug/ServicesSection.h"

#include <fmt/format.h>
#include <imgui.h>

#include <map>
#include <variant>

#include "engine/overlay/DebugOverlay.h"
#include "game/services/BrindlePlayerPrefs.h"
#include "game/services/GameServices.h"
#include "game/services/RemoteConfigManager.h"
#include "game/services/SDKLogsPrefs.h"
#include "platform/analytics/AnalyticsStore.h"
#include "platform/firebase/RemoteConfig.h"

namespace {

constexpr size_t kShownValue = 60;

// A timestamp longer than 11 characters loses its first 11, so one of 20 keeps its last 9. A
// shorter one is shown whole, since substr(11) throws when the start lies past the end.
std::string Describe(const platform::AnalyticsRecord& r) {
  std::string text = fmt::format("{} {} {}", r.timeUtc.size() > 11 ? r.timeUtc.substr(11) : r.timeUtc,
                                 platform::ServiceName(r.service), r.name);
  if (r.kind == platform::AnalyticsRecord::Kind::UserProperty) {
    text += fmt::format(" = {}", r.value ? *r.value : "(cleared)");
    return text;
  }
  for (const platform::AnalyticsParameter& p : r.parameters) {
    std::visit([&](const auto& v) { text += fmt::format(" {}={}", p.name, v); }, p.value);
    // The length is checked after each parameter is added, so a long value can overshoot first;
    // the cut then leaves 160 characters and the dots, 163 in all. A record without parameters is
    // not cut.
    if (text.size() > 160) {
      text.resize(160);
      text += "...";
      break;
    }
  }
  return text;
}

const char* SourceName(platform::firebase::ValueSource source) {
  switch (source) {
    case platform::firebase::ValueSource::Remote: return "activated";
    case platform::firebase::ValueSource::Default: return "default";
    case platform::firebase::ValueSource::Static: return "none";
  }
  return "?";
}

void Row(const std::string& key, const std::string& value, const char* source) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(key.c_str());
  ImGui::TableNextColumn();
  // A value of 61 characters shows its first 60 and three dots; one of exactly 60 is shown whole.
  // The precision of %.*s must be an int, hence the cast.
  if (value.size() > kShownValue)
    ImGui::Text("%.*s...", static_cast<int>(kShownValue), value.c_str());
  else
    ImGui::TextUnformatted(value.c_str());
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(source);
}

}  // namespace

ServicesSection::ServicesSection() {
  // The callback captures `this`, so the destructor has to remove it. The text is built here, not
  // at draw time, so no record needs to be kept. With 30 lines held, the next push drops the
  // oldest from the back.
  _listener = platform::AnalyticsStore::AddListener([this](const platform::AnalyticsRecord& record) {
    std::lock_guard lock(_mutex);
    _events.push_front(Describe(record));
    if (_events.size() > kEventsKept) _events.pop_back();
  });
}

ServicesSection::~ServicesSection() {
  if (_listener >= 0) platform::AnalyticsStore::RemoveListener(_listener);
}

std::vector<std::string> ServicesSection::Events() {
  // The copy is made under the lock, so the caller can walk it without one. The mutex is not
  // recursive: this must not be called while _mutex is held.
  std::lock_guard lock(_mutex);
  return {_events.begin(), _events.end()};
}

void ServicesSection::Draw() {
  DrawPlayer();
  DrawSessions();
  DrawRemoteConfig();
  DrawEvents();
}

void ServicesSection::DrawPlayer() {
  const GameServices& services = GameServices::Instance();
  const int id = BrindlePlayerPrefs::PlayerId();
  // Zero counts as a registered id; only a negative one means there is no player yet.
  if (id >= 0)
    ImGui::Text("Player %d \"%s\": registered", id, BrindlePlayerPrefs::PlayerName().c_str());
  else
    ImGui::Text("Player: not registered%s", services.IsInitializing() ? " (registering now)" : "");
  ImGui::Text("Game services: %s%s", services.IsInitialized() ? "started" : "not started",
              services.isReportingPlayer ? ", reporting the player" : "");
  // The login token is a secret: only whether there is one.
  const std::string device = BrindlePlayerPrefs::DeviceId();
  ImGui::Text("Device id %s; login token %s", device.empty() ? "(none)" : device.c_str(),
              BrindlePlayerPrefs::LoginToken().empty() ? "none" : "held");
}

void ServicesSection::DrawSessions() {
  ImGui::Text("Session %d, engaged day %d (%d s today), day %d since install%s", SDKLogsPrefs::SessionID(),
              SDKLogsPrefs::EngageDay(), SDKLogsPrefs::EngageTimeToday(), SDKLogsPrefs::DayFromInstall(),
              SDKLogsPrefs::firstOpen() ? ", first open" : "");
  ImGui::Text("Source \"%s\", campaign \"%s\"", SDKLogsPrefs::Source().c_str(),
              BrindlePlayerPrefs::CampaignSource().c_str());
}

void ServicesSection::DrawRemoteConfig() {
  ImGui::Separator();
  const bool ready = RemoteConfigManager::isFirebaseInitialized();
  ImGui::Text("Remote config: %s%s", ready ? "Firebase ready" : "Firebase not ready (reads give the in-code defaults)",
              RemoteConfigManager::firebaseFectchComplete() ? ", fetched" : "");
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##rcfilter", "filter keys", _filter, sizeof _filter);
  if (!ImGui::BeginTable(
          "remoteconfig", 3,
          ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingStretchProp,
          ImVec2(0, 180)))
    return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthStretch, 2);
  ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch, 3);
  ImGui::TableSetupColumn("From", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableHeadersRow();
  const auto& params = RemoteConfigManager::RemoteConfigParams();
  const auto& inCode = RemoteConfigManager::InCodeDefaults();
  // An empty filter lets every key through; otherwise the match is a case-sensitive substring, so
  // "ad" keeps "load_time" but not "Ad_time".
  auto shown = [&](const std::string& key) { return !_filter[0] || key.find(_filter) != std::string::npos; };
  if (ready) {
    for (const auto& [key, value] : platform::firebase::RemoteConfig::All()) {
      if (!shown(key)) continue;
      // A default the game's code does not hold came from the caller's extra defaults.
      const bool callers = value.source == platform::firebase::ValueSource::Default && !inCode.count(key) && params &&
                           params->count(key);
      Row(key, value.text, callers ? "caller's default" : SourceName(value.source));
    }
  } else {
    for (const auto& [key, value] : inCode)
      if (shown(key)) Row(key, platform::firebase::DefaultText(value), "in-code default");
  }
  ImGui::EndTable();
}

void ServicesSection::DrawEvents() {
  ImGui::Separator();
  // Held until the whole list is drawn, since a push from the listener would invalidate the loop's
  // iterators.
  std::lock_guard lock(_mutex);
  ImGui::Text("Last analytics events (newest first, %zu kept):", kEventsKept);
  if (_events.empty()) ImGui::TextDisabled("none since the overlay came up");
  for (const std::string& e : _events) ImGui::TextWrapped("%s", e.c_str());
}
