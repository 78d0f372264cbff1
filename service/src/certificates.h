#pragma once
// A throw-away certificate authority and a server certificate it signs for
// 127.0.0.1 and localhost, written as PEM files into a new private folder
// that is removed with the object.

#include <string>

namespace service {

class TestCertificates
{
public:
    // Throws std::runtime_error when OpenSSL or the file system fails.
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    const std::string& caFile() const { return m_caFile; }
    const std::string& serverCertificateFile() const { return m_serverCertificateFile; }
    const std::string& serverKeyFile() const { return m_serverKeyFile; }

private:
    void removeFiles();

    std::string m_folder;
    std::string m_caFile;
    std::string m_serverCertificateFile;
    std::string m_serverKeyFile;
};

} // namespace service
