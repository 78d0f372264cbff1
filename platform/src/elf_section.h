#pragma once
// Reads one section of an ELF file from disk, checking every offset
// against the file so that a truncated or garbled file is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::detail {

// The bytes of the first section called `name`; nothing (and `error`
// set, when given) for a file that cannot be read, is no ELF file of
// this machine's byte order, is malformed, or lacks the section.
std::optional<std::vector<uint8_t>> readElfSection(const std::string& path, const std::string& name,
                                                   std::string* error);

}  // namespace platform::detail
