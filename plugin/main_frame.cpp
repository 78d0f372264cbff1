// The module's wiring to the host's main window: the menu entries, the tool
// manager, and the frame, document, tool and full-screen events.

#include <new>

#include <Orvik/BookViewer/ViewerEntry.hpp>
#include <Orvik/DocViewer/XDocMultiFrame.hpp>
#include <Orvik/Korvanta/Com/Document/DocTemplateManager.hpp>
#include <Orvik/Korvanta/Com/Document/XDocTemplate.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/XMultiFrame.hpp>
#include <Orvik/Reader/XReader.hpp>

#include "framework/delegate.h"
#include "framework/module_functions.h"
#include "plugin/app.h"
#include "plugin/menu_and_tool_bar.h"
#include "plugin/recog_tool.h"

using namespace Orvik::Korvanta::Com::System;
using Orvik::DocViewer::XDocMultiFrame;
using Orvik::Korvanta::Com::Presentation::Windows::XMultiFrame;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using rtl::OUString;

namespace {

// The host's file-extension keys of its templates, in the order asked.
const char* const kDocTemplates[] = {"QAV", "PDF", "TXT", "EPUB", "QAVX"};

// Skips silently when the host offers no event or no delegate was made.
void AddHandler(const Reference<XEvent>& xEvent, const Reference<XDelegate>& xHandler)
{
    if (xEvent.is() && xHandler.is())
        xEvent->addHandler(xHandler);
}

} // namespace

void CTarvenixApp::AttachMainFrame(const Reference<XApplication>& xApplication)
{
    // No application object: neither a reader nor a main window.
    if (!xApplication.is())
        return;
    // Both are needed: the main window as a multi-frame window and the application as a reader.
    // Without either, nothing is attached.
    const Reference<XMultiFrame> xFrame(xApplication->getMainWindow(), UNO_QUERY);
    const Reference<Orvik::Reader::XReader> xReader(xApplication, UNO_QUERY);
    if (!xReader.is() || !xFrame.is())
        return;

    // Read once here; they decide below whether the menu, tool bar and full-screen handlers are
    // set up, and InitBookViewer passes them on.
    m_bEmbedding = xReader->getEmbedding();
    m_bFilePrinting = xReader->getFilePrinting();

    if (!m_bFilePrinting)
    {
        // On a repeated attach, the previous instance's delegate tracker is listed in
        // m_replacedDelegates before the pointer is replaced.
        if (m_pMenuAndToolBar != nullptr)
            m_replacedDelegates.push_back(&m_pMenuAndToolBar->Delegates());
        // nothrow new: on allocation failure attaching stops here, without a tool manager or any
        // handlers.
        m_pMenuAndToolBar = new (std::nothrow) CMenuAndToolBar();
        if (m_pMenuAndToolBar == nullptr)
            return;
        m_pMenuAndToolBar->CreateMenu(xFrame);
        m_pMenuAndToolBar->CreateToolBar(xFrame);
    }

    // As with the menu object, a previous manager's delegates are listed before the pointer is
    // replaced.
    if (m_pQuilletMgr != nullptr)
        m_replacedDelegates.push_back(&m_pQuilletMgr->m_delegates);
    m_pQuilletMgr = new (std::nothrow) CQuilletMgr();
    if (m_pQuilletMgr == nullptr)
        return;
    CQuilletMgr& manager = *m_pQuilletMgr;
    // The idle state FinishSelection expects: no clicks counted, no selection page (-1) and empty
    // rectangles.
    manager.m_nClickCount = 0;
    manager.m_bSelecting = false;
    manager.m_nSelectionPage = -1;
    manager.m_rcSelection = Geometry::Rect(0.0, 0.0, 0.0, 0.0);
    manager.m_ptPress = Geometry::Point(0.0, 0.0);

    // Must follow the allocation above, since it builds its delegate over m_pQuilletMgr and tracks
    // it there.
    SubscribeDocFrameCreated();

    // Tracked in the manager's own tracker, so these handlers belong with the manager rather than
    // with the app.
    const Reference<XDelegate> xOnFrameActivated =
        manager.m_delegates.track(MakeDelegate(&manager, &CQuilletMgr::OnFrameActivated));
    const Reference<XBubbleEvent> xFrameActivated = xFrame->getFrameActivated();
    if (xOnFrameActivated.is() && xFrameActivated.is())
        xFrameActivated->addHandler(Reference<css::uno::XInterface>(xFrame, UNO_QUERY), xOnFrameActivated);

    // Queried afresh from GetApplication() as the viewer's multi-frame; without that interface,
    // tool changes are not followed.
    const Reference<XDocMultiFrame> xDocMultiFrame(GetApplication()->getMainWindow(), UNO_QUERY);
    if (xDocMultiFrame.is())
        AddHandler(xDocMultiFrame->getCurrentUserToolChanged(),
                   manager.m_delegates.track(MakeDelegate(&manager, &CQuilletMgr::OnCurrentUserToolChanged)));

    // Full-screen handlers are attached only in a standalone session that is not printing a file;
    // they are tracked in the app's tracker.
    if (!m_bFilePrinting && !m_bEmbedding)
    {
        AddHandler(xFrame->getenterFullScreen(),
                   m_delegates.track(MakeDelegate(this, &CTarvenixApp::OnEnterFullScreen)));
        AddHandler(xFrame->getquitFullScreen(),
                   m_delegates.track(MakeDelegate(this, &CTarvenixApp::OnQuitFullScreen)));
    }
}

void CTarvenixApp::SubscribeDocFrameCreated()
{
    // One delegate for every template.
    const Reference<XDelegate> xHandler =
        m_pQuilletMgr->m_delegates.track(MakeDelegate(m_pQuilletMgr, &CQuilletMgr::OnDocFrameCreated));
    // Templates the host does not have are skipped; each one found receives the same delegate.
    for (const char* pName : kDocTemplates)
    {
        const Reference<Orvik::Korvanta::Com::Document::XDocTemplate> xTemplate =
            Orvik::Korvanta::Com::Document::DocTemplateManager::get(m_xContext)->getTemplate(
                OUString::createFromAscii(pName));
        if (xTemplate.is())
            AddHandler(xTemplate->getDocFrameCreated(), xHandler);
    }
}

void CTarvenixApp::OnEnterFullScreen(EventArgs&)
{
    const Reference<XDocMultiFrame> xMainWindow(GetApplication()->getMainWindow(), UNO_QUERY);
    if (!xMainWindow.is())
        return;
    // Only reading mode starts the book viewer; other full-screen modes do nothing.
    if (xMainWindow->getFrameWindowMode() == Orvik::DocViewer::WindowMode_READINGMODE)
        InitBookViewer();
}

void CTarvenixApp::OnQuitFullScreen(EventArgs&) {}

void CTarvenixApp::InitBookViewer()
{
    const Reference<Orvik::BookViewer::XViewerEntry> xViewerEntry = Orvik::BookViewer::ViewerEntry::get(m_xContext);
    if (!xViewerEntry.is())
        return;
    // Passes the flags read in AttachMainFrame together with m_seqResName.
    xViewerEntry->initComponent(m_bEmbedding, m_bFilePrinting, m_seqResName);
}
