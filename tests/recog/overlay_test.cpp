/*
 * Checks how CQuilletMgr keeps its overlay widget on a document page and how that widget paints
 * the selection. The Overlay fixture opens the default three-page document for each test and reads
 * the manager's m_xOverlay through overlay(). Tests drive AttachOverlay, DetachOverlay or the
 * host's dropChild, then inspect the page's children, the widget's counters and the view's focus
 * count. The last two paint a page's visual with host::PaintToImage and compare the recorded cairo
 * calls and one pixel.
 */
#include <cstring>

#include "host/custom_widget.h"
#include "recog/recog_fixture.h"

namespace {

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using recog_testing::RecogTest;

class Overlay : public RecogTest
{
protected:
    // open() with no argument builds ThreePages, so page indexes 0 to 2 are valid in every test.
    Overlay() : m_frame(open()) {}

    Reference<Document::XDocPage> page(int index) { return m_frame->view().page(index).get(); }
    // The custom widgets among a page's children.
    std::vector<host::CustomWidget*> widgetsOn(int index)
    {
        std::vector<host::CustomWidget*> widgets;
        for (const auto& xChild : m_frame->view().page(index)->children())
            if (auto* pWidget = dynamic_cast<host::CustomWidget*>(xChild.get()))
                widgets.push_back(pWidget);
        return widgets;
    }
    Reference<Presentation::Widgets::XCustomWidget> overlay()
    {
        // A strong reference made from m_xOverlay; the tests expect it empty before any attach,
        // after a detach, and once the page has dropped the widget.
        return Reference<Presentation::Widgets::XCustomWidget>(mgr().m_xOverlay);
    }
    // The dynamic_cast on a reference throws std::bad_cast for a widget of another type, so call
    // this only after an attach has made the overlay.
    host::CustomWidget& overlayWidget() { return dynamic_cast<host::CustomWidget&>(*overlay()); }

    rtl::Reference<host::DocFrame> m_frame;
};

// The first attach adds one child and lays out, invalidates and hooks the draw handler once each;
// a second attach to the same page only invalidates again, so that count reaches 2 while children
// and handlers stay at 1.
TEST_F(Overlay, IsCreatedOnThePageAndRepaintedThere)
{
    mgr().AttachOverlay(page(1));
    ASSERT_EQ(1u, widgetsOn(1).size());
    EXPECT_EQ(widgetsOn(1)[0], &overlayWidget());
    EXPECT_EQ(1, overlayWidget().layoutUpdates());
    EXPECT_EQ(1, overlayWidget().invalidations());
    EXPECT_EQ(1u, overlayWidget().customDrawBackground().handlerCount());

    mgr().AttachOverlay(page(1));
    EXPECT_EQ(1u, widgetsOn(1).size());
    EXPECT_EQ(2, overlayWidget().invalidations());
    EXPECT_EQ(1u, overlayWidget().customDrawBackground().handlerCount());
}

TEST_F(Overlay, MovesToThePageOfTheNextSelection)
{
    mgr().AttachOverlay(page(0));
    const auto xFirst = overlay();
    mgr().AttachOverlay(page(2));
    EXPECT_TRUE(widgetsOn(0).empty());
    ASSERT_EQ(1u, widgetsOn(2).size());
    EXPECT_EQ(xFirst, overlay());
    // UNO identity is compared through XInterface references, because the page and the parent come
    // back as different interface types.
    EXPECT_EQ(Reference<css::uno::XInterface>(page(2)), Reference<css::uno::XInterface>(overlay()->getParent()));
}

TEST_F(Overlay, WithoutAPageOnlyAnExistingOneIsRepainted)
{
    mgr().AttachOverlay(nullptr);
    EXPECT_FALSE(overlay().is());

    mgr().AttachOverlay(page(0));
    // With an overlay in place, a null page repaints it where it is: a second invalidation, and
    // still one child on page 0.
    mgr().AttachOverlay(nullptr);
    EXPECT_EQ(2, overlayWidget().invalidations());
    EXPECT_EQ(1u, widgetsOn(0).size());
}

TEST_F(Overlay, DetachRemovesItAndFocusesTheView)
{
    mgr().AttachOverlay(page(1));
    css::uno::WeakReference<Presentation::Widgets::XCustomWidget> xWeak(overlay());
    mgr().DetachOverlay();
    EXPECT_TRUE(widgetsOn(1).empty());
    EXPECT_FALSE(overlay().is());
    EXPECT_FALSE(Reference<Presentation::Widgets::XCustomWidget>(xWeak).is()); // the page dropped the last one
    EXPECT_EQ(1, m_frame->view().focusCount());

    mgr().DetachOverlay(); // nothing left to do
    // The focus count stays at 1, so a detach with nothing attached does not focus the view.
    EXPECT_EQ(1, m_frame->view().focusCount());

    mgr().AttachOverlay(page(1));
    ASSERT_EQ(1u, widgetsOn(1).size());
    EXPECT_EQ(1u, overlayWidget().customDrawBackground().handlerCount());
}

TEST_F(Overlay, AWidgetTheHostDroppedCountsAsNone)
{
    mgr().AttachOverlay(page(1));
    m_frame->view().page(1)->dropChild(overlay().get());
    EXPECT_FALSE(overlay().is());
}

// Taken off its page by the host while still alive: there is no page to
// remove it from, on the way to the next page or when it goes.
TEST_F(Overlay, AWidgetOffItsPageIsRemovedFromNoPage)
{
    mgr().AttachOverlay(page(1));
    const auto xKeep = overlay();
    m_frame->view().page(1)->dropChild(xKeep.get());
    ASSERT_FALSE(xKeep->getParent().is());

    mgr().AttachOverlay(page(2));
    ASSERT_EQ(1u, widgetsOn(2).size());
    EXPECT_EQ(xKeep, overlay());

    m_frame->view().page(2)->dropChild(xKeep.get());
    mgr().DetachOverlay();
    EXPECT_FALSE(overlay().is());
    // Detaching a widget that has no page still clears the reference and focuses the view once.
    EXPECT_EQ(1, m_frame->view().focusCount());
}

// The selection is stroked in the page's coordinates, as stored.
TEST_F(Overlay, DrawsTheSelectionAsStored)
{
    selectRecogTool();
    mgr().AttachOverlay(page(1));
    // Drawing needs the recognition tool and a click count of 1; the negative width and height
    // must reach the trace unchanged, with no normalising.
    mgr().m_nClickCount = 1;
    mgr().m_rcSelection = System::Geometry::Rect(100, 80, -40, -30);

    const double ppu = 2; // pixels per page unit in the picture
    auto painted = host::PaintToImage(m_frame->view().page(1)->visual(), ppu);
    const host::DrawTrace expected = {
        {"resetLineDash", {}},
        {"setLineWidth", {1.0}},
        {"rectangle", {100, 80, -40, -30}},
        {"setSourceRgba", {160 / 255.0, 200 / 255.0, 228 / 255.0, 1.0}},
        {"stroke", {}},
    };
    ASSERT_EQ(expected.size(), painted.trace.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].name, painted.trace[i].name);
        EXPECT_EQ(expected[i].args, painted.trace[i].args) << expected[i].name;
    }

    // The bottom edge runs at page y 80 from x 60 to 100.
    cairo_surface_t* image = painted.image.get();
    // Page point (80, 80) lies midway along the bottom edge, which spans x 60 to 100 because 100
    // plus width -40 is 60; at ppu 2 that is pixel row 160, reached through the stride.
    const auto* row = cairo_image_surface_get_data(image)
        + static_cast<std::ptrdiff_t>(80 * ppu) * cairo_image_surface_get_stride(image);
    uint32_t pixel;
    // Column 160 at 4 bytes a pixel; memcpy reads the word without an unaligned or type-punned
    // access.
    std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(80 * ppu) * 4, 4);
    // Alpha 0xFF plus the stroke colour's components 160, 200 and 228, written as 0xA0, 0xC8 and
    // 0xE4.
    EXPECT_EQ(0xFFA0C8E4u, pixel);
}

TEST_F(Overlay, DrawsNothingWhileIdleOrWithAnotherTool)
{
    mgr().AttachOverlay(page(1));
    mgr().m_rcSelection = System::Geometry::Rect(10, 10, 20, 20);

    selectRecogTool();
    mgr().m_nClickCount = 0;
    EXPECT_TRUE(host::PaintToImage(m_frame->view().page(1)->visual()).trace.empty());

    selectTool("Hand");
    mgr().m_nClickCount = 1;
    EXPECT_TRUE(host::PaintToImage(m_frame->view().page(1)->visual()).trace.empty());

    selectRecogTool();
    Presentation::CustomDrawEventArgs noContext;
    mgr().OnOverlayDraw(noContext); // a paint without a context draws nothing
    // The contextless call leaves the manager able to paint: with the recognition tool and a click
    // count of 1, the next real paint draws.
    EXPECT_FALSE(host::PaintToImage(m_frame->view().page(1)->visual()).trace.empty());
}

} // namespace
