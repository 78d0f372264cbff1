#include "cli/service_url.h"

#include <strings.h>

namespace cli {

std::optional<std::string> ServiceUrlProblem(const std::string& url)
{
    static const char kScheme[] = "https://";
    constexpr std::size_t kSchemeLength = sizeof kScheme - 1;
    if (url.empty())
        return std::string("needs a URL");
    if (url.size() <= kSchemeLength || ::strncasecmp(url.c_str(), kScheme, kSchemeLength) != 0)
        return "takes an https URL (the client speaks only https), not \"" + url + "\"";
    if (url.back() == '/')
        return std::string("takes the base URL without a closing slash");
    return std::nullopt;
}

} // namespace cli
