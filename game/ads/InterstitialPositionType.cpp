/*
 * Ties the positions to their names in two directions: the registry receives name and value pairs,
 * and ToString() turns a value back into its name.
 */
#include "game/ads/InterstitialPositionType.h"

#include "engine/content/Registry.h"

namespace {

engine::Registrar reg([] {
  using P = InterstitialPositionType;
  // This list and the switch in ToString() are kept by hand, so a new position has to be added to
  // both, with the same spelling.
  engine::RegisterEnum<P>("InterstitialPositionType", {{"None", P::None},
                                                       {"Ingame", P::Ingame},
                                                       {"PauseAds", P::PauseAds},
                                                       {"Open_Shop", P::Open_Shop},
                                                       {"Close_Shop", P::Close_Shop},
                                                       {"Close_Suggest", P::Close_Suggest},
                                                       {"Close_Rate", P::Close_Rate},
                                                       {"Level_Complete", P::Level_Complete},
                                                       {"Open_Setting", P::Open_Setting},
                                                       {"Close_Setting", P::Close_Setting}});
});

}  // namespace

// The switch has no default case, which lets a compiler point out an enumerator that was left out.
std::string ToString(InterstitialPositionType position) {
  switch (position) {
    case InterstitialPositionType::None: return "None";
    case InterstitialPositionType::Ingame: return "Ingame";
    case InterstitialPositionType::PauseAds: return "PauseAds";
    case InterstitialPositionType::Open_Shop: return "Open_Shop";
    case InterstitialPositionType::Close_Shop: return "Close_Shop";
    case InterstitialPositionType::Close_Suggest: return "Close_Suggest";
    case InterstitialPositionType::Close_Rate: return "Close_Rate";
    case InterstitialPositionType::Level_Complete: return "Level_Complete";
    case InterstitialPositionType::Open_Setting: return "Open_Setting";
    case InterstitialPositionType::Close_Setting: return "Close_Setting";
  }
  // Reached by a number without an enumerator. The enumeration skips 1, for example, so a position
  // cast from 1 gives "1".
  return std::to_string(static_cast<int32_t>(position));
}
