// Turned pages in the stand-in host: the rotation lives in the page cells'
// placements, so screen points, hit tests and pictures of a page follow
// it, while nothing turns inside a cell; and renderPage turns a block the
// same way, from the context's origin.

#include <cstring>

#include <gtest/gtest.h>

#include <Orvik/Korvanta/Com/Document/DocPageRenderRequest.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/BitmapSurface.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/DrawingContext.hpp>

#include "host/documents.h"

namespace {

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using System::Geometry::Point;
using System::Geometry::Rect;

bool Dark(cairo_surface_t* image, int x, int y)
{
    uint32_t p;
    std::memcpy(&p, cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image) + x * 4, 4);
    return (p & 0xFF) < 0x80 && (p >> 24) > 0x80;
}

// The smallest rectangle of pixels holding every dark pixel, and their count.
struct InkBox
{
    int x = 0, y = 0, width = 0, height = 0;
    int count = 0;
};

InkBox InkOf(cairo_surface_t* image)
{
    cairo_surface_flush(image);
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1, count = 0;
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
            if (Dark(image, x, y))
            {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
                ++count;
            }
    return count == 0 ? InkBox() : InkBox{left, top, right - left + 1, bottom - top + 1, count};
}

struct Turn
{
    double rotation;
    // The page units a step of one view unit right and down on the screen
    // moves by, at scale 1.25.
    Point right, down;
    // Where the page's ink (100, 100, 60, 20) of a 400 x 300 page lies in a
    // picture of the page at one pixel a unit.
    InkBox ink;
};

const Turn kTurns[] = {
    {0, Point(0.8, 0), Point(0, 0.8), InkBox{100, 100, 60, 20}},
    {90, Point(0, -0.8), Point(0.8, 0), InkBox{180, 100, 20, 60}},
    {180, Point(-0.8, 0), Point(0, -0.8), InkBox{240, 180, 60, 20}},
    {270, Point(0, 0.8), Point(-0.8, 0), InkBox{100, 240, 20, 60}},
};

class RotatedView : public testing::Test
{
protected:
    RotatedView() : m_host(host::HostOptions{})
    {
        host::DocumentSetup setup;
        host::PageSetup page;
        page.width = 400;
        page.height = 300;
        page.ink = {Rect(100, 100, 60, 20)};
        page.elements = {Rect(20, 30, 40, 20)};
        setup.pages = {page, page};
        m_frame = host::OpenDocument(m_host, setup);
    }
    host::DocView& view() { return m_frame->view(); }

    host::Host m_host;
    rtl::Reference<host::DocFrame> m_frame;
};

TEST_F(RotatedView, PagesTurnClockwiseInTheView)
{
    const auto pageType = cppu::UnoType<Document::XDocPage>::get();
    const auto elementType = cppu::UnoType<Document::XDocPageElement>::get();
    for (const Turn& turn : kTurns)
    {
        SCOPED_TRACE(testing::Message() << "rotation " << turn.rotation);
        view().setPageRotation(turn.rotation);
        EXPECT_EQ(turn.rotation, view().getPageRotation());
        const Reference<Document::XDocPage> xPage(view().page(0).get());

        const Point screen = view().screenPointOfPage(0, Point(200, 150));
        for (const auto& [step, move] : {std::pair(Point(10, 0), turn.right), std::pair(Point(0, 10), turn.down)})
        {
            const Point moved = xPage->transformPointFromScreen(Point(screen.X + step.X, screen.Y + step.Y));
            EXPECT_NEAR(200 + 10 * move.X, moved.X, 1e-9);
            EXPECT_NEAR(150 + 10 * move.Y, moved.Y, 1e-9);
        }

        // Hit tests follow the turned page: its element where the page
        // shows it, the page at a corner, nothing just past that corner.
        auto viewPoint = [&](const Point& pagePoint) {
            return view().transformPointFromScreen(view().screenPointOfPage(0, pagePoint));
        };
        EXPECT_TRUE(xPage->hitTestAtPoint(Point(30, 40), elementType).is());
        EXPECT_TRUE(view().hitTestAtPoint(viewPoint(Point(30, 40)), elementType).is());
        EXPECT_TRUE(view().hitTestAtPoint(viewPoint(Point(0.5, 0.5)), pageType).is());
        EXPECT_FALSE(view().hitTestAtPoint(viewPoint(Point(-0.5, -0.5)), pageType).is());
        // Nothing turns inside a cell.
        const Rect inCell = xPage->transformRectToAncestor(Rect(0, 0, 400, 300), &view().cell(0));
        EXPECT_EQ(500, inCell.Width);
        EXPECT_EQ(375, inCell.Height);

        // A picture of the page shows it as the view does.
        const host::PaintedImage painted = host::PaintToImage(view().page(0)->visual(), 1.0);
        const bool sideways = turn.rotation == 90 || turn.rotation == 270;
        EXPECT_EQ(sideways ? 300 : 400, cairo_image_surface_get_width(painted.image.get()));
        const InkBox ink = InkOf(painted.image.get());
        EXPECT_EQ(turn.ink.x, ink.x);
        EXPECT_EQ(turn.ink.y, ink.y);
        EXPECT_EQ(turn.ink.width, ink.width);
        EXPECT_EQ(turn.ink.height, ink.height);
    }
}

TEST_F(RotatedView, TurnedCellsStackDownTheViewAndScrollToEveryPart)
{
    view().setPageRotation(90);
    const Rect page0 = view().page(0)->toAncestor(Rect(0, 0, 400, 300), &view());
    const Rect page1 = view().page(1)->toAncestor(Rect(0, 0, 400, 300), &view());
    EXPECT_EQ(375, page0.Width);
    EXPECT_EQ(500, page0.Height);
    EXPECT_EQ(page0.X, page1.X);
    EXPECT_NEAR(page0.Y + 500 + 2 * host::kOuterBorder + 2 * host::kCellPadding, page1.Y, 1e-9);

    // Pages wider than the view when turned scroll across too.
    host::DocumentSetup setup;
    setup.pages = {host::PageSetup{}}; // US Letter, 1320 units high at 1.25
    setup.pageRotation = 270;
    auto letter = host::OpenDocument(m_host, setup);
    const Point limit = letter->view().scrollLimit();
    EXPECT_NEAR(1320 + 2 * host::kOuterBorder + 2 * host::kCellPadding - 1280, limit.X, 1e-9);
    letter->view().bringIntoView(0, Point(400, 1000));
    const Point at = letter->view().transformPointFromScreen(letter->view().screenPointOfPage(0, Point(400, 1000)));
    EXPECT_GE(at.X, host::kAutoScrollMargin);
    EXPECT_LE(at.X, 1280 - host::kAutoScrollMargin);
    EXPECT_GT(letter->view().scrollOffset().X, 0);
}

// A 120 x 40 block with ink at (10, 5, 30, 10) of it, at one pixel a unit.
TEST_F(RotatedView, RenderPageTurnsTheWholeBlockFromTheContextsOrigin)
{
    host::DocumentSetup setup;
    host::PageSetup page;
    page.ink = {Rect(110, 205, 30, 10)};
    setup.pages = {page};
    auto frame = host::OpenDocument(m_host, setup);
    const struct
    {
        double rotation;
        int width, height;
        InkBox ink;
    } cases[] = {
        {0, 120, 40, InkBox{10, 5, 30, 10, 300}},
        {90, 40, 120, InkBox{25, 10, 10, 30, 300}},
        {180, 120, 40, InkBox{80, 25, 30, 10, 300}},
        {270, 40, 120, InkBox{5, 80, 10, 30, 300}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation);
        const auto xContext = m_host.context();
        auto xSurface = System::Drawing::BitmapSurface::create(xContext, System::Drawing::PixelFormat_ARGB32, c.width,
                                                               c.height, 96, 96);
        auto xDrawing = System::Drawing::DrawingContext::create(
            xContext, Reference<System::Drawing::XDrawingSurface>(xSurface.get()));
        xDrawing->setSourceRgb(1, 1, 1);
        xDrawing->paint();
        Document::DocPageRenderRequest request;
        request.RenderContext = xDrawing;
        request.RenderInfo.PageBlock = Rect(100, 200, 120, 40);
        request.RenderInfo.PageScale = 1;
        request.RenderInfo.PageRotation = c.rotation;
        request.RenderInfo.SmoothGraph = true;
        ASSERT_TRUE(frame->getDocument()->renderPage(request));

        const InkBox ink = InkOf(host::AsHostSurface(xSurface)->cairoSurface());
        EXPECT_EQ(c.ink.count, ink.count);
        EXPECT_EQ(c.ink.x, ink.x);
        EXPECT_EQ(c.ink.y, ink.y);
        EXPECT_EQ(c.ink.width, ink.width);
        EXPECT_EQ(c.ink.height, ink.height);
    }
}

} // namespace
