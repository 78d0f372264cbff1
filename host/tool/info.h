#pragma once

namespace tool {

// Loads the plug-in and prints what the host sees of it: identity,
// version, registration and its strings.
int Info();

} // namespace tool
