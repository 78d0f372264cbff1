// The stand-in host's document views: screen, view and page spaces that
// really differ, hit tests, ancestors and what is visible.

#include <gtest/gtest.h>

#include <com/sun/star/uno/RuntimeException.hpp>

#include <Orvik/Korvanta/Com/Document/DocViewCursorState.hpp>

#include "host/custom_widget.h"
#include "host/documents.h"

namespace {

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using System::Geometry::Point;
using System::Geometry::Rect;

// Builds one document of two 400 x 300 pages in a view 600 units high, at scale 1.25, so page 0
// fits whole and page 1 is cut off at the bottom. Only page 1 has an element, at (200, 150, 40,
// 20), and it starts below the view's bottom edge. Each test gets a fresh host and frame, and
// page(i) returns the view's i-th page as an XDocPage. The tests carry points between screen, view
// and page space, hit test through the view and the pages, and check visible bounds. They also
// check child widgets and which document becomes active after a close.
class ViewGeometry : public testing::Test
{
protected:
    ViewGeometry() : m_host(host::HostOptions{})
    {
        host::DocumentSetup setup;
        host::PageSetup page;
        page.width = 400;
        page.height = 300;
        setup.pages = {page, page};
        // Only page 1 gets the element, so a hit test at the same page point on page 0 must find
        // nothing.
        setup.pages[1].elements = {Rect(200, 150, 40, 20)};
        setup.viewHeight = 600;
        m_frame = host::OpenDocument(m_host, setup);
    }
    host::DocView& view() { return m_frame->view(); }
    Reference<Document::XDocPage> page(int i) { return view().page(i).get(); }

    host::Host m_host;
    rtl::Reference<host::DocFrame> m_frame;
};

// A page point goes out to the screen and then back through both the view and the page, and the
// two answers must not coincide.
TEST_F(ViewGeometry, ScreenViewAndPagePointsDiffer)
{
    const Point screen = view().screenPointOfPage(1, Point(10, 20));
    const Point inView = view().transformPointFromScreen(screen);
    const Point onPage = page(1)->transformPointFromScreen(screen);

    EXPECT_NEAR(10, onPage.X, 1e-9);
    EXPECT_NEAR(20, onPage.Y, 1e-9);
    // The view sits at (37, 81) on the screen.
    EXPECT_NEAR(screen.X - 37, inView.X, 1e-9);
    EXPECT_NEAR(screen.Y - 81, inView.Y, 1e-9);
    // Page 1 lies below page 0, its cell padding and both outers' borders,
    // at scale 1.25.
    const double cellHeight = 300 * 1.25 + 2 * host::kOuterBorder + 2 * host::kCellPadding;
    // Worked example: page 0's whole cell, then page 1's top padding and border, then 20 page
    // units times 1.25 = 25 view units.
    EXPECT_NEAR(cellHeight + host::kCellPadding + host::kOuterBorder + 20 * 1.25, inView.Y, 1e-9);
    EXPECT_NE(inView.X, onPage.X);
}

TEST_F(ViewGeometry, HitTestsFindPagesAndElementsAndNothingBetween)
{
    const auto pageType = cppu::UnoType<Document::XDocPage>::get();
    const auto elementType = cppu::UnoType<Document::XDocPageElement>::get();
    // Maps a point of page i into view space by way of the screen, the same route a pointer
    // position takes.
    auto viewPoint = [&](int i, Point p) { return view().transformPointFromScreen(view().screenPointOfPage(i, p)); };

    EXPECT_EQ(Reference<css::uno::XInterface>(page(1)),
              Reference<css::uno::XInterface>(view().hitTestAtPoint(viewPoint(1, Point(1, 1)), pageType)));
    // A y of -5 lies above page 1's top edge, in the padding and borders between the two cells.
    EXPECT_FALSE(view().hitTestAtPoint(viewPoint(1, Point(1, -5)), pageType).is()); // in the gap
    // The page is 400 wide, so x = 400 lies just past its last column and must miss.
    EXPECT_FALSE(view().hitTestAtPoint(viewPoint(1, Point(400, 10)), pageType).is()); // the right edge is out

    // The element lies below the view's bottom until the view scrolls: the
    // view clips hit tests as it clips its paint.
    EXPECT_FALSE(page(1)->hitTestAtPoint(Point(210, 160), elementType).is());
    // The pointer sits over the element while it is still outside the view, so the cursor state
    // must name no page at all.
    view().setPointer(view().screenPointOfPage(1, Point(210, 160)));
    EXPECT_FALSE(view().getCursorState().PageUnderCursor.is());
    // Scrolling by 200 units lifts page 1 so that the element at page y 150 to 170 comes inside
    // the 600-unit view.
    view().scrollTo(200);
    EXPECT_TRUE(page(1)->hitTestAtPoint(Point(210, 160), elementType).is());
    // x = 190 lies left of the element's edge at 200, so only the page itself is there.
    EXPECT_FALSE(page(1)->hitTestAtPoint(Point(190, 160), elementType).is());
    EXPECT_FALSE(page(0)->hitTestAtPoint(Point(210, 160), elementType).is());
    view().setPointer(view().screenPointOfPage(1, Point(210, 160)));
    const auto state = view().getCursorState();
    EXPECT_EQ(Reference<css::uno::XInterface>(page(1)), Reference<css::uno::XInterface>(state.PageUnderCursor));
    EXPECT_TRUE(state.PageElementUnderCursor.is());

    // A widget over the page hides neither the page nor its elements.
    host::CustomWidget* widget = new host::CustomWidget;
    // The widget is added on top of the element; the checks that follow must still reach both the
    // element and the page.
    page(1)->addChild(widget);
    EXPECT_TRUE(page(1)->hitTestAtPoint(Point(210, 160), elementType).is());
    EXPECT_TRUE(view().hitTestAtPoint(viewPoint(1, Point(1, 1)), pageType).is());
}

TEST_F(ViewGeometry, RectanglesGoUpToAncestorsOnly)
{
    host::PageCell& cell = view().cell(1);
    // The height is negative and must pass through unnormalised, so -40 page units become -50 at
    // scale 1.25.
    const Rect inCell = page(1)->transformRectToAncestor(Rect(10, 20, 100, -40), &cell);
    // The framed page (500 wide plus two borders) is centred in the cell, and one border further
    // in is the page's own left edge. 10 page units then add 12.5 to that.
    const double left = cell.bounds().Width / 2 - (400 * 1.25 + 2 * host::kOuterBorder) / 2 + host::kOuterBorder;
    EXPECT_NEAR(left + 12.5, inCell.X, 1e-9);
    EXPECT_NEAR(host::kCellPadding + host::kOuterBorder + 25, inCell.Y, 1e-9);
    EXPECT_NEAR(125, inCell.Width, 1e-9);
    EXPECT_NEAR(-50, inCell.Height, 1e-9);

    // Cell 0 is not an ancestor of page 1, and null is no ancestor either; both must throw rather
    // than return a rectangle.
    EXPECT_THROW(page(1)->transformRectToAncestor(Rect(), &view().cell(0)), css::uno::RuntimeException);
    EXPECT_THROW(page(1)->transformRectToAncestor(Rect(), nullptr), css::uno::RuntimeException);
}

TEST_F(ViewGeometry, VisibleBoundsAreThePartInsideTheView)
{
    // The view is 600 units high: page 0 whole, page 1 from its top.
    const Rect whole = page(0)->getVisibleBounds();
    // Visible bounds are in page units, so the whole of page 0 gives its full 300.
    EXPECT_NEAR(300, whole.Height, 1e-9);
    // In view units, page 1's top is page 0's cell (375 plus two borders and two paddings) plus
    // page 1's own top padding and border.
    const double page1Top = 300 * 1.25 + 2 * host::kOuterBorder + 3 * host::kCellPadding + host::kOuterBorder;
    const Rect part = page(1)->getVisibleBounds();
    EXPECT_NEAR(0, part.Y, 1e-9);
    // The top of page 1 shows, so Y is 0. The visible height is the view's remaining units
    // converted back to page units by dividing by 1.25.
    EXPECT_NEAR((600 - page1Top) / 1.25, part.Height, 1e-9);

    // After scrolling 2000 units page 0 lies wholly above the view: nothing of it is visible, but
    // its visual bounds keep the full 400 width.
    view().scrollTo(2000);
    EXPECT_EQ(0, page(0)->getVisibleBounds().Height);
    EXPECT_EQ(400, page(0)->getVisualBounds().Value.Width);
}

TEST_F(ViewGeometry, AWidgetRemovedFromItsPageGoesUnlessHeld)
{
    // xHeld keeps its own strong reference. xDropped's reference ends with the block, which leaves
    // the page as the only holder of that widget.
    Reference<Presentation::XVisual> xHeld(new host::CustomWidget);
    css::uno::WeakReference<Presentation::XVisual> xWeak;
    {
        Reference<Presentation::XVisual> xDropped(new host::CustomWidget);
        page(0)->addChild(xDropped);
        xWeak = xDropped;
    }
    page(0)->addChild(xHeld);
    // The weak reference is turned back into a strong one just long enough to remove the widget.
    // After that nothing holds it, so it must be gone.
    page(0)->removeChild(Reference<Presentation::XVisual>(xWeak));
    page(0)->removeChild(xHeld);
    EXPECT_FALSE(Reference<Presentation::XVisual>(xWeak).is());
    EXPECT_TRUE(xHeld.is());
    // Once removed, the held widget reports no parent.
    EXPECT_FALSE(Reference<Presentation::XChild>(xHeld, css::uno::UNO_QUERY)->getParent().is());
    page(1)->addChild(xHeld); // free to go elsewhere
    // The widget is now a child of page 1, so adding it to page 0 as well must throw.
    EXPECT_THROW(page(0)->addChild(xHeld), css::uno::RuntimeException); // but not in two places
}

TEST_F(ViewGeometry, ClosingADocumentActivatesTheOneBefore)
{
    // The newly opened document becomes the active one.
    auto second = host::OpenDocument(m_host, host::DocumentSetup{});
    EXPECT_EQ(second, host::ActiveDocFrame(m_host));
    host::CloseDocument(m_host, second);
    // Closing the second document must hand activity back to the fixture's frame, the one opened
    // before it.
    EXPECT_EQ(m_frame, host::ActiveDocFrame(m_host));
}

} // namespace
