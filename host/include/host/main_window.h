#pragma once
// The host's main window: a multi-frame window that holds the document
// frames (one of them active), the menu bar and tool bars, the current user
// tool and the full-screen events.

#include <functional>
#include <vector>

#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <Orvik/DocViewer/XDocMultiFrame.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XMenuBar.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XToolBar.hpp>
#include <platform/win_types.h>

#include "host/events.h"
#include "host/host.h"

namespace host {

namespace win = Orvik::Korvanta::Com::Presentation::Windows;
namespace tools = Orvik::Korvanta::Com::Presentation::Windows::Tools;

class MainWindow : public cppu::WeakImplHelper1<Orvik::DocViewer::XDocMultiFrame>
{
public:
    explicit MainWindow(Host& host);

    // XWindow
    ocs::UnderlyingHandle SAL_CALL getUnderlyingHandle() override;
    // XFrame
    Reference<ocs::XBubbleEvent> SAL_CALL getFrameActivated() override { return m_xFrameActivated.get(); }
    // XMultiFrame
    Reference<win::XFrame> SAL_CALL getActiveFrame() override { return m_xActiveFrame; }
    Reference<tools::XMenuBar> SAL_CALL getMenuBar() override { return m_xMenuBar; }
    Reference<ocs::XEvent> SAL_CALL getenterFullScreen() override { return m_xEnterFullScreen.get(); }
    Reference<ocs::XEvent> SAL_CALL getquitFullScreen() override { return m_xQuitFullScreen.get(); }
    Reference<tools::XToolBar> SAL_CALL addToolBar(const rtl::OUString& strCaption, tools::ToolBarLeftTag nLeftTag,
                                                   tools::ToolBarStyle nStyle) override;
    // XDocMultiFrame
    rtl::OUString SAL_CALL getCurrentUserTool() override { return m_strCurrentUserTool; }
    void SAL_CALL setCurrentUserTool(const rtl::OUString& strTool) override;
    Reference<ocs::XEvent> SAL_CALL getCurrentUserToolChanged() override { return m_xCurrentUserToolChanged.get(); }
    Orvik::DocViewer::WindowMode SAL_CALL getFrameWindowMode() override { return m_eWindowMode; }

    // Host side.
    // The window's handle, as its UnderlyingHandle carries it: the window
    // that owns what the plug-in puts on the clipboard.
    HWND windowHandle() const { return m_hWnd; }
    // Makes frame the active one and raises FrameActivated from this window.
    void activateFrame(const Reference<win::XFrame>& xFrame);
    void setMenuBar(const Reference<tools::XMenuBar>& xMenuBar) { m_xMenuBar = xMenuBar; }
    void setToolBarMaker(std::function<Reference<tools::XToolBar>(const rtl::OUString&)> maker)
    {
        m_toolBarMaker = std::move(maker);
    }
    const std::vector<Reference<tools::XToolBar>>& toolBars() const { return m_toolBars; }
    // How each tool bar was asked to be placed, in the order they were added.
    struct ToolBarPlacement
    {
        tools::ToolBarLeftTag leftTag;
        tools::ToolBarStyle style;
    };
    const std::vector<ToolBarPlacement>& toolBarPlacements() const { return m_toolBarPlacements; }
    void enterFullScreen(Orvik::DocViewer::WindowMode eMode);
    void quitFullScreen();
    BubbleEvent& frameActivated() { return *m_xFrameActivated; }
    Event& currentUserToolChanged() { return *m_xCurrentUserToolChanged; }
    Event& enterFullScreenEvent() { return *m_xEnterFullScreen; }
    Event& quitFullScreenEvent() { return *m_xQuitFullScreen; }
    void releaseHandlers();

private:
    Host& m_host;
    HWND m_hWnd;
    rtl::Reference<BubbleEvent> m_xFrameActivated;
    rtl::Reference<Event> m_xEnterFullScreen;
    rtl::Reference<Event> m_xQuitFullScreen;
    rtl::Reference<Event> m_xCurrentUserToolChanged;
    Reference<win::XFrame> m_xActiveFrame;
    Reference<tools::XMenuBar> m_xMenuBar;
    std::function<Reference<tools::XToolBar>(const rtl::OUString&)> m_toolBarMaker;
    std::vector<Reference<tools::XToolBar>> m_toolBars;
    std::vector<ToolBarPlacement> m_toolBarPlacements;
    rtl::OUString m_strCurrentUserTool;
    Orvik::DocViewer::WindowMode m_eWindowMode = Orvik::DocViewer::WindowMode_NORMALMODE;
};

// The host's main window (made with the application state).
MainWindow& TheMainWindow(Host& host);

} // namespace host
