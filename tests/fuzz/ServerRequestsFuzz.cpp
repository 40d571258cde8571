// Everything drumlin-server checks in a client's request body and query: what passes is within the
// bounds the storage relies on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "app/server/Requests.h"

// The same bytes go to each parser in turn, as a registration body, a rename, a score write and a
// query value, so one corpus serves them all. Accepted values are compared with the limits and an
// excess aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using namespace server;
  auto reg = ParseRegistration(text, "com.example.game");
  if (auto* p = std::get_if<NewPlayer>(&reg)) {
    if (p->dIdentifier.empty() || p->dIdentifier.size() > kMaximumTextBytes) std::abort();
    if (p->name && p->name->size() > kMaximumNameBytes) std::abort();
    if (p->dCpuCount < 0 || p->dMemory < 0) std::abort();
  } else if (std::get<BadRequest>(reg).status < 400 || std::get<BadRequest>(reg).status > 499) {
    // A refused registration has to carry a client error, 400 to 499; a 500 would blame the server
    // for what the client sent.
    std::abort();
  }
  auto rename = ParseRename(text);
  if (auto* r = std::get_if<Rename>(&rename))
    if (r->playerId < 1 || r->name.empty() || r->name.size() > kMaximumNameBytes) std::abort();
  auto score = ParseScoreWrite(text);
  if (auto* s = std::get_if<ScoreWrite>(&score))
    if (s->metadata && (s->metadata->size() > kMaximumMetadataBytes || s->metadata->front() != '{')) std::abort();
  // Both bounds are inclusive: 5 may come back, 6 aborts the run.
  auto n = ParseQueryInteger("q", text, -5, 5);
  if (auto* v = std::get_if<int64_t>(&n))
    if (*v < -5 || *v > 5) std::abort();
  (void)IsPackageIdentifier(text);
  (void)IsBoardId(text);
  return 0;
}
