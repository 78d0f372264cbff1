#pragma once
// A stand-in host with the plug-in's merged resource bundle (all four
// languages) and tool bars to bind, some held by the host and some only by
// the test, so a test can destroy them.

#include <gtest/gtest.h>

#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/weakref.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XToolBar.hpp>
#include <Orvik/Korvanta/Com/System/Resource/ResourceBundle.hpp>

#include "host/culture.h"
#include "host/host.h"
#include "host/main_window.h"
#include "host/tool_controls.h"

namespace bindings_test {

using css::uno::Reference;
using rtl::OUString;
namespace ocs = Orvik::Korvanta::Com::System;
namespace tools = Orvik::Korvanta::Com::Presentation::Windows::Tools;

class ControlsFixture : public testing::Test
{
protected:
    ControlsFixture() : m_host(host::HostOptions{})
    {
        m_xBundle = ocs::Resource::ResourceBundle::create(m_host.context(), "Plugins\\TarvenixRes_CHS.dll");
        for (const char* pLibrary :
             {"Plugins\\MargrelRes_CHT.dll", "Plugins\\MargrelRes_ENU.dll", "Plugins\\MargrelRes_JPN.dll"})
            m_xBundle->merge(ocs::Resource::ResourceBundle::create(m_host.context(), OUString::createFromAscii(pLibrary)));
    }

    // A tool bar that the main window holds, as one a module adds.
    rtl::Reference<host::ToolBar> hostToolBar()
    {
        host::TheMainWindow(m_host).addToolBar("", tools::ToolBarLeftTag_NEWROW, tools::ToolBarStyle_TOP);
        return host::ToolBars(m_host).back();
    }

    // A tool bar that only the test holds.
    rtl::Reference<host::ToolBar> ownToolBar()
    {
        return new host::ToolBar(m_host.part<host::UiState>(), "own", host::CultureNamed("CHS"));
    }

    // The text of string nId in a culture, as the bundle gives it.
    OUString text(sal_uInt32 nId, const char* culture)
    {
        return m_xBundle->getStringResourceById(nId)->toStringWithCulture(
            host::CultureNamed(OUString::createFromAscii(culture)));
    }

    host::Host m_host;
    Reference<ocs::Resource::XResourceBundle> m_xBundle;
};

// Runs f and returns the RuntimeException it raised; fails when it raised
// none.
template <class F> css::uno::RuntimeException RuntimeExceptionOf(F f)
{
    try
    {
        f();
    }
    catch (const css::uno::RuntimeException& e)
    {
        return e;
    }
    ADD_FAILURE() << "no RuntimeException";
    return css::uno::RuntimeException("none raised");
}

} // namespace bindings_test
