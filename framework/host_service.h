#pragma once
// Creates a host service through its generated constructor. The generated
// code calls the context's service manager without looking at it first, so
// a context without one is reported here, in the runtime's own words,
// before it would be used.

#include <utility>

#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/DeploymentException.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace Orvik { namespace Korvanta { namespace Com { namespace System {

inline void RequireServiceManager(const css::uno::Reference<css::uno::XComponentContext>& xContext)
{
    if (!xContext->getServiceManager().is())
        throw css::uno::DeploymentException("component context fails to supply service manager", xContext);
}

// CreateHostService<Resource::ResourceBundle>(xContext, strPath)
template <class Service, class... Args>
auto CreateHostService(const css::uno::Reference<css::uno::XComponentContext>& xContext, Args&&... args)
{
    RequireServiceManager(xContext);
    return Service::create(xContext, std::forward<Args>(args)...);
}

}}}} // namespace Orvik::Korvanta::Com::System
