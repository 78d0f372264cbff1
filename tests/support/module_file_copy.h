#pragma once
// A private copy of the module file, for a test that loads the module file
// as the host does. The sanitizer build never unmaps a module file (see
// host::LoadedModule), and a module whose object was destroyed makes no
// second one while its file stays loaded; a file of its own gives each
// such test a fresh module, also when the whole suite runs in one process.

#include <string>

#include "host/host.h"

namespace testing_support {

class ModuleFileCopy
{
public:
    // Copies the host's Plugins/Tarvenix.api to Plugins/Tarvenix.api in a
    // new folder of the temporary folder, whose name starts with prefix
    // (UTF-8); throws std::runtime_error.
    explicit ModuleFileCopy(const host::Host& host, const std::string& prefix = "tarvenix-module-");
    // Removes the copy with its folders.
    ~ModuleFileCopy();
    ModuleFileCopy(const ModuleFileCopy&) = delete;
    ModuleFileCopy& operator=(const ModuleFileCopy&) = delete;

    const std::string& path() const { return m_path; }
    // The folder that holds Plugins/, for a host of its own.
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_path;
};

} // namespace testing_support
