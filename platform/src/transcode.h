#pragma once
// The one iconv conversion loop of the platform layer, behind the code-page
// calls and the file system's UTF-8.

#include <cstddef>
#include <optional>
#include <string>

namespace platform::detail {

// char16_t units are in the machine's byte order.
constexpr const char* kUtf16 = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "UTF-16LE" : "UTF-16BE";

struct Transcoded {
    std::string bytes;
    bool replaced = false;
};

// How many input bytes to pass over where the input cannot be converted.
using SkipInvalid = size_t (*)(const char* at, size_t left);

// Converts `in` with iconv. Each place that cannot be converted, input
// ending inside a character included, fails the whole conversion when
// `strict` (then `skip` may be null); otherwise `skip` says how many bytes
// to pass over and the place becomes `replacement`. Nothing for an
// unknown code or when iconv fails otherwise.
std::optional<Transcoded> Transcode(const char* toCode, const char* fromCode, const char* in, size_t inLength,
                                    const std::string& replacement, bool strict, SkipInvalid skip);

}  // namespace platform::detail
