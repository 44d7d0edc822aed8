/*
 * Replaces the global operator new and delete with malloc and free, and counts allocations in one
 * atomic that tests read before and after the code they measure.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be mistaken for running out of memory.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ov_host::testing_support {

long allocation_count() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace ov_host::testing_support
