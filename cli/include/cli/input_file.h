#pragma once
// A file a user names on a command line as an input.

#include <optional>
#include <string>

#include "cli/safe_output.h"

namespace cli {

// Opens the file at path for reading when it is a regular file: its
// descriptor (close-on-exec, the caller's to close), or -1 with the reason
// in error (one line, without the path: "it is a FIFO, not a regular
// file"). Never waits: a FIFO is opened without blocking and refused.
int OpenReadableRegularFile(const std::string& path, std::string& error);

// The identity of the file at path when OpenReadableRegularFile takes it;
// else nothing, with the reason in error.
std::optional<FileIdentity> ReadableRegularFile(const std::string& path, std::string& error);

} // namespace cli
