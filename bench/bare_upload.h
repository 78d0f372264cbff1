#pragma once
// The upload at its barest: libcurl alone sends the form the search client
// sends ("reqformat" = "plain", then "file" with the image) to the same
// URL, trusting the same authorities with the same verification, and keeps
// the answer in memory. The yardstick the module's search is measured by.

#include <string>

namespace bench {

struct BareUploadTarget
{
    std::string url;    // the service's upload URL
    std::string caFile; // PEM of the authorities to trust
};

// Uploads the file once, libcurl's global state set up and torn down
// around it as a one-shot program (or the search client) does. Throws
// std::runtime_error when the transfer fails or the service does not
// answer 200 with a formula.
void BareUpload(const BareUploadTarget& target, const std::string& imagePath);

} // namespace bench
