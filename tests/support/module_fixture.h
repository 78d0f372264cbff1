#pragma once
// A stand-in host with the plug-in's module object made in this process,
// so tests can reach the module's internals. GetModule() finds the object
// through g_pModuleInstance, as it finds the one vrk_getModule makes.

#include <memory>

#include <com/sun/star/uno/Reference.hxx>

#include <Orvik/Korvanta/Com/System/XPlugin.hpp>

#include "host/host.h"
#include "plugin/app.h"

namespace testing_support {

// A fresh CTarvenixApp, held by the returned reference; it becomes the
// process's module object.
css::uno::Reference<Orvik::Korvanta::Com::System::XPlugin> MakeFreshModule(CTarvenixApp** ppApp = nullptr);

class ModuleInHost
{
public:
    explicit ModuleInHost(host::HostOptions options = {});
    // As the host goes: handlers released first, then the module.
    ~ModuleInHost();

    // load() with the host's context; UNO exceptions pass on.
    void load();

    host::Host& host() { return *m_host; }
    CTarvenixApp& app() { return *m_pApp; }
    const css::uno::Reference<Orvik::Korvanta::Com::System::XPlugin>& plugin() const { return m_xPlugin; }
    // Releases the module (as the host does at exit) while the host lives on.
    void releaseModule();

private:
    std::unique_ptr<host::Host> m_host;
    CTarvenixApp* m_pApp = nullptr;
    css::uno::Reference<Orvik::Korvanta::Com::System::XPlugin> m_xPlugin;
};

} // namespace testing_support
