#pragma once
#include <cstdint>

// Where the interstitial rules and the network order come from: the maker's server (the audience
// rule store) or the remote-configuration document "ads_config".
enum class GettingConfigMethod : int32_t { SERVER_BRINDLE = 0, REMOTE_CONFIG = 1 };

// How the first network is picked among those configured; carried in "ads_config", not used.
enum class AdsNetworkIndexType : int32_t { WATER_FALL = 0, RANDOM = 1 };
