/*
 * Creates a throw-away P-256 certificate authority and a server certificate that it signs for
 * localhost and 127.0.0.1. It writes the authority's certificate, the server certificate and the
 * server key as three PEM files into a fresh private folder. OpenSSL objects sit in unique_ptrs
 * with custom deleters, so every early throw frees what was built. Any failure while building or
 * writing removes the files made so far, and so does the destructor.
 */
#include "certificates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace service {
namespace {

struct X509Free
{
    void operator()(X509* p) const { X509_free(p); }
};
struct KeyFree
{
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct ExtensionFree
{
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
struct BignumFree
{
    void operator()(BIGNUM* p) const { BN_free(p); }
};
struct FileClose
{
    void operator()(FILE* p) const { std::fclose(p); }
};
using Certificate = std::unique_ptr<X509, X509Free>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Extension = std::unique_ptr<X509_EXTENSION, ExtensionFree>;
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;
using File = std::unique_ptr<FILE, FileClose>;

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("cannot make the service's certificates: ") + what);
}

// A file step, with the system's reason.
void CheckFile(bool ok, const std::string& what)
{
    // errno is read only here, so this must follow the failing call directly, before anything else
    // can overwrite it.
    if (!ok)
        throw std::runtime_error("cannot make the service's certificates: " + what + ": " + std::strerror(errno));
}

Key NewKey()
{
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "EC key");
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, certificate, nullptr, nullptr, 0);
    Extension extension(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    // The context lets the "hash" and "keyid" values find the subject's and the issuer's public
    // keys.
    Check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "extension");
}

Certificate NewCertificate(EVP_PKEY* key, const char* commonName)
{
    Certificate certificate(X509_new());
    Check(certificate != nullptr, "certificate");
    // Versions count from zero, so 2 is an X.509 v3 certificate, which the extensions need.
    Check(X509_set_version(certificate.get(), 2) == 1, "version");
    Bignum serial(BN_new());
    Check(serial && BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) != nullptr,
          "serial");
    // Valid from an hour ago, so a clock a little behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60L * 60);
    // 7 * 24 * 60 * 60 = 604800 seconds, so the certificate stops being valid one week after it is
    // made.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 7L * 24 * 60 * 60);
    Check(X509_set_pubkey(certificate.get(), key) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(certificate.get());
    Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                                     -1, 0) == 1,
          "subject");
    return certificate;
}

void WritePem(const std::string& path, X509* certificate, EVP_PKEY* key)
{
    // O_EXCL refuses a path that already exists, including a symlink, and 0600 keeps the private
    // key readable by its owner only.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    CheckFile(fd >= 0, "cannot make " + path);
    File file(fdopen(fd, "w"));
    // Once fdopen succeeds, the FILE owns the descriptor and fclose closes it; on failure the
    // descriptor must be closed by hand.
    if (!file)
        close(fd);
    CheckFile(file != nullptr, "cannot write " + path);
    // A failed write is reported by the flush at the latest.
    if (certificate)
        CheckFile(PEM_write_X509(file.get(), certificate) == 1, "cannot write " + path);
    if (key)
        CheckFile(PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
                  "cannot write " + path);
    CheckFile(std::fflush(file.get()) == 0, "cannot write " + path);
}

} // namespace

TestCertificates::TestCertificates()
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to "/tmp", giving "/tmp/formula-service-XXXXXX", whose
    // last six characters mkdtemp replaces.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/formula-service-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // With the pattern above, the message names "/tmp", the text before the last slash.
    CheckFile(mkdtemp(buffer.data()) != nullptr, "cannot make a folder in " + pattern.substr(0, pattern.rfind('/')));
    // The paths are set before the try block, so removeFiles always has names to remove; if
    // mkdtemp fails, no folder exists and nothing is removed.
    m_folder = buffer.data();
    m_caFile = m_folder + "/ca.pem";
    m_serverCertificateFile = m_folder + "/server.pem";
    m_serverKeyFile = m_folder + "/server-key.pem";

    try
    {
        Key caKey = NewKey();
        Certificate ca = NewCertificate(caKey.get(), "Orvik formula service test authority");
        // The issuer is set to its own subject, which makes the authority self-signed.
        Check(X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get())) == 1, "issuer");
        AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        // The server's authority key identifier below is copied from this subject key identifier,
        // so this must be added before the server certificate gets its extensions.
        AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
        // Signing comes after every extension because the signature covers them; anything added
        // later would make it invalid.
        Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "CA signature");

        Key serverKey = NewKey();
        Certificate server = NewCertificate(serverKey.get(), "localhost");
        Check(X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get())) == 1, "issuer");
        AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
        AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
        AddExtension(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid");
        Check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "server signature");

        WritePem(m_caFile, ca.get(), nullptr);
        WritePem(m_serverCertificateFile, server.get(), nullptr);
        WritePem(m_serverKeyFile, nullptr, serverKey.get());
    }
    catch (...)
    {
        // Unlinking files that were never written just fails, so cleanup is the same after any
        // step.
        removeFiles();
        throw;
    }
}

TestCertificates::~TestCertificates() { removeFiles(); }

void TestCertificates::removeFiles()
{
    for (const std::string* file : {&m_caFile, &m_serverCertificateFile, &m_serverKeyFile})
        unlink(file->c_str());
    // rmdir removes only an empty folder, which is why the files are unlinked first.
    rmdir(m_folder.c_str());
}

} // namespace service
