/*
 * Reaches the host's current objects from the application's main window. GetActiveFrame is the
 * common start: the main window must be a multi-frame window. Its active frame is queried as a
 * document frame, and that frame gives the document and the view. Each getter re-queries on every
 * call and stops with a null reference, or -1 for the page number, at the first missing link.
 * LogAction combines the document and page getters with the app's log.
 */
#include "plugin/host_access.h"

#include <Orvik/Korvanta/Com/Presentation/Windows/XMultiFrame.hpp>
#include <Orvik/Korvanta/Com/System/Diagnostics/ActInfo.hpp>
#include <Orvik/Korvanta/Com/System/Globalization/XCultureSensitive.hpp>
#include <Orvik/Korvanta/Com/System/Input/XInputEntry.hpp>

#include "framework/module_functions.h"
#include "framework/utilities.h"
#include "plugin/app.h"

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using rtl::OUString;

namespace {

const sal_uInt32 kMenuCaptionId = 109;

// Null when the main window is not a multi-frame window.
Reference<Presentation::Windows::XFrame> GetActiveFrame()
{
    Reference<Presentation::Windows::XMultiFrame> xMainWindow(GetApplication()->getMainWindow(), UNO_QUERY);
    if (!xMainWindow.is())
        return Reference<Presentation::Windows::XFrame>();
    return xMainWindow->getActiveFrame();
}

} // namespace

OUString GetMenuCaption()
{
    // The caption is loaded in the main host thread's culture because CreateMenuItems finds the
    // host menu by comparing caption text.
    Reference<System::Globalization::XCultureSensitive> xThread(GetMainHostThread(), UNO_QUERY);
    return LoadResourceStringWithCulture(kMenuCaptionId, xThread->getCulture());
}

Reference<Document::XDocFrame> GetActiveDocFrame()
{
    // A frame that is not a document frame also gives null here.
    return Reference<Document::XDocFrame>(GetActiveFrame(), UNO_QUERY);
}

Reference<Document::XDocument> GetActiveDocument()
{
    Reference<Document::XDocFrame> xFrame = GetActiveDocFrame();
    if (!xFrame.is())
        return Reference<Document::XDocument>();
    return Reference<Document::XDocument>(xFrame->getDocument(), UNO_QUERY);
}

Reference<Document::XDocView> GetActiveDocView()
{
    Reference<Document::XDocFrame> xFrame = GetActiveDocFrame();
    if (!xFrame.is())
        return Reference<Document::XDocView>();
    return xFrame->getDocView();
}

sal_Int32 GetCurrentPageNumber()
{
    Reference<Document::XDocView> xView = GetActiveDocView();
    if (!xView.is())
        return -1;
    Reference<Document::XDocPage> xPage = xView->getCurrentPage();
    if (!xPage.is())
        return -1;
    // getPageIndex is 0-based; adding 1 gives the number the user sees, so index 0 becomes page 1.
    return xPage->getPageIndex() + 1;
}

void FocusActiveDocView()
{
    Reference<System::Input::XInputEntry> xEntry(GetActiveDocView(), UNO_QUERY);
    if (xEntry.is())
        xEntry->focus();
}

void LogAction(CTarvenixApp* app, const OUString& strOperType)
{
    // A load that failed before it took the log leaves the menu entry in
    // place; its clicks then record nothing.
    if (!app->m_xLog.is())
        return;
    Reference<Document::XDocument> xDocument = GetActiveDocument();
    if (!xDocument.is())
        return;
    const OUString strUrl = xDocument->getUrl();
    System::Diagnostics::ActInfo info(OUString(), OUString(), 0);
    info.strOperTime = FormatLocalTime();
    info.strOperType = strOperType;
    // With no current page the -1 from GetCurrentPageNumber converts to 4294967295 under the
    // unsigned cast.
    info.nPage = static_cast<sal_uInt32>(GetCurrentPageNumber());
    app->m_xLog->recordActInfo(strUrl, info);
}
