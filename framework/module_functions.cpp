/*
 * Each helper reaches the host afresh from the module object that vrk_getModule hands out. The
 * module's component context leads to the Modules and Threads singletons, and its resource bundle
 * leads to the strings. LoadResourceString takes the culture of the current host thread and passes
 * it through LoadResourceStringWithCulture to GetStringResource.
 */
#include "module_functions.h"

#include <com/sun/star/uno/XComponentContext.hpp>

#include <Orvik/Korvanta/Com/System/Globalization/XCultureSensitive.hpp>
#include <Orvik/Korvanta/Com/System/Modules.hpp>
#include <Orvik/Korvanta/Com/System/Threading/Threads.hpp>

#include "module_entry.h"

using namespace Orvik::Korvanta::Com::System;
using css::uno::Reference;
using css::uno::UNO_QUERY;

Reference<XModule> GetModule()
{
    // UNO_QUERY asks the returned interface for XModule. The result is null when it does not
    // support it.
    return Reference<XModule>(vrk_getModule(), UNO_QUERY);
}

Reference<XApplication> GetApplication()
{
    return Modules::get(GetModule()->getComponentContext())->getApplication();
}

Reference<Threading::XThread> GetCurrentHostThread()
{
    return Threading::Threads::get(GetModule()->getComponentContext())->getCurrentThread();
}

Reference<Threading::XThread> GetMainHostThread()
{
    return GetApplication()->getMainThread();
}

Reference<Resource::XStringResource> GetStringResource(sal_uInt32 nId)
{
    // The host may clear the module's bundle at any time.
    const Reference<Resource::XResourceBundle> xBundle = GetModule()->getResourceBundle();
    if (!xBundle.is())
        return Reference<Resource::XStringResource>();
    return xBundle->getStringResourceById(nId);
}

rtl::OUString LoadResourceStringWithCulture(sal_uInt32 nId, const Reference<Globalization::XCulture>& xCulture)
{
    const Reference<Resource::XStringResource> xString = GetStringResource(nId);
    if (!xString.is())
        return rtl::OUString();
    return xString->toStringWithCulture(xCulture);
}

rtl::OUString LoadResourceString(sal_uInt32 nId)
{
    // The thread object is queried for XCultureSensitive to reach its culture.
    Reference<Globalization::XCultureSensitive> xThread(GetCurrentHostThread(), UNO_QUERY);
    return LoadResourceStringWithCulture(nId, xThread->getCulture());
}
