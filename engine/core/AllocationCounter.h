#pragma once
#include <cstdint>

namespace engine {

// Heap allocations (calls of operator new) made by this process so far, on any thread. Every
// program links the engine's replacement of the global operator new, which counts with one relaxed
// atomic add and allocates with malloc; benchmarks and the developer overlay read the count. Builds
// with the address sanitizer keep the sanitizer's own operator new and count nothing.
class AllocationCounter {
 public:
  static uint64_t total();
  // Whether this build counts (false under the address sanitizer).
  static bool counting();
};

}  // namespace engine
