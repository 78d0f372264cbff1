#include "host/module_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

namespace host {

using Orvik::Korvanta::Com::System::XPlugin;

namespace {

struct ModuleFileCloser
{
    void operator()(void* handle) const { dlclose(handle); }
};

} // namespace

LoadedModule::LoadedModule(Host& host, const std::string& path) : m_host(host)
{
    // Closed again unless the module is taken.
    std::unique_ptr<void, ModuleFileCloser> handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle)
        throw ModuleLoadError(std::string("cannot open module file: ") + dlerror());
    m_entry = reinterpret_cast<css::uno::XInterface* (*)()>(dlsym(handle.get(), "vrk_getModule"));
    if (m_entry == nullptr)
        throw ModuleLoadError("module file " + path + " exports no vrk_getModule");
    // The object arrives with count 0: the reference taken here holds it.
    Reference<XInterface> xModule(m_entry());
    m_xPlugin.set(xModule, css::uno::UNO_QUERY);
    if (!m_xPlugin.is())
    {
        xModule.clear(); // before its file closes
        throw ModuleLoadError("module file " + path + " gave no XPlugin object");
    }
    m_handle = handle.release();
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
