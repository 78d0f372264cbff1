#pragma once
// The C runtime's wide-path file open, the Windows file and folder
// delete, and the few file-system calls that the temporary files need.
// Wide paths are UTF-16 and reach the file system in its encoding, UTF-8.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/win_types.h"

// Opens `path` with a C mode: "r", "w" or "a", optionally "+", and "b" or
// "t" (both the same here). "x" after "w" creates the file exclusively:
// the open fails with EEXIST when anything, a link included, is already
// at that name, so nothing is ever written through it, and the new file
// is the user's alone (mode 0600). Files are closed on exec. Returns 0
// and sets *file, or an errno value with *file null.
errno_t _wfopen_s(FILE** file, LPCWSTR path, LPCWSTR mode);

// Removes the file (or the link itself, not its target). FALSE when it
// cannot be removed.
BOOL DeleteFileW(LPCWSTR path);

// Removes an empty folder. FALSE when it cannot be removed, as when
// anything is still in it.
BOOL RemoveDirectoryW(LPCWSTR path);

namespace platform {

// A UTF-16 path as the file system's bytes; nothing for a path that is
// not valid UTF-16 or is null.
std::optional<std::string> FileSystemPath(LPCWSTR path);

// A path turned into the file system's bytes when it is made, so that the
// file or folder it names can be removed later without allocating and
// without throwing: cleanup that runs while an exception, std::bad_alloc
// among them, unwinds. Names nothing when made empty or from a null path
// or one that is not valid UTF-16; making it may throw std::bad_alloc.
class PreparedPath {
public:
    PreparedPath() = default;
    explicit PreparedPath(LPCWSTR path);

    // As DeleteFileW and RemoveDirectoryW; false when it names nothing.
    bool deleteFile() const noexcept;
    bool removeDirectory() const noexcept;
    // Names nothing from now on.
    void clear() noexcept { bytes_.clear(); }

private:
    std::string bytes_;
};

// Makes a new folder inside `parent`, named `prefix` and six characters
// that make it unique, that only this user may enter (mode 0700, as
// mkdtemp makes it). Its path, or nothing when none could be made.
std::optional<std::u16string> MakePrivateFolder(LPCWSTR parent, LPCWSTR prefix);

// The size of the regular file at `path` (links followed). Nothing when
// the path names no regular file that opens for reading: a missing or
// unreadable file, a folder, a FIFO, a device. The path is opened without
// blocking and never read, so nothing planted there can hold the caller.
std::optional<std::uint64_t> RegularFileSize(LPCWSTR path);

}  // namespace platform
