/*
 * Moves a descriptor numbered 0 to 2 above standard error and keeps the copy's errno across the
 * close of the original.
 */
#include "descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace cli::detail {

int AboveStandardStreams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return copy;
}

} // namespace cli::detail
