#pragma once
// The stand-in "Orvik Reader": a component context with the host's
// singletons and services, built from components that install themselves,
// and the loading of a plug-in module file as the real host does it.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/weak.hxx>
#include <rtl/ustring.hxx>

namespace host {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::XComponentContext;
using css::uno::XInterface;
using rtl::OUString;

struct HostOptions
{
    // The folder that holds Plugins/; relative resource paths resolve here.
    std::string folder;
    OUString applicationName = "Orvik Reader";
    OUString culture = "CHS";
    bool embedding = false;
    bool filePrinting = false;
    // Dotted names of singletons and services this host does not supply.
    std::set<OUString> missing;
    // A host whose context gives no service manager at all.
    bool noServiceManager = false;
};

class Host;

using ServiceFactory = std::function<Reference<XInterface>(Host&, const Sequence<Any>& args)>;
using SingletonFactory = std::function<Reference<XInterface>(Host&)>;

// Each host component registers an installer through a static
// HostComponent; every Host runs all of them.
struct HostComponent
{
    explicit HostComponent(void (*install)(Host&));
};

class Host
{
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const HostOptions& options() const { return m_options; }
    Reference<XComponentContext> context() const { return m_xContext; }

    void addService(const OUString& name, ServiceFactory factory);
    void addSingleton(const OUString& name, SingletonFactory factory);
    // The usual singleton: an Impl made over this host's part State.
    template <class Impl, class State> void addSingletonOverPart(const OUString& name)
    {
        addSingleton(name, [](Host& host) -> Reference<XInterface> {
            return static_cast<cppu::OWeakObject*>(new Impl(host.part<State>()));
        });
    }

    // The object behind a singleton, made on first use; null when missing.
    Reference<XInterface> singleton(const OUString& name);
    Reference<XInterface> createService(const OUString& name, const Sequence<Any>& args);
    bool supplies(const OUString& name) const;

    // A relative host path ("Plugins\\X.dll") as a path on this machine.
    std::string resolvePath(const OUString& hostPath) const;

    // State of one component, made on first use and kept for the host's life.
    template <class T> T& part()
    {
        auto& slot = m_parts[std::type_index(typeid(T))];
        if (!slot)
            slot = std::shared_ptr<void>(new T(*this), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }

    // Called before the module goes, so that no event keeps its delegates.
    void addShutdownHook(std::function<void()> hook) { m_shutdownHooks.push_back(std::move(hook)); }
    void releaseEventHandlers();

private:
    HostOptions m_options;
    std::map<OUString, ServiceFactory> m_services;
    std::map<OUString, SingletonFactory> m_singletonFactories;
    std::map<OUString, Reference<XInterface>> m_singletons;
    std::map<std::type_index, std::shared_ptr<void>> m_parts;
    std::vector<std::function<void()>> m_shutdownHooks;
    Reference<XComponentContext> m_xContext;
};

// The folder of the running executable (where Plugins/ sits in the build).
std::string ExecutableFolder();

} // namespace host
