#pragma once
// Host objects the stand-in host never makes: an application that is no
// reader, a main window that is no multi-frame window, and one that is a
// multi-frame window but not the document viewer's. The last two forward
// to the host's own main window, so its menus, tool bars and events still
// serve.

#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/Presentation/Windows/XMultiFrame.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/XTopWindow.hpp>
#include <Orvik/Korvanta/Com/System/XApplication.hpp>

#include "host/main_window.h"

namespace menu_test {

namespace ocs = Orvik::Korvanta::Com::System;
namespace win = Orvik::Korvanta::Com::Presentation::Windows;
namespace tools = Orvik::Korvanta::Com::Presentation::Windows::Tools;
using css::uno::Reference;

// The host's application seen through XApplication alone, without XReader.
class ApplicationOnly : public cppu::WeakImplHelper1<ocs::XApplication>
{
public:
    explicit ApplicationOnly(const Reference<ocs::XApplication>& xInner) : m_xInner(xInner) {}

    rtl::OUString SAL_CALL getName() override { return m_xInner->getName(); }
    void SAL_CALL setName(const rtl::OUString&) override {}
    sal_Bool SAL_CALL getIsRenamable() override { return false; }
    rtl::OUString SAL_CALL getDirectory() override { return m_xInner->getDirectory(); }
    rtl::OUString SAL_CALL getUrl() override { return m_xInner->getUrl(); }
    rtl::OUString SAL_CALL getDescription() override { return m_xInner->getDescription(); }
    ocs::Version SAL_CALL getVersion() override { return m_xInner->getVersion(); }
    Reference<css::uno::XComponentContext> SAL_CALL getComponentContext() override
    {
        return m_xInner->getComponentContext();
    }
    sal_Bool SAL_CALL getIsUnloadable() override { return false; }
    Reference<ocs::Resource::XResourceBundle> SAL_CALL getResourceBundle() override { return nullptr; }
    void SAL_CALL setResourceBundle(const Reference<ocs::Resource::XResourceBundle>&) override {}
    void SAL_CALL load(const Reference<css::uno::XComponentContext>&) override {}
    void SAL_CALL unload() override {}
    Reference<win::XTopWindow> SAL_CALL getMainWindow() override { return m_xInner->getMainWindow(); }
    Reference<ocs::Threading::XThread> SAL_CALL getMainThread() override { return m_xInner->getMainThread(); }

private:
    Reference<ocs::XApplication> m_xInner;
};

// A top window and nothing more.
class PlainWindow : public cppu::WeakImplHelper1<win::XTopWindow>
{
public:
    ocs::UnderlyingHandle SAL_CALL getUnderlyingHandle() override { return ocs::UnderlyingHandle(); }
};

// The host's main window seen as a multi-frame window, without
// XDocMultiFrame: no current user tool, no window mode.
class MultiFrameOnly : public cppu::WeakImplHelper1<win::XMultiFrame>
{
public:
    explicit MultiFrameOnly(host::MainWindow& window) : m_xInner(&window) {}

    ocs::UnderlyingHandle SAL_CALL getUnderlyingHandle() override { return m_xInner->getUnderlyingHandle(); }
    Reference<ocs::XBubbleEvent> SAL_CALL getFrameActivated() override { return m_xInner->getFrameActivated(); }
    Reference<win::XFrame> SAL_CALL getActiveFrame() override { return m_xInner->getActiveFrame(); }
    Reference<tools::XMenuBar> SAL_CALL getMenuBar() override { return m_xInner->getMenuBar(); }
    Reference<ocs::XEvent> SAL_CALL getenterFullScreen() override { return m_xInner->getenterFullScreen(); }
    Reference<ocs::XEvent> SAL_CALL getquitFullScreen() override { return m_xInner->getquitFullScreen(); }
    Reference<tools::XToolBar> SAL_CALL addToolBar(const rtl::OUString& strCaption, tools::ToolBarLeftTag nLeftTag,
                                                   tools::ToolBarStyle nStyle) override
    {
        return m_xInner->addToolBar(strCaption, nLeftTag, nStyle);
    }

private:
    rtl::Reference<host::MainWindow> m_xInner;
};

} // namespace menu_test
