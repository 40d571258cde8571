#pragma once
#include <nlohmann/json.hpp>

#include <string>

// The data files drumlin-server is started with, read and checked once at start: a file that is
// missing, too large, not JSON or of the wrong shape stops the server with the file and the JSON
// pointer of what is wrong.
namespace server {

constexpr size_t kMaximumDataFileBytes = 16 * 1024 * 1024;

// {"default": AUDIENCE, "players": {"42": AUDIENCE, ...}}, each AUDIENCE an object (normally
// {"interstitials": [...]}) answered as it is written. Both members optional.
nlohmann::json LoadRules(const std::string& file);
// {"key": "value", ...}: strings only.
nlohmann::json LoadRemoteConfig(const std::string& file);
// {"default": DATA, "installs": {"AFID": DATA, ...}}, each DATA an object of conversion data.
nlohmann::json LoadAttribution(const std::string& file);

// Throws std::runtime_error "FILE: what".
nlohmann::json ReadJsonFile(const std::string& file);

}  // namespace server
