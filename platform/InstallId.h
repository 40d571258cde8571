#pragma once
// Ids that a service keeps for one install: random (from the system's entropy, so they neither
// follow the game's seeded draws nor shift them), made once and kept in a small file of their own in
// the data folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// `bytes` random bytes as lower-case hex.
std::string RandomHex(size_t bytes);

// The id kept in `file`: read when it holds one (lower-case hex, `bytes` long); otherwise a new one
// is made and written (a file holding something else is set aside first). A file that cannot be
// written leaves the new id for this run only, with a warning.
std::string KeptInstallId(const std::filesystem::path& file, size_t bytes, std::string_view service);

}  // namespace platform
