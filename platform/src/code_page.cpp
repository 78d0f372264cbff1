#include "platform/code_page.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "transcode.h"

namespace {

using platform::detail::kUtf16;
using platform::detail::Transcode;

const char* IconvName(UINT codePage) {
    switch (codePage) {
    case CP_UTF8: return "UTF-8";
    case CP_GBK: return "CP936";
    default: return nullptr;
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The length of a NUL-terminated input with its NUL, as count -1 asks.
template <class Char> int CountWithNul(const Char* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n + 1 > size_t(INT32_MAX) ? -1 : int(n + 1);
}

// Hands out converted text as the Windows calls do: with `count` 0 the
// size it needs, in units; else the text when it fits in `count` units.
// 0 when it does not fit or its size is past an int.
template <class Unit> int Deliver(const std::string& bytes, Unit* out, int count) {
    const size_t units = bytes.size() / sizeof(Unit);
    if (units > size_t(INT32_MAX)) return 0;
    if (count == 0) return int(units);
    if (units > size_t(count)) return 0;
    std::memcpy(out, bytes.data(), bytes.size());
    return int(units);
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
    return Deliver(converted->bytes, wideChar, wideCharCount);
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
    return Deliver(converted->bytes, multiByte, multiByteCount);
}
