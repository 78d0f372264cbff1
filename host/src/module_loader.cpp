#include "host/module_loader.h"

#include <dlfcn.h>

#include <cstdlib>

namespace host {

using Orvik::Korvanta::Com::System::XPlugin;

LoadedModule::LoadedModule(Host& host, const std::string& path) : m_host(host)
{
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        throw ModuleLoadError(std::string("cannot open module file: ") + dlerror());
    m_entry = reinterpret_cast<css::uno::XInterface* (*)()>(dlsym(m_handle, "vrk_getModule"));
    if (m_entry == nullptr)
    {
        dlclose(m_handle);
        throw ModuleLoadError("module file " + path + " exports no vrk_getModule");
    }
    // The object arrives with count 0: the reference taken here holds it.
    Reference<XInterface> xModule(m_entry());
    m_xPlugin.set(xModule, css::uno::UNO_QUERY);
    if (!m_xPlugin.is())
    {
        xModule.clear();
        dlclose(m_handle);
        throw ModuleLoadError("module file " + path + " gave no XPlugin object");
    }
}

LoadedModule::~LoadedModule()
{
    m_host.releaseEventHandlers();
    m_xPlugin.clear();
    // The UNO runtime keeps type data that the module's own statics point
    // to; once the file is unmapped a leak checker counts it lost. Under
    // one the file stays mapped until the process ends.
#ifndef __SANITIZE_ADDRESS__
    if (std::getenv("ORVIK_KEEP_MODULES_MAPPED") == nullptr)
        dlclose(m_handle);
#endif
}

void LoadedModule::load() { m_xPlugin->load(m_host.context()); }

css::uno::XInterface* LoadedModule::callEntry() const { return m_entry(); }

std::string PluginModulePath(const Host& host) { return host.resolvePath("Plugins\\Tarvenix.api"); }

} // namespace host
