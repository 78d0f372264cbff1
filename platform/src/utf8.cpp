#include "platform/utf8.h"

#include "transcode.h"

namespace platform {

std::optional<std::string> toUtf8(std::u16string_view text)
{
    if (text.empty()) return std::string();
    // Strict, so that an unpaired surrogate, at the end too, is refused.
    auto converted = detail::Transcode("UTF-8", detail::kUtf16, reinterpret_cast<const char*>(text.data()),
                                       text.size() * sizeof(char16_t), std::string(), true, nullptr);
    if (!converted) return std::nullopt;
    return std::move(converted->bytes);
}

}  // namespace platform
