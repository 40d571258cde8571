/*
 * Turns the two ad enumerations into the text that analytics records carry; the switches have no
 * default, so compilers that check enum switches can point out an enumerator without a text.
 */
#include "game/services/AdType.h"

std::string ToString(AdType adType) {
  switch (adType) {
    case AdType::videorewarded: return "videorewarded";
    case AdType::inter: return "inter";
    case AdType::banner: return "banner";
    case AdType::native: return "native";
  }
  // Reached by a number no enumerator has: a cast from 9 gives "9".
  return std::to_string(static_cast<int32_t>(adType));
}

std::string ToString(AdRequestType adRequestType) {
  switch (adRequestType) {
    case AdRequestType::request: return "request";
    case AdRequestType::load: return "load";
    case AdRequestType::loadsuccess: return "loadsuccess";
    case AdRequestType::loadfail: return "loadfail";
    case AdRequestType::show: return "show";
    case AdRequestType::canreachreward: return "canreachreward";
    case AdRequestType::impression: return "impression";
    case AdRequestType::clickad: return "clickad";
  }
  return std::to_string(static_cast<int32_t>(adRequestType));
}
