#pragma once
// Copies a file into an open output, for a SafeOutput's writer.

#include <string>

namespace cli {

// Appends what the file at from holds to fd; false when from cannot be
// read or fd written (errno tells why).
bool CopyFileInto(const std::string& from, int fd);

} // namespace cli
