#pragma once
// Running out of memory on purpose: while armed, every operator new of the
// arming thread throws std::bad_alloc (the nothrow form gives null). The
// binary that links failing_allocations.cpp replaces the global operator
// new and delete with these.

#include <cstddef>

namespace utilities_testing {

class FailingAllocations
{
public:
    FailingAllocations() = default;
    ~FailingAllocations() { disarm(); }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    void arm();
    void disarm();
    // The allocations refused since this object was made.
    std::size_t refused() const;

private:
    std::size_t m_refusedBefore = Refused();
    static std::size_t Refused();
};

} // namespace utilities_testing
