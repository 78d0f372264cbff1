#pragma once
// UTF-16 text to the file system's encoding, which is UTF-8 here.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Nothing for text that is not valid UTF-16 (an unpaired surrogate).
std::optional<std::string> toUtf8(std::u16string_view text);

}  // namespace platform
