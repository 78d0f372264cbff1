#include "host/module_loader.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include <com/sun/star/uno/Exception.hpp>

#include <platform/module_file.h>

#include "host/resources.h"

namespace host {

using Orvik::Korvanta::Com::System::XPlugin;

namespace {

// The framework raises a bare exception when a resource it binds is
// missing; an unreadable library is then the likely cause, and named first.
std::string LoadFailure(const std::vector<UnreadableResources::Library>& unreadable, const std::string& raised)
{
    std::string text = "the module failed to load: ";
    for (std::size_t i = 0; i < unreadable.size(); ++i)
        text += (i == 0 ? "" : "; ") + unreadable[i].problem;
    if (unreadable.empty())
        text += raised.empty() ? "it gave no reason" : raised;
    else if (!raised.empty())
        text += " (" + raised + ")";
    return text;
}

struct ModuleFileCloser
{
    void operator()(void* handle) const { dlclose(handle); }
};

} // namespace

LoadedModule::LoadedModule(Host& host, const std::string& path) : m_host(host)
{
    // dlopen would wait on a FIFO for ever, and crash on a file cut short.
    std::string damage;
    if (!platform::IsLoadableModuleFile(path, &damage))
        throw ModuleLoadError("cannot load module file " + damage);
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
    // An exception on its way through may be of a type the module defines,
    // to be caught further up: its type, destructor and data live in the
    // file, which then stays mapped until the process ends.
    if (std::uncaught_exceptions() > 0)
        return;
    // The UNO runtime keeps type data that the module's own statics point
    // to; once the file is unmapped a leak checker counts it lost. Under
    // one the file stays mapped until the process ends.
#ifndef __SANITIZE_ADDRESS__
    if (std::getenv("ORVIK_KEEP_MODULES_MAPPED") == nullptr)
        dlclose(m_handle);
#endif
}

void LoadedModule::load()
{
    // What the module raised is copied and ends here, while its file is
    // still open: its type, its destructor and what it holds live there.
    std::string raised;
    try
    {
        m_xPlugin->load(m_host.context());
        return;
    }
    catch (const abi::__forced_unwind&)
    {
        throw;
    }
    catch (const css::uno::Exception& e)
    {
        raised = rtl::OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr();
    }
    catch (const std::exception& e)
    {
        raised = e.what();
    }
    catch (...)
    {
        raised = "an exception of an unknown kind";
    }
    throw ModuleLoadError(LoadFailure(m_host.part<UnreadableResources>().libraries, raised));
}

css::uno::XInterface* LoadedModule::callEntry() const { return m_entry(); }

std::string PluginModulePath(const Host& host) { return host.resolvePath("Plugins\\Tarvenix.api"); }

} // namespace host
