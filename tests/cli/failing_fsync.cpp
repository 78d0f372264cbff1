#include "failing_fsync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> g_error{0};

} // namespace

// Defined in the program, so the library's calls land here first.
extern "C" int fsync(int fd)
{
    if (const int error = g_error.load())
    {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace cli_testing {

FailingFsync::FailingFsync(int error) { g_error = error; }

FailingFsync::~FailingFsync() { g_error = 0; }

} // namespace cli_testing
