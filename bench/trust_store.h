#pragma once
// A trust store of the system's size in the form the search client reads
// without a CA file: a folder of authorities, one file each, named by
// subject hash (<hash>.<n>, as `openssl rehash` names them). It holds every
// authority of libcurl's built-in bundle plus the stand-in service's, so
// that the service's certificate is checked as a public one would be.

#include <string>

#include "bench/bench_host.h"

namespace bench {

class HashedTrustStore
{
public:
    // Throws std::runtime_error when libcurl has no bundle or a file
    // cannot be read or written.
    explicit HashedTrustStore(const std::string& extraAuthorityPem);

    const std::string& path() const { return m_folder.path(); }
    int authorities() const { return m_authorities; }

private:
    void add(const std::string& pemFile);

    TempFolder m_folder;
    int m_authorities = 0;
};

} // namespace bench
