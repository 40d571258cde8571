#pragma once
#include <array>
#include <cstdint>
#include <random>

namespace engine {

// A seedable generator for code that seeds its own.
class Rng {
 public:
  explicit Rng(uint64_t seed = 0x5eed) : _engine(seed) {}
  void Seed(uint64_t seed) { _engine.seed(seed); }
  // Uniform in [minInclusive, maxExclusive); answers min when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(_engine);
  }
  // Uniform in [min, max].
  float Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(_engine);
  }
  float Value() { return Range(0.0f, 1.0f); }
  uint64_t NextU64() { return _engine(); }
  // 16 random bytes in the layout of a version-4 GUID.
  std::array<uint8_t, 16> Guid();

 private:
  std::mt19937_64 _engine;
};

// The engine's shared source of uniform draws. `--seed N` seeds it, which makes a headless run
// reproducible.
class Random {
 public:
  static void InitState(uint64_t seed) { Source().Seed(seed); }
  static int Range(int minInclusive, int maxExclusive) { return Source().Range(minInclusive, maxExclusive); }
  static float Range(float min, float max) { return Source().Range(min, max); }
  static float Value() { return Source().Value(); }
  static std::array<uint8_t, 16> Guid() { return Source().Guid(); }
  // A seed for generators that code seeds "from the clock": drawn from the shared source, so seeded runs
  // stay reproducible.
  static uint64_t ClockSeed() { return Source().NextU64(); }
  static Rng& Source();
};

}  // namespace engine
