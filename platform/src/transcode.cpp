/*
 * Runs one iconv conversion into an output string that grows as needed. When the output is full,
 * it grows the string and calls iconv again. Outside strict mode, each place that cannot be
 * converted is passed over by the caller's skip count and replaced with the caller's replacement
 * bytes. IconvHandle closes the descriptor on every return.
 */
#include "transcode.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <type_traits>

namespace platform::detail {
namespace {

struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

}  // namespace

std::optional<Transcoded> Transcode(const char* toCode, const char* fromCode, const char* in, size_t inLength,
                                    const std::string& replacement, bool strict, SkipInvalid skip) {
    iconv_t raw = iconv_open(toCode, fromCode);
    if (raw == iconv_t(-1)) return std::nullopt;
    IconvHandle cd(raw);

    Transcoded result;
    std::string& out = result.bytes;
    // Starts at four output bytes per input byte plus some slack; E2BIG still grows it when that
    // is not enough.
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
        // Once the input is used up, a call with null input flushes any pending shift state, and
        // the loop ends only after that call succeeds.
        const size_t rc = srcLeft == 0 ? iconv(cd.get(), nullptr, nullptr, &dst, &dstLeft)
                                       : iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
        // iconv moves dst up to where it stopped even when it fails, so this count is right on
        // every path.
        used = out.size() - dstLeft;
        if (rc != size_t(-1)) {
            if (srcLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) {
            // Asking for the current size again doubles the buffer.
            reserve(out.size());
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL) return std::nullopt;
        if (strict) return std::nullopt;
        // Clamped so that a skip larger than what remains cannot step past the end of the input.
        const size_t n = std::min(skip(src, srcLeft), srcLeft);
        src += n;
        srcLeft -= n;
        reserve(replacement.size());
        std::memcpy(out.data() + used, replacement.data(), replacement.size());
        used += replacement.size();
        result.replaced = true;
        // Puts the converter back in its initial state, so the next character starts fresh after
        // the skip.
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return result;
}

}  // namespace platform::detail
