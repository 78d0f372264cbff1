#include "platform/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace {

struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// char16_t units are in the machine's byte order.
constexpr const char* kUtf16 = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "UTF-16LE" : "UTF-16BE";

const char* IconvName(UINT codePage) {
    switch (codePage) {
    case CP_UTF8: return "UTF-8";
    case CP_GBK: return "CP936";
    default: return nullptr;
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

struct Transcoded {
    std::string bytes;
    bool replaced = false;
};

// Converts `in` with iconv. Where the input cannot be converted, `skip`
// says how many input bytes to pass over; each such place becomes
// `replacement` in the output, or fails the whole conversion when
// `strict`.
template <class Skip>
std::optional<Transcoded> Transcode(const char* toCode, const char* fromCode, const char* in, size_t inLength,
                                    const std::string& replacement, bool strict, Skip skip) {
    iconv_t raw = iconv_open(toCode, fromCode);
    if (raw == iconv_t(-1)) return std::nullopt;
    IconvHandle cd(raw);

    Transcoded result;
    std::string& out = result.bytes;
    out.resize(inLength * 4 + 16);
    size_t used = 0;
    char* src = const_cast<char*>(in);
    size_t srcLeft = inLength;
    auto reserve = [&](size_t more) {
        if (out.size() - used < more) out.resize(std::max(out.size() * 2, used + more));
    };
    for (;;) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        const size_t rc = srcLeft == 0 ? iconv(cd.get(), nullptr, nullptr, &dst, &dstLeft)
                                       : iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (rc != size_t(-1)) {
            if (srcLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) {
            reserve(out.size());
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL) return std::nullopt;
        if (strict) return std::nullopt;
        const size_t n = std::min(skip(src, srcLeft), srcLeft);
        src += n;
        srcLeft -= n;
        reserve(replacement.size());
        std::memcpy(out.data() + used, replacement.data(), replacement.size());
        used += replacement.size();
        result.replaced = true;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return result;
}

// The length of a NUL-terminated input with its NUL, as count -1 asks.
template <class Char> int CountWithNul(const Char* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n + 1 > size_t(INT32_MAX) ? -1 : int(n + 1);
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wideChar,
                        int wideCharCount) {
    const char* name = IconvName(codePage);
    if (name == nullptr || multiByte == nullptr || multiByteCount == 0 || multiByteCount < -1 ||
        wideCharCount < 0 || (wideCharCount > 0 && wideChar == nullptr))
        return 0;
    if (multiByteCount == -1 && (multiByteCount = CountWithNul(multiByte)) < 0) return 0;

    const char16_t replacementUnit = 0xFFFD;
    const std::string replacement(reinterpret_cast<const char*>(&replacementUnit), sizeof replacementUnit);
    // One invalid byte is passed over at a time, so that the bytes after
    // it are read again as the start of a character.
    auto converted = Transcode(kUtf16, name, multiByte, size_t(multiByteCount), replacement,
                               (flags & MB_ERR_INVALID_CHARS) != 0, [](const char*, size_t) { return size_t(1); });
    if (!converted) return 0;
    const size_t units = converted->bytes.size() / sizeof(char16_t);
    if (units > size_t(INT32_MAX)) return 0;
    if (wideCharCount == 0) return int(units);
    if (units > size_t(wideCharCount)) return 0;
    std::memcpy(wideChar, converted->bytes.data(), converted->bytes.size());
    return int(units);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    const char* name = IconvName(codePage);
    if (name == nullptr || wideChar == nullptr || wideCharCount == 0 || wideCharCount < -1 ||
        multiByteCount < 0 || (multiByteCount > 0 && multiByte == nullptr))
        return 0;
    if (codePage == CP_UTF8 && (defaultChar != nullptr || usedDefaultChar != nullptr)) return 0;
    if (wideCharCount == -1 && (wideCharCount = CountWithNul(wideChar)) < 0) return 0;

    std::string replacement = codePage == CP_UTF8 ? "\xEF\xBF\xBD" : std::string(1, defaultChar ? *defaultChar : '?');
    const bool strict = codePage == CP_UTF8 && (flags & WC_ERR_INVALID_CHARS) != 0;
    // A character outside the code page counts once, surrogate pair or not.
    auto skip = [](const char* at, size_t left) -> size_t {
        char16_t units[2] = {};
        std::memcpy(units, at, std::min(left, sizeof units));
        return left >= 4 && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1]) ? 4 : 2;
    };
    auto converted = Transcode(name, kUtf16, reinterpret_cast<const char*>(wideChar),
                               size_t(wideCharCount) * sizeof(char16_t), replacement, strict, skip);
    if (!converted) return 0;
    if (usedDefaultChar != nullptr) *usedDefaultChar = converted->replaced ? TRUE : FALSE;
    const size_t bytes = converted->bytes.size();
    if (bytes > size_t(INT32_MAX)) return 0;
    if (multiByteCount == 0) return int(bytes);
    if (bytes > size_t(multiByteCount)) return 0;
    std::memcpy(multiByte, converted->bytes.data(), bytes);
    return int(bytes);
}
