/*
 * Maps Win32 wide-path file calls onto POSIX calls. Every path first goes through strict UTF-8
 * conversion, and a null or unconvertible path fails the call before any system call is made.
 * _wfopen_s turns a Microsoft-style mode into open flags and a matching stdio mode, opens the
 * descriptor itself and then wraps it with fdopen.
 */
#include "platform/wide_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/utf8.h"

namespace platform {

std::optional<std::string> FileSystemPath(LPCWSTR path) {
    if (path == nullptr) return std::nullopt;
    return toUtf8(path);
}

// On a failed conversion bytes_ stays empty, which deleteFile and removeDirectory then treat as
// failure.
PreparedPath::PreparedPath(LPCWSTR path) {
    if (auto bytes = FileSystemPath(path)) bytes_ = std::move(*bytes);
}

bool PreparedPath::deleteFile() const noexcept {
    return !bytes_.empty() && unlink(bytes_.c_str()) == 0;
}

bool PreparedPath::removeDirectory() const noexcept {
    return !bytes_.empty() && rmdir(bytes_.c_str()) == 0;
}

std::optional<std::u16string> MakePrivateFolder(LPCWSTR parent, LPCWSTR prefix) {
    constexpr char kUnique[] = "XXXXXX";
    const auto parentBytes = FileSystemPath(parent);
    const auto prefixBytes = FileSystemPath(prefix);
    if (!parentBytes || !prefixBytes) return std::nullopt;
    // For example, parent "/tmp" and prefix "cap" give "/tmp/capXXXXXX". mkdtemp replaces the six
    // X characters and creates the directory with mode 0700.
    std::string pattern = *parentBytes + "/" + *prefixBytes + kUnique;
    if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    // mkdtemp fills in ASCII letters and digits only.
    const std::string unique = pattern.substr(pattern.size() - (sizeof kUnique - 1));
    // The result is rebuilt from the caller's own wide strings plus the six filled characters, so
    // no conversion back from UTF-8 is needed.
    return std::u16string(parent) + u"/" + prefix + std::u16string(unique.begin(), unique.end());
}

std::optional<std::uint64_t> RegularFileSize(LPCWSTR path) {
    const auto bytes = FileSystemPath(path);
    if (!bytes) return std::nullopt;
    // O_NONBLOCK keeps the open of a FIFO or device from blocking, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = open(bytes->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    // fstat on the open descriptor checks the very file that was opened, not whatever the path
    // names afterwards.
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    if (!regular) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace platform

namespace {

struct OpenMode {
    int flags = 0;
    const char* stdioMode = nullptr;
};

// The first character is the access letter r, w or a. After it, '+', one of 'b' or 't', and 'x'
// (only with w) may each appear once, in any order; anything else, or a repeat, is refused. For
// example, "rb+" gives O_RDWR and "r+". An empty mode reaches the default case and fails.
std::optional<OpenMode> ParseMode(LPCWSTR mode) {
    if (mode == nullptr) return std::nullopt;
    OpenMode parsed;
    const char16_t access = mode[0];
    bool plus = false, exclusive = false, binaryOrText = false;
    for (LPCWSTR c = mode + (access ? 1 : 0); *c; ++c) {
        if (*c == u'+' && !plus) plus = true;
        else if ((*c == u'b' || *c == u't') && !binaryOrText) binaryOrText = true;
        else if (*c == u'x' && access == u'w' && !exclusive) exclusive = true;
        else return std::nullopt;
    }
    switch (access) {
    case u'r':
        parsed.flags = plus ? O_RDWR : O_RDONLY;
        parsed.stdioMode = plus ? "r+" : "r";
        break;
    case u'w':
        parsed.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        parsed.stdioMode = plus ? "w+" : "w";
        break;
    case u'a':
        parsed.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        parsed.stdioMode = plus ? "a+" : "a";
        break;
    default:
        return std::nullopt;
    }
    // An exclusive create also refuses to follow a final symbolic link.
    if (exclusive) parsed.flags |= O_EXCL | O_NOFOLLOW;
    parsed.flags |= O_CLOEXEC;
    return parsed;
}

}  // namespace

errno_t _wfopen_s(FILE** file, LPCWSTR path, LPCWSTR mode) {
    // The stream pointer is cleared before any other check, so the caller sees null on every error
    // path.
    if (file == nullptr) return EINVAL;
    *file = nullptr;
    const auto parsed = ParseMode(mode);
    const auto bytes = platform::FileSystemPath(path);
    if (!parsed || !bytes) return EINVAL;
    // Exclusive files are created 0600, other new files 0666; the umask still applies to both.
    const int fd = open(bytes->c_str(), parsed->flags, (parsed->flags & O_EXCL) ? 0600 : 0666);
    if (fd < 0) return errno;
    // The stdio mode matches the open flags, so fdopen does not refuse the descriptor.
    FILE* stream = fdopen(fd, parsed->stdioMode);
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        return error;
    }
    *file = stream;
    return 0;
}

BOOL DeleteFileW(LPCWSTR path) {
    return platform::PreparedPath(path).deleteFile() ? TRUE : FALSE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    return platform::PreparedPath(path).removeDirectory() ? TRUE : FALSE;
}
