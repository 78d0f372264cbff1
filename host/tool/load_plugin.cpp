#include "load_plugin.h"

#include <iostream>

#include "host/resources.h"

namespace tool {

std::unique_ptr<host::LoadedModule> LoadPlugin(host::Host& host)
{
    try
    {
        auto module = std::make_unique<host::LoadedModule>(host, host::PluginModulePath(host));
        module->load();
        // The module runs without them: their strings fall back to CHS.
        for (const std::string& problem : host.part<host::UnreadableResources>().problems)
            std::cerr << "orvik-host: warning: " << problem << "\n";
        return module;
    }
    catch (const host::ModuleLoadError& e)
    {
        // The host's own exception: it outlives the module's file.
        std::cerr << "orvik-host: " << e.what() << "\n";
    }
    return nullptr;
}

} // namespace tool
