#include "support/module_fixture.h"

#include <new>

#include <rtl/alloc.h>

namespace testing_support {

using css::uno::Reference;
using Orvik::Korvanta::Com::System::XPlugin;

Reference<XPlugin> MakeFreshModule(CTarvenixApp** ppApp)
{
    void* pMemory = rtl_allocateMemory(sizeof(CTarvenixApp));
    auto* pApp = ::new (pMemory) CTarvenixApp();
    g_pModuleInstance = ModuleInstance{pApp, true};
    if (ppApp)
        *ppApp = pApp;
    return Reference<XPlugin>(pApp);
}

ModuleInHost::ModuleInHost(host::HostOptions options)
    : m_host(std::make_unique<host::Host>(std::move(options))), m_xPlugin(MakeFreshModule(&m_pApp))
{
}

ModuleInHost::~ModuleInHost()
{
    m_host->releaseEventHandlers();
    releaseModule();
    m_host.reset();
}

void ModuleInHost::load() { m_xPlugin->load(m_host->context()); }

void ModuleInHost::releaseModule()
{
    // A second release, or the destructor after an explicit one, returns here at once.
    if (!m_xPlugin.is())
        return;
    m_xPlugin.clear();
    m_pApp = nullptr;
}

} // namespace testing_support
