#pragma once
#include <cstdint>

namespace tools {

// xorshift32: tiny, and identical on every platform for a given seed, so the tools' output is too.
class XorShift32 {
 public:
  explicit XorShift32(uint32_t seed) : _state(seed != 0 ? seed : 0x9E3779B9u) {}

  uint32_t Next() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return _state;
  }
  // Uniform in [lo, hi); lo when the range is empty.
  int Range(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo)); }
  // Uniform in [0, 1), 24 bits.
  double Value() { return (Next() >> 8) / 16777216.0; }
  // Uniform in [-1, 1), the full 32 bits: white noise.
  double Signed() { return static_cast<double>(Next()) / 2147483648.0 - 1.0; }

 private:
  uint32_t _state;
};

}  // namespace tools
