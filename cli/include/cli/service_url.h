#pragma once
// The address of a formula service that a user names on a command line.

#include <optional>
#include <string>

namespace cli {

// What keeps url from being a service's base address, in words that follow
// the option's name ("takes the base URL without a closing slash"); nothing
// when it is one. The client speaks only https, and appends its paths to
// the base as given.
std::optional<std::string> ServiceUrlProblem(const std::string& url);

} // namespace cli
