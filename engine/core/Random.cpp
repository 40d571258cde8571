/*
 * Builds GUIDs from two 64-bit draws and holds the shared generator, which a run reset returns to
 * its start seed.
 */
#include "engine/core/Random.h"

#include "engine/core/ProcessState.h"

namespace engine {

std::array<uint8_t, 16> Rng::Guid() {
  std::array<uint8_t, 16> g{};
  uint64_t a = _engine(), b = _engine();
  for (int i = 0; i < 8; ++i) {
    g[static_cast<size_t>(i)] = static_cast<uint8_t>(a >> (i * 8));
    g[static_cast<size_t>(i + 8)] = static_cast<uint8_t>(b >> (i * 8));
  }
  // Sets the version and variant bits: 0xAB in byte 6 becomes 0x4B.
  g[6] = static_cast<uint8_t>((g[6] & 0x0F) | 0x40);
  g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80);
  return g;
}

namespace {
constexpr uint64_t kStartSeed = 0x5eed;
}  // namespace

Rng& Random::Source() {
  static Rng source(kStartSeed);
  return source;
}

namespace {
// Discards a seed given to InitState earlier, so seed after the reset.
StateRegistrar reset(StateScope::Run, "Random", [] { Random::Source() = Rng(kStartSeed); });
}  // namespace

}  // namespace engine
