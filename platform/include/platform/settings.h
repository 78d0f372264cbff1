#pragma once
// The machine's configuration of the formula search client: where the
// formula image-search service is, which certificate authorities the
// client trusts, and how long a transfer may take. The defaults come from
// the build; the process that loads the module may change them before it
// loads it, and the client reads them afresh for each search.

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

struct FormulaSearchSettings {
    // Scheme, host, optional port and path prefix, without a closing
    // slash; the client appends its paths to it as it is.
    std::string serviceBaseUrl;
    // A PEM file of the authorities to trust (UTF-8 path); empty for the
    // system's store.
    std::string caFile;
    // A folder of authorities named by subject hash, as `openssl rehash`
    // makes it (UTF-8 path), trusted beside caFile; empty for the system's
    // folder.
    std::string caFolder;
    // Connecting, TLS handshake included.
    std::chrono::milliseconds connectTimeout;
    // A transfer slower than stallBytesPerSecond for stallTime is given
    // up. libcurl averages the speed over its last five seconds, so a
    // transfer that stops dead ends up to five seconds after stallTime.
    long stallBytesPerSecond;
    std::chrono::seconds stallTime;
    // The whole transfer, whatever its speed.
    std::chrono::milliseconds transferCap;
    // The largest answer body taken; a larger one ends the transfer.
    std::uint64_t answerCapBytes;
};

// What the build configured.
FormulaSearchSettings DefaultFormulaSearchSettings();

FormulaSearchSettings GetFormulaSearchSettings();
void SetFormulaSearchSettings(const FormulaSearchSettings& settings);
void ResetFormulaSearchSettings();

}  // namespace platform
