#include "engine/render/gl/RenderQuality.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/settings/Settings.h"

namespace engine {
namespace {

constexpr const char* kMsaaKey = "render_msaa";
constexpr const char* kShadowKey = "render_shadow_size";

bool ContainsWord(std::string_view text, std::string_view word) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  return std::search(text.begin(), text.end(), word.begin(), word.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

// The integer setting `key`, if it is set and `accepted` takes it; else `fallback`, with a warning for a
// value that is set but not accepted.
template <typename Accepted>
int Setting(const char* key, int fallback, Accepted accepted, const char* expected) {
  if (!Settings::Has(key) || Settings::Get(key, std::string()) == "auto") return fallback;
  constexpr int64_t kUnset = INT64_MIN;
  const int64_t v = Settings::Get<int64_t>(key, kUnset);
  if (v != kUnset && accepted(v)) return static_cast<int>(v);
  if (v != kUnset)  // a value of the wrong kind has had its warning from Settings already
    Log::WarningF("Setting {} ({}) is {}; expected {}; using {}", key, Settings::SourceOf(key), v, expected, fallback);
  return fallback;
}

}  // namespace

bool RenderQuality::IsSoftwareRenderer(std::string_view renderer) {
  return ContainsWord(renderer, "llvmpipe") || ContainsWord(renderer, "softpipe") || ContainsWord(renderer, "swrast");
}

RenderQuality RenderQuality::Choose(std::string_view renderer) {
  RenderQuality q;
  q.software = IsSoftwareRenderer(renderer);
  if (q.software) {
    // Measured on llvmpipe at 720 x 1280: 4x multisampling costs about a fifth of the frame and a
    // 2048 map's shadow pass most of the rest of the shadows' share.
    q.msaaSamples = 1;
    q.shadowSize = 1024;
  }
  const int msaa = Setting(
      kMsaaKey, q.msaaSamples == 1 ? 0 : q.msaaSamples,
      [](int64_t v) { return v == 0 || v == 1 || v == 2 || v == 4 || v == 8; }, "0, 1, 2, 4 or 8");
  q.msaaSamples = std::max(1, msaa);
  q.shadowSize = Setting(
      kShadowKey, q.shadowSize, [](int64_t v) { return v == 0 || (v >= 256 && v <= 4096 && (v & (v - 1)) == 0); },
      "0 or a power of two from 256 to 4096");
  return q;
}

std::string RenderQuality::Describe() const {
  const std::string msaa = msaaSamples > 1 ? fmt::format("{}x multisampling", msaaSamples) : "no multisampling";
  const std::string shadows = shadowSize > 0 ? fmt::format("{} shadow map", shadowSize) : "no shadows";
  return msaa + ", " + shadows;
}

}  // namespace engine
