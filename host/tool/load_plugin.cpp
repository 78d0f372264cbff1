#include "load_plugin.h"

#include <iostream>

#include "host/resources.h"

namespace tool {

namespace {

// The language libraries carry their culture in their names
// ("TarvenixRes_CHS.dll", "MargrelRes_ENU.dll").
bool Holds(const std::string& path, const std::string& culture)
{
    const std::string ending = "_" + culture + ".dll";
    return path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace

std::unique_ptr<host::LoadedModule> LoadPlugin(host::Host& host, const std::string& culture)
{
    // Outside the try: a module whose load failed is closed once the
    // failure is handled, not while it is on its way.
    std::unique_ptr<host::LoadedModule> module;
    try
    {
        module = std::make_unique<host::LoadedModule>(host, host::PluginModulePath(host));
        module->load();
    }
    catch (const host::ModuleLoadError& e)
    {
        // The host's own exception: it outlives the module's file.
        std::cerr << "orvik-host: " << e.what() << "\n";
        return nullptr;
    }
    // Without its own texts the culture would show the CHS ones, and the
    // plug-in would not find the host's menu by its caption.
    const auto& unreadable = host.part<host::UnreadableResources>().libraries;
    for (const auto& library : unreadable)
        if (Holds(library.path, culture) || Holds(library.path, "CHS"))
        {
            std::cerr << "orvik-host: the module cannot work in " << culture << ": " << library.problem << "\n";
            return nullptr;
        }
    for (const auto& library : unreadable)
        std::cerr << "orvik-host: warning: " << library.problem << "\n";
    return module;
}

} // namespace tool
