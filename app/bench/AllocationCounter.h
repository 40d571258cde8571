#pragma once
#include <atomic>
#include <cstdint>

namespace bench {
// Heap allocations made by this process so far (the benchmark binary replaces operator new).
uint64_t Allocations();
}  // namespace bench
