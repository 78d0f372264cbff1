#pragma once
// Loads a plug-in module file as the host does: open the file, take the
// object that vrk_getModule returns (count 0) into the host's own
// reference at once, then load it with the host's context. Going, it
// releases the events' handlers, then the module, then closes the file.

#include <memory>
#include <stdexcept>
#include <string>

#include <com/sun/star/uno/Reference.hxx>

#include <Orvik/Korvanta/Com/System/XPlugin.hpp>

#include "host/host.h"

namespace host {

struct ModuleLoadError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class LoadedModule
{
public:
    // Opens the file and takes the module object; throws ModuleLoadError.
    LoadedModule(Host& host, const std::string& path);
    // Releases the module; closes its file unless an exception is on its
    // way (its type may live in the file: it stays open).
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // XPlugin::load with the host's context. A failure throws
    // ModuleLoadError, whose text says what went wrong, the libraries whose
    // resources could not be read first. What the module raised has ended
    // by then: its type and the objects it holds live in the file, which
    // this object closes.
    void load();

    Reference<Orvik::Korvanta::Com::System::XPlugin> plugin() const { return m_xPlugin; }
    // The raw entry, for checks of what it returns.
    css::uno::XInterface* callEntry() const;

private:
    Host& m_host;
    void* m_handle = nullptr;
    css::uno::XInterface* (*m_entry)() = nullptr;
    Reference<Orvik::Korvanta::Com::System::XPlugin> m_xPlugin;
};

// The module file of the formula plug-in under the host's folder.
std::string PluginModulePath(const Host& host);

} // namespace host
