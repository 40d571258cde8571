#pragma once
#include <cstdint>
#include <string>

// The kind of ad and the step of its life that an ad analytics record names. Their names are
// written into event parameters ("inter_request", "videorewarded_loadsuccess"), so they are spelled
// exactly as the records need them.
enum class AdType : int32_t { videorewarded = 0, inter = 1, banner = 2, native = 3 };

enum class AdRequestType : int32_t {
  request = 0,
  load = 1,
  loadsuccess = 2,
  loadfail = 3,
  show = 4,
  canreachreward = 5,
  impression = 6,
  clickad = 7,
};

// The enumerator's name; a value outside the enumeration gives its number.
std::string ToString(AdType adType);
std::string ToString(AdRequestType adRequestType);
