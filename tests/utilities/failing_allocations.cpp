#include "utilities/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Per thread, so that no other thread of the process is hit.
thread_local bool tFailing = false;
std::atomic<std::size_t> gRefused{0};

void* Allocate(std::size_t size) noexcept
{
    if (tFailing)
    {
        ++gRefused;
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

namespace utilities_testing {

void FailingAllocations::arm() { tFailing = true; }
void FailingAllocations::disarm() { tFailing = false; }
std::size_t FailingAllocations::refused() const { return Refused() - m_refusedBefore; }
std::size_t FailingAllocations::Refused() { return gRefused.load(); }

} // namespace utilities_testing

// The array, sized and aligned forms that are not replaced here pair with
// each other, or come back to these.
void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
