#pragma once
// Loads the formula plug-in into a host as the program does it, reporting a
// failure on standard error.

#include <memory>

#include "host/module_loader.h"

namespace tool {

// The loaded module, or null (with one line on standard error) when the
// file could not be opened or its load failed. A library whose resources
// could not be read is named in that line, or, when the load succeeds
// without it, in a warning line of its own.
std::unique_ptr<host::LoadedModule> LoadPlugin(host::Host& host);

} // namespace tool
