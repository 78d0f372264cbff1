/*
 * Implements the main window: a handle drawn from a counter, tool bars made through a maker
 * callback, the current user tool, the active frame and the window mode. Each change stores the
 * new state first and then raises its own event with the window as sender, so handlers can read
 * the state back. releaseHandlers empties all four events. The host's window is reached through
 * its ApplicationState part.
 */
#include "host/main_window.h"

#include <atomic>

#include <Orvik/Korvanta/Com/Presentation/Windows/FrameActivatedEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/AttributeChangedEventArgs.hpp>

#include "host/application.h"

namespace host {

namespace {

// Window handles are 32-bit values on the host's platform; each main
// window gets its own, below 2^31 so that the 32-bit form keeps it.
HWND NewWindowHandle()
{
    // Steps of 0x10 from the start value: the first window gets 0x00020010 and the next
    // 0x00020020.
    static std::atomic<uintptr_t> next{0x00020010};
    return reinterpret_cast<HWND>(next.fetch_add(0x10));
}

} // namespace

MainWindow::MainWindow(Host& host)
    : m_host(host), m_hWnd(NewWindowHandle()), m_xFrameActivated(new BubbleEvent), m_xEnterFullScreen(new Event),
      m_xQuitFullScreen(new Event), m_xCurrentUserToolChanged(new Event)
{
}

ocs::UnderlyingHandle SAL_CALL MainWindow::getUnderlyingHandle()
{
    return ocs::UnderlyingHandle(ocs::UnderlyingType_WIN32_HWND, reinterpret_cast<uintptr_t>(m_hWnd));
}

Reference<tools::XToolBar> SAL_CALL MainWindow::addToolBar(const rtl::OUString& strCaption,
                                                           tools::ToolBarLeftTag nLeftTag, tools::ToolBarStyle nStyle)
{
    // Without a maker no tool bar is made; an empty result from the maker is returned but not
    // kept.
    if (!m_toolBarMaker)
        return Reference<tools::XToolBar>();
    Reference<tools::XToolBar> xToolBar = m_toolBarMaker(strCaption);
    if (xToolBar.is())
    {
        // The two lists stay parallel: index i of each describes the same tool bar.
        m_toolBars.push_back(xToolBar);
        m_toolBarPlacements.push_back(ToolBarPlacement{nLeftTag, nStyle});
    }
    return xToolBar;
}

void SAL_CALL MainWindow::setCurrentUserTool(const rtl::OUString& strTool)
{
    // The old value is kept so it can be reported; the event is raised even when the tool is
    // unchanged.
    const rtl::OUString strOld = m_strCurrentUserTool;
    m_strCurrentUserTool = strTool;
    ocs::AttributeChangedEventArgs args;
    args.Sender = static_cast<cppu::OWeakObject*>(this);
    args.OldValue <<= strOld;
    args.NewValue <<= strTool;
    m_xCurrentUserToolChanged->raise(args);
}

void MainWindow::activateFrame(const Reference<win::XFrame>& xFrame)
{
    m_xActiveFrame = xFrame;
    win::FrameActivatedEventArgs args;
    args.Sender = static_cast<cppu::OWeakObject*>(this);
    args.Frame = xFrame;
    Reference<XInterface> xSelf(static_cast<cppu::OWeakObject*>(this));
    // The frame-activated route holds only the window itself.
    m_xFrameActivated->raise(std::vector<Reference<XInterface>>{xSelf}, args);
}

void MainWindow::enterFullScreen(Orvik::DocViewer::WindowMode eMode)
{
    m_eWindowMode = eMode;
    ocs::EventArgs args;
    args.Sender = static_cast<cppu::OWeakObject*>(this);
    m_xEnterFullScreen->raise(args);
}

void MainWindow::quitFullScreen()
{
    m_eWindowMode = Orvik::DocViewer::WindowMode_NORMALMODE;
    ocs::EventArgs args;
    args.Sender = static_cast<cppu::OWeakObject*>(this);
    m_xQuitFullScreen->raise(args);
}

void MainWindow::releaseHandlers()
{
    m_xFrameActivated->clear();
    m_xEnterFullScreen->clear();
    m_xQuitFullScreen->clear();
    m_xCurrentUserToolChanged->clear();
}

// Requires the ApplicationState part to hold a main window.
MainWindow& TheMainWindow(Host& host) { return *host.part<ApplicationState>().mainWindow; }

} // namespace host
