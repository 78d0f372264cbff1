#pragma once

#include "run_options.h"

namespace tool {

// Loads the plug-in into a host of that edition and culture and prints
// what the host sees of it: identity, version, registration and its
// strings in that culture. Returns 0, or 1 when the module failed to load.
int Info(const InfoOptions& options);

} // namespace tool
