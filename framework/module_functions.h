#pragma once
// The ways from anywhere in the plug-in to the module object, the host
// application, the host's thread objects and the module's localized
// strings. Each starts again from the module object and keeps nothing.
// They expect a loaded module inside a host that supplies every link,
// save the resource bundle and the string resource: without either a
// string resource is null and its text empty.

#include <com/sun/star/uno/Reference.hxx>
#include <rtl/ustring.hxx>

#include <Orvik/Korvanta/Com/System/Globalization/XCulture.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XStringResource.hpp>
#include <Orvik/Korvanta/Com/System/Threading/XThread.hpp>
#include <Orvik/Korvanta/Com/System/XApplication.hpp>
#include <Orvik/Korvanta/Com/System/XModule.hpp>

css::uno::Reference<Orvik::Korvanta::Com::System::XModule> GetModule();
css::uno::Reference<Orvik::Korvanta::Com::System::XApplication> GetApplication();
css::uno::Reference<Orvik::Korvanta::Com::System::Threading::XThread> GetCurrentHostThread();
css::uno::Reference<Orvik::Korvanta::Com::System::Threading::XThread> GetMainHostThread();
css::uno::Reference<Orvik::Korvanta::Com::System::Resource::XStringResource> GetStringResource(sal_uInt32 nId);
rtl::OUString LoadResourceStringWithCulture(
    sal_uInt32 nId, const css::uno::Reference<Orvik::Korvanta::Com::System::Globalization::XCulture>& xCulture);
rtl::OUString LoadResourceString(sal_uInt32 nId);
