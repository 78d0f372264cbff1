/*
 * Copies a regular file's content into an open descriptor with sendfile, and returns false with
 * errno set by the step that failed.
 */
#include "cli/copy_file.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cli {

bool CopyFileInto(const std::string& from, int fd)
{
    // Only a regular file: a FIFO would keep the copy waiting.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info;
    bool copied = ::fstat(in, &info) == 0 && S_ISREG(info.st_mode);
    if (!copied)
        errno = EINVAL;
    // With a null offset, sendfile advances in's own offset and returns 0 at end of file; each
    // call moves at most 1 MiB, and EINTR retries.
    for (ssize_t n; copied && (n = ::sendfile(fd, in, nullptr, 1 << 20)) != 0;)
        copied = n > 0 || errno == EINTR;
    // Saved so that close cannot overwrite the copy's errno before the caller reads it.
    const int error = errno;
    ::close(in);
    errno = error;
    return copied;
}

} // namespace cli
