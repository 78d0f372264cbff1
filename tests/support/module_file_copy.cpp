/*
 * Makes a uniquely named temporary folder, copies the host's module file into its Plugins
 * subfolder, and removes the whole folder when the object dies or the copy fails.
 */
#include "support/module_file_copy.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "host/module_loader.h"

namespace testing_support {

ModuleFileCopy::ModuleFileCopy(const host::Host& host, const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp fills in the trailing XXXXXX in place, so pattern must stay writable.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder for the module file's copy");
    m_folder = pattern;
    try
    {
        const std::filesystem::path plugins = std::filesystem::path(m_folder) / "Plugins";
        std::filesystem::create_directory(plugins);
        m_path = (plugins / "Tarvenix.api").string();
        std::filesystem::copy_file(host::PluginModulePath(host), m_path);
    }
    catch (...)
    {
        // The error_code overload keeps cleanup from throwing over the exception being rethrown.
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
        throw;
    }
}

ModuleFileCopy::~ModuleFileCopy()
{
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

} // namespace testing_support
