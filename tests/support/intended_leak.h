#pragma once
// Marks allocations that a test makes on purpose and never frees (for
// instance the objects a second load leaves behind, which the host's
// delegates still point at), so the leak checker of the sanitizer build
// does not count them.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

class IntendedLeakScope
{
public:
#if defined(__SANITIZE_ADDRESS__)
    IntendedLeakScope() { __lsan_disable(); }
    ~IntendedLeakScope() { __lsan_enable(); }
#else
    IntendedLeakScope() {}
    ~IntendedLeakScope() {}
#endif
    IntendedLeakScope(const IntendedLeakScope&) = delete;
    IntendedLeakScope& operator=(const IntendedLeakScope&) = delete;
};

} // namespace testing_support
