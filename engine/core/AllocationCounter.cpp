#include "engine/core/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// GCC defines __SANITIZE_ADDRESS__ under -fsanitize=address: the sanitizer's operator new then stays,
// with its checks of mismatched new and delete.
#if defined(__SANITIZE_ADDRESS__)
#define DRUMLIN_COUNT_ALLOCATIONS 0
#else
#define DRUMLIN_COUNT_ALLOCATIONS 1
#endif

namespace {
// Not reset between runs: a monotonic count, read as differences.
std::atomic<uint64_t> gAllocations{0};
}  // namespace

namespace engine {
uint64_t AllocationCounter::total() { return gAllocations.load(std::memory_order_relaxed); }
bool AllocationCounter::counting() { return DRUMLIN_COUNT_ALLOCATIONS != 0; }
}  // namespace engine

#if DRUMLIN_COUNT_ALLOCATIONS
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
