#pragma once
// The component context that the host hands to a module's load.

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace host {

class Host;

css::uno::Reference<css::uno::XComponentContext> MakeHostContext(Host& host);
// Cuts the context off its host; a module that still holds it then finds
// no singletons or services.
void DisposeHostContext(const css::uno::Reference<css::uno::XComponentContext>& xContext);

} // namespace host
