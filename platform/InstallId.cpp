/*
 * Makes a random hex id and keeps it in a file, so that later calls with the same file and length
 * get the same id back. The kept text must have the exact form to be used: a malformed or
 * oversized file is set aside and replaced, while one that cannot be read stays untouched and the
 * new id is not saved.
 */
#include "platform/InstallId.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

#include "engine/core/Log.h"
#include "platform/ServiceFiles.h"

namespace platform {

std::string RandomHex(size_t bytes) {
  std::random_device entropy;
  std::string out;
  out.reserve(bytes * 2);
  // Two digits for each byte, zero-padded: 10 becomes "0a", so the length is exactly bytes * 2,
  // which KeptInstallId checks.
  for (size_t i = 0; i < bytes; ++i) out += fmt::format("{:02x}", entropy() & 0xFFu);
  return out;
}

std::string KeptInstallId(const std::filesystem::path& file, size_t bytes, std::string_view service) {
  std::string text;
  std::string error;
  switch (ReadServiceFile(file, 4096, text, error)) {
    case ReadOutcome::Read: {
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      const bool hex = text.size() == bytes * 2 && std::all_of(text.begin(), text.end(), [](char c) {
                         return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                       });
      if (hex) return text;
      SetAside(file, service, "not an id of this install");
      break;
    }
    case ReadOutcome::Bad: SetAside(file, service, error); break;
    case ReadOutcome::Unreadable:
      engine::Log::WarningF("{}: cannot read {} ({}); a new id for this run only", service, file.string(), error);
      return RandomHex(bytes);
    case ReadOutcome::Absent: break;
  }
  const std::string id = RandomHex(bytes);
  if (!ServiceFileWriter::WriteWhole(file, id + "\n", error))
    engine::Log::WarningF("{}: the install id is kept for this run only: {}", service, error);
  return id;
}

}  // namespace platform
