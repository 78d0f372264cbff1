/*
 * Handles the tool and keyboard side of CQuilletMgr. It keeps the name of the host's current user
 * tool and adds a PreviewKeyDown handler between a press and its release so that Escape can
 * cancel. CancelSelection resets the selection to idle. Every delegate goes through m_delegates,
 * which the destructor disarms.
 */
#include "plugin/recog_tool.h"

#include <com/sun/star/uno/XComponentContext.hpp>

#include <Orvik/Korvanta/Com/System/Input/Keyboard.hpp>
#include <Orvik/Korvanta/Com/System/Input/XKeyboard.hpp>

#include "framework/delegate.h"
#include "framework/module_functions.h"
#include "plugin/host_access.h"

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using rtl::OUString;

const char kRecogToolName[] = "Plugins.Tarvenix.RecogTool";

bool IsOtherToolActive(const OUString& tool) { return tool != kRecogToolName; }

namespace {

Reference<System::XTunnelEvent> PreviewKeyDown()
{
    return System::Input::Keyboard::get(GetModule()->getComponentContext())->getPreviewKeyDown();
}

} // namespace

// -1 means no selection page; OnMouseMove and OnMouseLeftButtonUp check for it.
CQuilletMgr::CQuilletMgr()
    : m_bClickedOnce(false), m_rcSelection(0, 0, 0, 0), m_nClickCount(0), m_ptPress(0, 0), m_bSelecting(false),
      m_nSelectionPage(-1)
{
}

CQuilletMgr::~CQuilletMgr()
{
    // The host may still hold handlers made over this manager.
    m_delegates.disarmAll();
}

void CQuilletMgr::OnCurrentUserToolChanged(System::AttributeChangedEventArgs& args)
{
    OUString strTool;
    // A value that is not a string keeps the previous tool.
    if (args.NewValue >>= strTool)
        m_strCurrentUserTool = strTool;
}

void CQuilletMgr::OnDocFrameCreated(Document::DocFrameCreatedEventArgs& args)
{
    if (!args.Document.is())
        return;
    const Reference<System::XEvent> xWillClose = args.Document->getWillClose();
    if (!xWillClose.is())
        return;
    xWillClose->addHandler(m_delegates.track(System::MakeDelegate(this, &CQuilletMgr::OnWillClose)));
}

void CQuilletMgr::OnWillClose(Document::WillCloseEventArgs&) {}

void CQuilletMgr::RegisterKeyHandler()
{
    // Returns while a handler is held, so repeated presses add it only once.
    if (m_xEscapeHandler.is())
        return;
    Reference<css::uno::XInterface> xSource(GetActiveDocFrame(), css::uno::UNO_QUERY);
    Reference<System::XTunnelEvent> xPreviewKeyDown = PreviewKeyDown();
    if (!xPreviewKeyDown.is())
        return;
    m_xEscapeHandler = m_delegates.track(System::MakeDelegate(this, &CQuilletMgr::OnPreviewKeyDown));
    // Removed from this very source, whatever frame is active by then.
    m_xEscapeSource = xSource;
    xPreviewKeyDown->addHandler(xSource, m_xEscapeHandler);
}

void CQuilletMgr::UnregisterKeyHandler()
{
    if (!m_xEscapeHandler.is())
        return;
    Reference<System::XTunnelEvent> xPreviewKeyDown = PreviewKeyDown();
    // Without the event there is nothing to remove the handler from.
    if (xPreviewKeyDown.is())
        xPreviewKeyDown->removeHandler(m_xEscapeSource, m_xEscapeHandler);
    // Cleared even when the event could not be had, so the next press registers afresh.
    m_xEscapeHandler.clear();
    m_xEscapeSource.clear();
}

void CQuilletMgr::OnPreviewKeyDown(System::Input::KeyEventArgs& args)
{
    if (args.Key != System::Input::Key_ESCAPE)
        return;
    // Escape is consumed only while the first corner is placed. Otherwise it passes on to the
    // host, even when it also cancels.
    if (m_bSelecting)
        args.IsHandled = true;
    if (!IsOtherToolActive(m_strCurrentUserTool))
        CancelSelection();
}

void CQuilletMgr::CancelSelection()
{
    Reference<Document::XDocView> xView = GetActiveDocView();
    if (xView.is())
        xView->deselectAll();
    m_bSelecting = false;
    // Back to idle: count 0, an empty rectangle and no Escape handler. m_nSelectionPage and the
    // overlay stay, and the next first press sets the page anew.
    m_rcSelection = System::Geometry::Rect(0, 0, 0, 0);
    m_nClickCount = 0;
    UnregisterKeyHandler();
}
