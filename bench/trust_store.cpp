/*
 * Builds a folder of authorities named by subject hash. The constructor adds every certificate of
 * the bundle libcurl reads by default, which it finds through a fresh easy handle. It then adds
 * those of the given PEM file, counting each one written.
 */
#include "bench/trust_store.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace bench {

namespace {

struct BioFree
{
    void operator()(BIO* p) const { BIO_free(p); }
};
struct X509Free
{
    void operator()(X509* p) const { X509_free(p); }
};
struct EasyCleanup
{
    void operator()(CURL* p) const { curl_easy_cleanup(p); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
using Certificate = std::unique_ptr<X509, X509Free>;

// The bundle file libcurl reads when it is given no CA file of its own.
std::string BuiltInBundle()
{
    std::unique_ptr<CURL, EasyCleanup> curl(curl_easy_init());
    char* bundle = nullptr;
    if (!curl || curl_easy_getinfo(curl.get(), CURLINFO_CAINFO, &bundle) != CURLE_OK || bundle == nullptr)
        throw std::runtime_error("libcurl has no built-in CA bundle to take the system's authorities from");
    return bundle;
}

} // namespace

HashedTrustStore::HashedTrustStore(const std::string& extraAuthorityPem)
{
    add(BuiltInBundle());
    add(extraAuthorityPem);
}

void HashedTrustStore::add(const std::string& pemFile)
{
    Bio in(BIO_new_file(pemFile.c_str(), "r"));
    if (!in)
        throw std::runtime_error("cannot read " + pemFile);
    int added = 0;
    while (Certificate certificate{PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)})
    {
        char hash[9];
        // %08lx pads the hash to eight hex digits, e.g. 0x1a2b3c becomes "001a2b3c", which with
        // the terminator fills the 9-byte buffer.
        std::snprintf(hash, sizeof hash, "%08lx", X509_subject_name_hash(certificate.get()));
        std::string name;
        // The empty name forces one pass; two authorities with the same subject hash get .0 and
        // .1.
        for (int n = 0; name.empty() || std::filesystem::exists(name); ++n)
            name = path() + "/" + hash + "." + std::to_string(n);
        Bio out(BIO_new_file(name.c_str(), "w"));
        if (!out || PEM_write_bio_X509(out.get(), certificate.get()) != 1)
            throw std::runtime_error("cannot write " + name);
        ++m_authorities;
        ++added;
    }
    // The end of the file shows as "no start line"; anything else is a
    // certificate that could not be read.
    const unsigned long error = ERR_peek_last_error();
    // Clearing the queue keeps the expected end-of-file error out of later OpenSSL error checks.
    ERR_clear_error();
    // A file that yields no certificate at all is refused too.
    if (added == 0 || ERR_GET_REASON(error) != PEM_R_NO_START_LINE)
        throw std::runtime_error("cannot read the authorities of " + pemFile);
}

} // namespace bench
