#pragma once
// A file a user names on a command line as an input.

#include <optional>
#include <string>

#include "cli/safe_output.h"

namespace cli {

// The identity of the file at path when it is a regular file that can be
// read; else nothing, with the reason in error (one line, without the
// path: "it is a FIFO, not a regular file"). Never waits: a FIFO is
// opened without blocking and refused.
std::optional<FileIdentity> ReadableRegularFile(const std::string& path, std::string& error);

} // namespace cli
