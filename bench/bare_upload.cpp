/*
 * Uploads one image to a formula service as a multipart form with libcurl and checks the reply,
 * throwing std::runtime_error on any failure. CurlGlobal brackets the call with libcurl's global
 * set-up and teardown. The deleter types free the easy handle and the form, Check turns each
 * CURLcode into an exception naming the step, and Keep gathers the reply into a string. The locals
 * are declared in the order global, handle, form, so the form is freed before the handle and the
 * global state is torn down last.
 */
#include "bench/bare_upload.h"

#include <memory>
#include <stdexcept>

#include <curl/curl.h>

namespace bench {

namespace {

struct EasyCleanup
{
    void operator()(CURL* pCurl) const { curl_easy_cleanup(pCurl); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct MimeFree
{
    void operator()(curl_mime* pMime) const { curl_mime_free(pMime); }
};
using MimeHandle = std::unique_ptr<curl_mime, MimeFree>;

class CurlGlobal
{
public:
    CurlGlobal()
    {
        if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
            throw std::runtime_error("bare upload: curl_global_init failed");
    }
    ~CurlGlobal() { curl_global_cleanup(); }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
};

// Returning the full byte count tells libcurl every byte was taken; a smaller count would end the
// transfer with a write error.
size_t Keep(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

void Check(CURLcode code, const char* what)
{
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("bare upload: ") + what + ": " + curl_easy_strerror(code));
}

curl_mimepart* AddPart(curl_mime* form, const char* name)
{
    curl_mimepart* part = curl_mime_addpart(form);
    if (part == nullptr)
        throw std::runtime_error("bare upload: curl_mime_addpart failed");
    Check(curl_mime_name(part, name), "form");
    return part;
}

} // namespace

void BareUpload(const BareUploadTarget& target, const std::string& imagePath)
{
    CurlGlobal global;
    EasyHandle curl(curl_easy_init());
    if (!curl)
        throw std::runtime_error("bare upload: curl_easy_init failed");
    MimeHandle form(curl_mime_init(curl.get()));
    if (!form)
        throw std::runtime_error("bare upload: curl_mime_init failed");

    curl_mimepart* part = AddPart(form.get(), "reqformat");
    Check(curl_mime_data(part, "plain", CURL_ZERO_TERMINATED), "form");
    part = AddPart(form.get(), "file");
    Check(curl_mime_filedata(part, imagePath.c_str()), "form");

    std::string body;
    // With both checks on, the transfer fails unless the server's certificate chains to an
    // authority in caFile and names the URL's host.
    Check(curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L), "options");
    Check(curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L), "options");
    Check(curl_easy_setopt(curl.get(), CURLOPT_CAINFO, target.caFile.c_str()), "options");
    Check(curl_easy_setopt(curl.get(), CURLOPT_URL, target.url.c_str()), "options");
    Check(curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get()), "options");
    Check(curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Keep), "options");
    Check(curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, static_cast<void*>(&body)), "options");
    Check(curl_easy_perform(curl.get()), "transfer");

    long status = 0;
    // A reply other than 200, or one whose body lacks the quoted jaxLatex key, is refused with the
    // status and the whole body in the message, e.g. "the service answered 500: ...".
    Check(curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status), "status");
    if (status != 200 || body.find("\"jaxLatex\"") == std::string::npos)
        throw std::runtime_error("bare upload: the service answered " + std::to_string(status) + ": " + body);
}

} // namespace bench
