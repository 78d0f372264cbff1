#pragma once
// The C runtime's wide-path file open and the Windows file delete. Wide
// paths are UTF-16 and reach the file system in its encoding, UTF-8.

#include <cstdio>
#include <optional>
#include <string>

#include "platform/win_types.h"

// Opens `path` with a C mode: "r", "w" or "a", optionally "+", and "b" or
// "t" (both the same here). "x" after "w" creates the file exclusively:
// the open fails with EEXIST when anything, a link included, is already
// at that name, so nothing is ever written through it. Files are closed
// on exec. Returns 0 and sets *file, or an errno value with *file null.
errno_t _wfopen_s(FILE** file, LPCWSTR path, LPCWSTR mode);

// Removes the file (or the link itself, not its target). FALSE when it
// cannot be removed.
BOOL DeleteFileW(LPCWSTR path);

namespace platform {

// A UTF-16 path as the file system's bytes; nothing for a path that is
// not valid UTF-16 or is null.
std::optional<std::string> FileSystemPath(LPCWSTR path);

}  // namespace platform
