#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/render/Texture.h"

// One picture the in-game ad network can put on a surface, and the surface shape it was made for:
// width to height as "WxH" ("4x1", "2x1", "1x1").
struct InGameAdCreative {
  std::string format;
  std::shared_ptr<engine::Texture> texture;
};

// What the in-game ad network has to serve: the creatives of a campaign. The stand-in network serves
// the one campaign in content/resources/Ads/HouseCampaign.json, the game's own house ads.
class InGameAdCampaign : public engine::Asset {
 public:
  std::string name;
  std::vector<InGameAdCreative> creatives;
};
