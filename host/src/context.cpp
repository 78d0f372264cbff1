/*
 * Builds the component context that a module receives. Singleton lookups under the /singletons/
 * prefix, and an optional service manager, both reach the host through a raw pointer.
 * DisposeHostContext clears that pointer in the context and in its manager; after that every
 * lookup gives an empty Any and every create gives an empty reference. A module that keeps the
 * context past the host's life therefore gets nothing back and does not reach the host.
 */
#include "context.h"

#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/implbase2.hxx>

#include "host/host.h"

namespace host {

using css::lang::XMultiComponentFactory;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::XComponentContext;
using css::uno::XInterface;

namespace {

const char kSingletonPrefix[] = "/singletons/";

class ServiceManager : public cppu::WeakImplHelper1<XMultiComponentFactory>
{
public:
    explicit ServiceManager(Host* pHost) : m_pHost(pHost) {}
    void detach() { m_pHost = nullptr; }

    Reference<XInterface> SAL_CALL createInstanceWithContext(const OUString& name,
                                                             const Reference<XComponentContext>&) override
    {
        return m_pHost ? m_pHost->createService(name, Sequence<Any>()) : Reference<XInterface>();
    }

    Reference<XInterface> SAL_CALL createInstanceWithArgumentsAndContext(const OUString& name,
                                                                         const Sequence<Any>& args,
                                                                         const Reference<XComponentContext>&) override
    {
        return m_pHost ? m_pHost->createService(name, args) : Reference<XInterface>();
    }

    // Lists no names, although the host can still create services by name.
    Sequence<OUString> SAL_CALL getAvailableServiceNames() override { return Sequence<OUString>(); }

private:
    Host* m_pHost;
};

class Context : public cppu::WeakImplHelper1<XComponentContext>
{
public:
    // With the noServiceManager option the context has no manager, and getServiceManager returns
    // an empty reference.
    explicit Context(Host* pHost)
        : m_pHost(pHost), m_xManager(pHost->options().noServiceManager ? nullptr : new ServiceManager(pHost))
    {
    }

    void detach()
    {
        m_pHost = nullptr;
        // The cast holds because the constructor is the only place that sets m_xManager, and it
        // sets it only to a ServiceManager.
        if (m_xManager.is())
            static_cast<ServiceManager*>(m_xManager.get())->detach();
    }

    Any SAL_CALL getValueByName(const OUString& name) override
    {
        if (m_pHost == nullptr || !name.startsWith(kSingletonPrefix))
            return Any();
        // The prefix is stripped before the host lookup, so /singletons/X asks the host for X. A
        // name without the prefix, or an unknown singleton, gives an empty Any.
        Reference<XInterface> xSingleton = m_pHost->singleton(name.copy(RTL_CONSTASCII_LENGTH(kSingletonPrefix)));
        return xSingleton.is() ? Any(xSingleton) : Any();
    }

    Reference<XMultiComponentFactory> SAL_CALL getServiceManager() override { return m_xManager; }

private:
    Host* m_pHost;
    Reference<XMultiComponentFactory> m_xManager;
};

} // namespace

Reference<XComponentContext> MakeHostContext(Host& host) { return new Context(&host); }

void DisposeHostContext(const Reference<XComponentContext>& xContext)
{
    // A context not made by MakeHostContext is left untouched.
    if (auto* pContext = dynamic_cast<Context*>(xContext.get()))
        pContext->detach();
}

} // namespace host
