/*
 * Registers the campaign asset and its creatives with the content system under the names content
 * uses, and adds a check that reports a creative whose format is not a width by height.
 */
#include "platform/ingameads/InGameAdCampaign.h"

#include <cctype>

#include "engine/content/Registry.h"

namespace {

// "WxH": two whole numbers from 1 to 99.
bool IsFormat(const std::string& f) {
  const size_t x = f.find('x');
  // Each side gets one or two characters: "12x5" has x at 2 and one character after it. A second
  // 'x' fails the digit test below.
  if (x == std::string::npos || x == 0 || x > 2 || f.size() - x - 1 == 0 || f.size() - x - 1 > 2) return false;
  for (size_t i = 0; i < f.size(); ++i)
    if (i != x && !std::isdigit(static_cast<unsigned char>(f[i]))) return false;
  return f[0] != '0' && f[x + 1] != '0';
}

engine::Registrar reg([] {
  engine::RegisterRecord<InGameAdCreative>("InGameAdCreative")
      .Field("format", &InGameAdCreative::format)
      .Required("texture", &InGameAdCreative::texture);
  engine::RegisterAsset<InGameAdCampaign>("InGameAdCampaign")
      .Field("name", &InGameAdCampaign::name)
      .Field("creatives", &InGameAdCampaign::creatives);
  engine::RegisterValueCheck<InGameAdCreative>([](const InGameAdCreative& c, engine::ReadContext& ctx) {
    if (IsFormat(c.format)) return;
    ctx.Push("format");
    ctx.Fail("a surface format as width x height, e.g. \"2x1\" (found \"" + c.format + "\")");
  });
});

}  // namespace
