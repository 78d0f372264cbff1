#pragma once
// fsync as this test binary sees it: the system's, until a test makes it
// fail, as a disk that cannot write its data back would.

namespace cli_testing {

// While it lives, every fsync fails with the given errno.
class FailingFsync
{
public:
    explicit FailingFsync(int error);
    ~FailingFsync();
    FailingFsync(const FailingFsync&) = delete;
    FailingFsync& operator=(const FailingFsync&) = delete;
};

} // namespace cli_testing
