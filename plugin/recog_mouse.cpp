/*
 * Turns mouse input on document views into a two-press rectangular selection on one page, and a
 * double click into a whole-page copy. SubscribeMouseEvents hooks move, press, release and
 * cursor-query handlers to each view once, when its frame is activated. A first single press fixes
 * the selection page and the first corner, moves then track the end on that page, and a second
 * single press sets the end through ConstrainToSquare. The release hands over to FinishSelection.
 * The handlers share m_nClickCount, m_nSelectionPage, m_rcSelection and the overlay that draws
 * them.
 */
#include <algorithm>

#include <com/sun/star/uno/XComponentContext.hpp>

#include <Orvik/Korvanta/Com/Document/DocPageRegion.hpp>
#include <Orvik/Korvanta/Com/Document/DocViewCursorState.hpp>
#include <Orvik/Korvanta/Com/Document/XDocPageCell.hpp>
#include <Orvik/Korvanta/Com/Document/XDocPageElement.hpp>
#include <Orvik/Korvanta/Com/Document/XDocPageOuter.hpp>
#include <Orvik/Korvanta/Com/System/Input/Mouse.hpp>
#include <Orvik/Korvanta/Com/System/Input/XMouse.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XCursorResource.hpp>

#include "framework/delegate.h"
#include "framework/geometry.h"
#include "framework/module_functions.h"
#include "plugin/app.h"
#include "plugin/capture.h"
#include "plugin/host_access.h"
#include "plugin/recog_tool.h"

using namespace Orvik::Korvanta::Com;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::XInterface;
using System::Geometry::Point;
using System::Geometry::Rect;

namespace {

// Looked up in the app's resource bundle by OnQueryCursor.
const sal_uInt32 kSelectionCursorId = 110;

// The page under a screen position in a view, or null.
Reference<Document::XDocPage> PageHit(const Reference<Document::XDocView>& xView, const Point& ptScreen)
{
    // The hit test works in view coordinates, so the screen point is transformed first; a hit that
    // is not an XDocPage yields null through UNO_QUERY.
    const Point ptView = xView->transformPointFromScreen(ptScreen);
    return Reference<Document::XDocPage>(xView->hitTestAtPoint(ptView, cppu::UnoType<Document::XDocPage>::get()),
                                         UNO_QUERY);
}

// From the page's origin to the far corner of its visual bounds.
Rect PageBox(const Reference<Document::XDocPage>& xPage)
{
    const Rect bounds = xPage->getVisualBounds().Value;
    // The box starts at 0, 0 and takes the bounds' offset into its size: bounds at 10, 20 sized
    // 100 x 200 give 0, 0, 110, 220.
    return Rect(0, 0, bounds.X + bounds.Width, bounds.Y + bounds.Height);
}

Reference<Document::XDocPage> OverlayPage(const Reference<Presentation::Widgets::XCustomWidget>& xOverlay)
{
    return Reference<Document::XDocPage>(xOverlay->getParent(), UNO_QUERY);
}

} // namespace

// Each activation tries again with the active frame's view; repeats are filtered in
// SubscribeMouseEvents.
void CQuilletMgr::OnFrameActivated(Presentation::Windows::FrameActivatedEventArgs&)
{
    const Reference<Document::XDocFrame> xFrame = GetActiveDocFrame();
    if (xFrame.is())
        SubscribeMouseEvents(xFrame);
}

void CQuilletMgr::SubscribeMouseEvents(const Reference<Document::XDocFrame>& frame)
{
    if (!frame.is())
        return;
    const Reference<XInterface> xSource(frame->getDocView(), UNO_QUERY);
    // A frame without a view has nothing whose mouse could be followed.
    if (!xSource.is())
        return;

    // One set of handlers per view, however often its frame is activated:
    // a second set would act twice on every event.
    m_subscribedViews.erase(std::remove_if(m_subscribedViews.begin(), m_subscribedViews.end(),
                                           [](const css::uno::WeakReference<Document::XDocView>& xWeak) {
                                               // Dead entries are dropped before the scan, so the
                                               // list does not keep growing with closed views.
                                               return !Reference<Document::XDocView>(xWeak).is();
                                           }),
                            m_subscribedViews.end());
    // Views are compared as XInterface, so the same view reached through another interface still
    // matches.
    for (const auto& xWeak : m_subscribedViews)
        if (Reference<XInterface>(Reference<Document::XDocView>(xWeak), UNO_QUERY) == xSource)
            return;

    const Reference<System::Input::XMouse> xMouse =
        System::Input::Mouse::get(GetModule()->getComponentContext());
    xMouse->getMouseMove()->addHandler(
        xSource, m_delegates.track(System::MakeDelegate(this, &CQuilletMgr::OnMouseMove)));
    xMouse->getMouseLeftButtonDown()->addHandler(
        xSource, m_delegates.track(System::MakeDelegate(this, &CQuilletMgr::OnMouseLeftButtonDown)));
    xMouse->getMouseLeftButtonUp()->addHandler(
        xSource, m_delegates.track(System::MakeDelegate(this, &CQuilletMgr::OnMouseLeftButtonUp)));
    xMouse->getQueryCursor()->addHandler(
        xSource, m_delegates.track(System::MakeDelegate(this, &CQuilletMgr::OnQueryCursor)));
    m_subscribedViews.emplace_back(Reference<Document::XDocView>(xSource, UNO_QUERY));
}

void CQuilletMgr::OnQueryCursor(System::Input::QueryCursorEventArgs& args)
{
    // Without a view the query is left unhandled. If the view forbids element selection or another
    // tool is current, args stay as they came.
    const Reference<Document::XDocView> xView = GetActiveDocView();
    if (!xView.is())
    {
        args.IsHandled = false;
        return;
    }
    if (!xView->getAllowsUserSelectPageElement() || IsOtherToolActive(m_strCurrentUserTool))
        return;
    const Reference<Document::XDocPage> xPage = PageHit(xView, args.Position);
    // Off every page the query is marked handled without setting a cursor.
    if (!xPage.is())
    {
        args.IsHandled = true;
        return;
    }
    const Reference<Document::XDocPageElement> xElement(
        xPage->hitTestAtPoint(xPage->transformPointFromScreen(args.Position),
                              cppu::UnoType<Document::XDocPageElement>::get()),
        UNO_QUERY);
    // Before the first press the selection cursor shows only over page elements; once
    // m_bClickedOnce is set it shows anywhere on a page.
    if (!m_bClickedOnce && !xElement.is())
        return;

    // A missing bundle, resource or cursor leaves args as they came.
    const Reference<System::Resource::XResourceBundle> xBundle = g_pTarvenixApp->GetAppBundle();
    if (!xBundle.is())
        return;
    const Reference<System::Resource::XCursorResource> xCursorResource =
        xBundle->getCursorResourceById(kSelectionCursorId);
    if (!xCursorResource.is())
        return;
    const Reference<System::Input::XCursor> xCursor = xCursorResource->toCursor();
    if (!xCursor.is())
        return;
    args.Cursor = xCursor;
    args.IsHandled = true;
}

void CQuilletMgr::OnMouseLeftButtonDown(System::Input::MouseButtonEventArgs& args)
{
    const Reference<Document::XDocView> xView = GetActiveDocView();
    if (!xView.is())
    {
        args.IsHandled = false;
        return;
    }
    // Registered on every press, before any tool or page check; the release removes it, so Escape
    // works only while the button is held.
    RegisterKeyHandler();
    const Reference<Document::XDocPage> xHitPage = PageHit(xView, args.Position);
    if (IsOtherToolActive(m_strCurrentUserTool) || !xHitPage.is())
        return;

    // Count 1 places a corner and count 2 selects the whole page; higher counts do nothing.
    if (args.ClickCount == 1)
    {
        m_bClickedOnce = true;
        const Document::DocViewCursorState state = xView->getCursorState();
        Reference<Document::XDocPage> xPage;
        // At the first corner the selection page is the page under the cursor in the view's cursor
        // state. After that, the stored page is used even for a press over another page, so both
        // corners share one coordinate space.
        if (m_nClickCount <= 0)
        {
            xPage = state.PageUnderCursor;
            if (!xPage.is())
            {
                args.IsHandled = false;
                return;
            }
            m_nSelectionPage = xPage->getPageIndex();
        }
        else
        {
            if (m_nSelectionPage < 0)
            {
                args.IsHandled = false;
                return;
            }
            xPage = xView->getPage(m_nSelectionPage);
            if (!xPage.is())
            {
                args.IsHandled = false;
                return;
            }
        }
        Point point = xPage->transformPointFromScreen(args.Position);
        const Reference<Document::XDocPageElement> xElement(
            xPage->hitTestAtPoint(point, cppu::UnoType<Document::XDocPageElement>::get()), UNO_QUERY);
        // A press on a page element with no selection open is the host's.
        if (xElement.is() && m_nClickCount <= 0)
        {
            args.IsHandled = false;
            return;
        }
        // The overlay is moved to this page before the corner is added, so that AddSelectionPoint
        // finds its page at count 2.
        xView->deselectAll();
        AttachOverlay(xPage);
        ClampPointToRect(point, PageBox(xPage));
        args.IsHandled = true;
        AddSelectionPoint(point);
    }
    else if (args.ClickCount == 2)
    {
        // The page's visible bounds are selected and flashed. A copy is made only when the page's
        // parent is an XDocPageOuter whose parent is an XDocPageCell. The copy takes the region
        // converted into the cell's coordinates and the view's page rotation. Click count and
        // selection are untouched.
        const Document::DocPageRegion region(xHitPage->getPageIndex(), xHitPage->getVisibleBounds());
        xView->select(Any(region));
        xView->flashSelection();
        const Reference<Document::XDocPageOuter> xOuter(xHitPage->getParent(), UNO_QUERY);
        if (!xOuter.is())
            return;
        const Reference<Document::XDocPageCell> xCell(xOuter->getParent(), UNO_QUERY);
        if (!xCell.is())
            return;
        const Rect rect = xHitPage->transformRectToAncestor(region.PageBlock, xCell.get());
        const double rotation = xView->getPageRotation();
        CopyRegionToClipboard(rect, xCell.get(), rotation);
        args.IsHandled = true;
    }
}

void CQuilletMgr::AddSelectionPoint(Point point)
{
    // Count 1 starts a 1 x 1 rectangle at the corner and sets m_bSelecting. At count 2 or more the
    // size becomes end minus start: a start of 50, 40 and an end of 20, 90 after ConstrainToSquare
    // give Width -30 and Height 50.
    ++m_nClickCount;
    if (m_nClickCount == 1)
    {
        m_bSelecting = true;
        m_rcSelection = Rect(point.X, point.Y, 1.0, 1.0);
        return;
    }
    if (m_nClickCount < 2)
        return;
    const Reference<Presentation::Widgets::XCustomWidget> xOverlay(m_xOverlay);
    if (!xOverlay.is())
        return;
    // Without an overlay on a page the count still advances but the rectangle keeps its size.
    const Reference<Document::XDocPage> xPage = OverlayPage(xOverlay);
    if (!xPage.is())
        return;
    ConstrainToSquare(point, Point(m_rcSelection.X, m_rcSelection.Y), PageBox(xPage));
    m_bSelecting = false;
    m_rcSelection.Width = point.X - m_rcSelection.X;
    m_rcSelection.Height = point.Y - m_rcSelection.Y;
}

void CQuilletMgr::OnMouseMove(System::Input::MouseEventArgs& args)
{
    if (IsOtherToolActive(m_strCurrentUserTool))
    {
        args.IsHandled = false;
        return;
    }
    // Moves before the first corner or without a selection page are ignored, with args as they
    // came.
    if (m_nClickCount < 1 || m_nSelectionPage < 0)
        return;
    // The view is the event's source, not the active view.
    const Reference<Document::XDocView> xView(args.Source, UNO_QUERY);
    if (!xView.is())
    {
        args.IsHandled = false;
        return;
    }
    // The end is always taken on the selection page.
    Reference<Document::XDocPage> xPage = PageHit(xView, args.Position);
    // Off all pages or over another page, the position is still taken in the selection page's
    // coordinates.
    if (!xPage.is() || xPage->getPageIndex() != m_nSelectionPage)
        xPage = xView->getPage(m_nSelectionPage);
    if (!xPage.is())
    {
        args.IsHandled = false;
        return;
    }
    Point point = xPage->transformPointFromScreen(args.Position);
    ClampPointToRect(point, PageBox(xPage));
    args.IsHandled = true;
    UpdateSelectionEnd(point);
}

void CQuilletMgr::UpdateSelectionEnd(Point point)
{
    const Reference<Presentation::Widgets::XCustomWidget> xOverlay(m_xOverlay);
    if (!xOverlay.is())
        return;
    xOverlay->invalidateSurface();
    if (!OverlayPage(xOverlay).is())
        return;
    // The start corner stays fixed; only the size follows the end.
    m_rcSelection.Width = point.X - m_rcSelection.X;
    m_rcSelection.Height = point.Y - m_rcSelection.Y;
}

void CQuilletMgr::OnMouseLeftButtonUp(System::Input::MouseButtonEventArgs& args)
{
    // Removed on every release, before the tool check, to pair with the registration on every
    // press.
    UnregisterKeyHandler();
    if (IsOtherToolActive(m_strCurrentUserTool))
    {
        args.IsHandled = false;
        return;
    }
    const Reference<Document::XDocView> xView = GetActiveDocView();
    if (!xView.is())
        return;
    Reference<Document::XDocPage> xPage = PageHit(xView, args.Position);
    // A release off all pages falls back to the stored selection page. xPage only decides whether
    // FinishSelection runs; it is not passed on.
    if (!xPage.is() && m_nSelectionPage >= 0)
        xPage = xView->getPage(m_nSelectionPage);
    if (!xPage.is())
    {
        args.IsHandled = false;
        return;
    }
    FinishSelection(args);
}
