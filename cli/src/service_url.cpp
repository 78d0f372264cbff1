#include "cli/service_url.h"

#include <strings.h>

#include <memory>
#include <new>

#include <curl/curl.h>

namespace cli {

namespace {

struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// The part of the parsed url, an empty one included; nothing when it has
// none.
std::optional<std::string> Part(CURLU* url, CURLUPart part)
{
    char* value = nullptr;
    std::optional<std::string> text;
    if (curl_url_get(url, part, &value, 0) == CURLUE_OK)
        text = value;
    curl_free(value);
    return text;
}

} // namespace

std::optional<std::string> ServiceUrlProblem(const std::string& url)
{
    if (url.empty())
        return std::string("needs a URL");
    // The transfer reads the URL, with the client's path appended, with
    // this parser: what it takes here is what the client will reach. The
    // text itself is never repeated, since it may hold a password.
    const Url parsed(curl_url());
    if (!parsed)
        throw std::bad_alloc();
    if (const CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME))
        return std::string("is not a URL: ") + curl_url_strerror(code);
    const std::string scheme = Part(parsed.get(), CURLUPART_SCHEME).value_or("");
    if (::strcasecmp(scheme.c_str(), "https") != 0)
        return "takes an https URL (the client speaks only https), not " + scheme;
    // The address is printed and handed to the browser with every search.
    if (Part(parsed.get(), CURLUPART_USER) || Part(parsed.get(), CURLUPART_PASSWORD))
        return std::string("takes no user name or password: the search page's address is printed and opened");
    // The client appends its paths to the base: after a query or fragment
    // they would be no path. Once the text has parsed, a '?' or '#' can
    // only begin one, an empty one too ("https://h?"), which the parser
    // drops.
    if (url.find_first_of("?#") != std::string::npos)
        return std::string("takes no query (?...) or fragment (#...): the client appends its paths to the base");
    if (url.back() == '/')
        return std::string("takes the base URL without a closing slash");
    return std::nullopt;
}

} // namespace cli
