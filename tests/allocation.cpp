// The test program's operator new, which a test can make fail once.
#include <cstdlib>
#include <new>

#include "fakes.h"

namespace dualreflex::testing {
namespace {
thread_local bool failNext = false;
thread_local std::size_t allocated = 0;
}  // namespace

void failNextAllocation() { failNext = true; }

std::size_t bytesAllocated() { return allocated; }

}  // namespace dualreflex::testing

void* operator new(std::size_t size) {
  if (dualreflex::testing::failNext) {
    dualreflex::testing::failNext = false;
    throw std::bad_alloc();
  }
  dualreflex::testing::allocated += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (std::stable_sort's buffer uses them), so that every
// block freed here was taken here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
