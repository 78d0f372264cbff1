#include "platform/utf8.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <type_traits>

namespace platform {
namespace {

struct IconvCloser
{
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// char16_t units are in the machine's byte order.
constexpr const char* kUtf16 = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "UTF-16LE" : "UTF-16BE";

}  // namespace

std::optional<std::string> toUtf8(std::u16string_view text)
{
    if (text.empty()) return std::string();
    iconv_t raw = iconv_open("UTF-8", kUtf16);
    if (raw == iconv_t(-1)) return std::nullopt;
    IconvHandle cd(raw);

    // Each UTF-16 unit becomes at most three bytes.
    std::string out(text.size() * 3, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    size_t inLeft = text.size() * sizeof(char16_t);
    char* dst = out.data();
    size_t outLeft = out.size();
    if (iconv(cd.get(), &in, &inLeft, &dst, &outLeft) == size_t(-1)) return std::nullopt;
    // Flush, so a text that ends inside a surrogate pair is refused too.
    if (iconv(cd.get(), nullptr, nullptr, &dst, &outLeft) == size_t(-1)) return std::nullopt;
    if (inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace platform
