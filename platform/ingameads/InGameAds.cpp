/*
 * Answers placements that ask for an ad and keeps the run's impression counts, all in one shared
 * state that the registered reset replaces whole. A request passes the setting, the internet check
 * and the campaign load before a creative is picked by turn. Placements measure themselves with
 * VisibleShare, check isScreenCovered, time their own views and report back through
 * CountImpression, so no view timing happens here.
 */
#include "platform/ingameads/InGameAds.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/device/Reachability.h"
#include "engine/render/Camera.h"
#include "engine/settings/Settings.h"
#include "platform/ingameads/InGameAdCampaign.h"
#include "platform/ingameads/InGameAdPlacement.h"

namespace {

struct State {
  std::shared_ptr<InGameAdCampaign> campaign;
  // Remembers a failed load, so that later requests neither load again nor repeat the error until
  // the reset clears it.
  bool campaignMissing = false;
  // Per format, the creative to serve next; per placement id, its impressions.
  std::vector<std::pair<std::string, size_t>> turns;
  std::vector<std::pair<std::string, int>> impressions;
  int total = 0;
  std::vector<std::string> covers;  // the sources covering the screen now
};

State& S() {
  // Built on the first call, so code that runs during static initialisation can already use it.
  static State state;
  return state;
}

engine::StateRegistrar reset(engine::StateScope::Run, "InGameAds", [] { S() = State{}; });

struct DeclareSettings {
  DeclareSettings() { engine::Settings::Declare(InGameAds::kEnabledSetting, engine::Settings::Kind::Boolean); }
} declareSettings;

// Finds the value kept for a key, appending a zero one when the key is new. The reference points
// into the vector, so a later call that appends can leave it dangling: use it before asking for
// another key.
template <class V>
V& Entry(std::vector<std::pair<std::string, V>>& list, const std::string& key) {
  for (auto& [k, v] : list)
    if (k == key) return v;
  return list.emplace_back(key, V{}).second;
}

struct P2 {
  float x, y;
};

// Sums signed trapezoids under the sides; the sign depends on the direction round the polygon, so
// it is dropped. Corners (0,0), (2,0), (2,1), (0,1) sum to 4 and give an area of 2.
float Area(const P2* p, int n) {
  float a = 0;
  for (int i = 0, j = n - 1; i < n; j = i++) a += (p[j].x - p[i].x) * (p[j].y + p[i].y);
  return std::fabs(a) * 0.5f;
}

// Keeps the part of polygon `in` (n points) on the side of one screen edge where inside(p) holds;
// `cross` gives the point where a side meets the edge. At most twice the points come out.
template <class Inside, class Cross>
int ClipEdge(const P2* in, int n, P2* out, Inside inside, Cross cross) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const P2 a = in[i], b = in[(i + 1) % n];
    const bool ia = inside(a), ib = inside(b);
    // The kept point goes out before the crossing on the side that leaves it, which keeps the
    // output in order round the edge, as the next pass and Area need. Crossings are computed just
    // for sides with ends on different sides of the edge, so the divisions in `cross` have a
    // nonzero divisor.
    if (ia) out[m++] = a;
    if (ia != ib) out[m++] = cross(a, b);
  }
  return m;
}

}  // namespace

const InGameAdCampaign* InGameAds::Campaign() {
  State& s = S();
  if (!s.campaign && !s.campaignMissing) {
    s.campaign = engine::Resources::Load<InGameAdCampaign>(kCampaign);
    if (!s.campaign) {
      s.campaignMissing = true;
      engine::Log::Error(
          fmt::format("InGameAds: no campaign at resources/{}.json (an InGameAdCampaign); "
                      "surfaces stay unfilled",
                      kCampaign));
    }
  }
  return s.campaign.get();
}

std::shared_ptr<engine::Texture> InGameAds::Serve(const InGameAdPlacement& placement) {
  if (!engine::Settings::Get(kEnabledSetting, true)) {
    engine::Log::InfoF("InGameAds: no fill for {}: turned off ({})", placement.placementId(), kEnabledSetting);
    return nullptr;
  }
  if (!engine::Reachability::isInternetReachable()) {
    engine::Log::InfoF("InGameAds: no fill for {}: no internet", placement.placementId());
    return nullptr;
  }
  const InGameAdCampaign* campaign = Campaign();
  if (!campaign) return nullptr;
  std::vector<const InGameAdCreative*> fitting;
  for (const InGameAdCreative& c : campaign->creatives)
    if (c.format == placement.format() && c.texture) fitting.push_back(&c);
  if (fitting.empty()) {
    engine::Log::InfoF("InGameAds: no fill for {}: no creative of format {}", placement.placementId(),
                       placement.format());
    return nullptr;
  }
  // The turn belongs to the format, not the placement, so surfaces of one format share it. With
  // two fitting creatives, turns 0, 1, 2 pick the first, the second, then the first again. Refused
  // requests return earlier and use up no turn.
  size_t& turn = Entry(S().turns, placement.format());
  const InGameAdCreative* chosen = fitting[turn % fitting.size()];
  ++turn;
  engine::Log::InfoF("InGameAds: {} filled with {}", placement.placementId(), chosen->texture->path());
  return chosen->texture;
}

void InGameAds::SetScreenCovered(std::string_view source, bool covered) {
  std::vector<std::string>& covers = S().covers;
  // Covers are a set, not a count: a source that covers twice is listed once, and one uncover
  // removes it. Uncovering a source that is not listed does nothing.
  auto it = std::find(covers.begin(), covers.end(), source);
  if (covered && it == covers.end()) covers.emplace_back(source);
  if (!covered && it != covers.end()) covers.erase(it);
}

bool InGameAds::isScreenCovered() { return !S().covers.empty(); }

void InGameAds::CountImpression(const InGameAdPlacement& placement) {
  State& s = S();
  ++s.total;
  const int mine = ++Entry(s.impressions, placement.placementId());
  engine::Log::InfoF("InGameAds: impression {} of {} ({}), {} in all", mine, placement.placementId(),
                     placement.creative() ? placement.creative()->path() : std::string("none"), s.total);
}

int InGameAds::impressionCount() { return S().total; }

int InGameAds::ImpressionsOf(const std::string& placementId) {
  for (const auto& [id, n] : S().impressions)
    if (id == placementId) return n;
  return 0;
}

float InGameAds::VisibleShare(const engine::Camera& camera, const std::array<engine::Vector3, 4>& corners) {
  P2 a[16], b[16];
  // `whole` must be taken before clipping, because the second pass overwrites `a`. A convex
  // surface gains at most one point per screen edge, so its 4 corners become at most 8 and fit the
  // buffers.
  for (int i = 0; i < 4; ++i) {
    const engine::Vector3 p = camera.WorldToScreenPoint(corners[static_cast<size_t>(i)]);
    if (p.z <= camera.nearClipPlane) return 0;
    a[i] = {p.x, p.y};
  }
  const float whole = Area(a, 4);
  // A surface seen edge-on projects to no area; leaving here avoids dividing by zero below.
  if (whole <= 0) return 0;
  const float w = static_cast<float>(camera.pixelWidth()), h = static_cast<float>(camera.pixelHeight());
  auto atX = [](float x) { return [x](P2 p, P2 q) { return P2{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; }; };
  auto atY = [](float y) { return [y](P2 p, P2 q) { return P2{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; }; };
  // The passes cut at left, right, bottom and top in turn, swapping buffers so that the last
  // result lands in `a`.
  int n = ClipEdge(
      a, 4, b, [](P2 p) { return p.x >= 0; }, atX(0));
  n = ClipEdge(
      b, n, a, [w](P2 p) { return p.x <= w; }, atX(w));
  n = ClipEdge(
      a, n, b, [](P2 p) { return p.y >= 0; }, atY(0));
  n = ClipEdge(
      b, n, a, [h](P2 p) { return p.y <= h; }, atY(h));
  // Fewer than three points enclose nothing. A surface spanning x from -50 to 150, with its full
  // height on screen, keeps 150 of 200 pixels and gives 0.75. The cap absorbs rounding above 1.
  return n < 3 ? 0.0f : std::min(1.0f, Area(a, n) / whole);
}
