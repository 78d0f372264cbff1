#include "load_plugin.h"

#include <iostream>

#include <com/sun/star/uno/Exception.hpp>

namespace tool {

std::unique_ptr<host::LoadedModule> LoadPlugin(host::Host& host)
{
    try
    {
        auto module = std::make_unique<host::LoadedModule>(host, host::PluginModulePath(host));
        module->load();
        return module;
    }
    catch (const host::ModuleLoadError& e)
    {
        std::cerr << "orvik-host: " << e.what() << "\n";
    }
    catch (const css::uno::Exception& e)
    {
        std::cerr << "orvik-host: the module failed to load: "
                  << rtl::OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr() << "\n";
    }
    return nullptr;
}

} // namespace tool
