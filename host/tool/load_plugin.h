#pragma once
// Loads the formula plug-in into a host as the program does it, reporting a
// failure on standard error.

#include <memory>

#include "host/module_loader.h"

namespace tool {

// The loaded module, or null (with one line on standard error) when the
// file could not be opened or its load raised.
std::unique_ptr<host::LoadedModule> LoadPlugin(host::Host& host);

} // namespace tool
