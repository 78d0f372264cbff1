#pragma once
// The address of a formula service that a user names on a command line.

#include <optional>
#include <string>

namespace cli {

// What keeps url from being a service's base address, in words that follow
// the option's name ("takes the base URL without a closing slash"); nothing
// when it is one. It is read as the transfer reads it (libcurl's URL
// parser). The client speaks only https (in any case: HTTPS:// is one),
// appends its paths to the base as given, and prints the addresses it
// makes: so no user name or password, no query or fragment, no closing
// slash.
std::optional<std::string> ServiceUrlProblem(const std::string& url);

} // namespace cli
