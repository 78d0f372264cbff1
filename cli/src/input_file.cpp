/*
 * Opens a path for reading only when it is a regular file, and describes other file types in
 * words. OpenReadableRegularFile opens without blocking and checks the type with fstat on the open
 * descriptor, so the type checked is the type of the file read. It then clears O_NONBLOCK.
 * ReadableRegularFile reuses it only to take the file's device and inode, then closes it.
 */
#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_kind.h"

namespace cli {

namespace detail {

const char* KindOf(mode_t mode)
{
    switch (mode & S_IFMT)
    {
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a FIFO";
    case S_IFSOCK:
        return "a socket";
    case S_IFCHR:
    case S_IFBLK:
        return "a device";
    default:
        return "not a regular file";
    }
}

} // namespace detail

int OpenReadableRegularFile(const std::string& path, std::string& error)
{
    // O_NONBLOCK keeps an open of a FIFO with no writer from waiting; O_NOCTTY keeps a terminal
    // from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        error = std::strerror(errno);
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0)
        error = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        error = std::string("it is ") + detail::KindOf(info.st_mode) + ", not a regular file";
    // Read from as any file from here on.
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = std::strerror(errno);
    else
        return fd;
    ::close(fd);
    return -1;
}

std::optional<FileIdentity> ReadableRegularFile(const std::string& path, std::string& error)
{
    const int fd = OpenReadableRegularFile(path, error);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    const bool known = ::fstat(fd, &info) == 0;
    // Taken before close, which may change errno.
    const int why = errno;
    ::close(fd);
    if (!known)
    {
        error = std::strerror(why);
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino, {}};
}

} // namespace cli
