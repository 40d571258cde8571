#pragma once
#include <cstdint>

#include "engine/core/AllocationCounter.h"

namespace bench {
// Heap allocations made by this process so far (the engine replaces operator new and counts).
inline uint64_t Allocations() { return engine::AllocationCounter::total(); }
}  // namespace bench
