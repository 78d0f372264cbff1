#pragma once
// Loads the formula plug-in into a host as the program does it, reporting a
// failure on standard error.

#include <memory>
#include <string>

#include "host/module_loader.h"

namespace tool {

// The loaded module, or null (with one line on standard error) when the
// file could not be opened or its load failed, or when a language library
// that the culture needs (its own, and CHS, which every culture falls back
// to) could not be read: that line names the library. A library that the
// culture does not need and that could not be read gets a warning line of
// its own.
std::unique_ptr<host::LoadedModule> LoadPlugin(host::Host& host, const std::string& culture);

} // namespace tool
