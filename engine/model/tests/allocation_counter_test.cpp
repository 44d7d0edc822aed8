#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "allocation_counter.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// GCC takes the malloc inside the replaced operator new for a mismatch once
// both are inlined into one caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace orvelune {

long allocationCount() { return gAllocations.load(std::memory_order_relaxed); }

}  // namespace orvelune

namespace orvelune {
namespace {

// Guards the tests that expect no allocation against a counter that counts
// nothing.
TEST(AllocationCounter, SeesAllocations) {
  const long before = allocationCount();
  auto p = std::make_unique<int>(7);
  EXPECT_NE(p.get(), nullptr);
  EXPECT_GT(allocationCount() - before, 0);
}

}  // namespace
}  // namespace orvelune
