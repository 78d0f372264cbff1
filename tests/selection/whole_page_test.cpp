// The selection reaches the whole page, as a user makes it in a view that
// scrolls and turns its pages: drags past the view's edges, a release off
// the view, and at each page rotation, with square and with oblong screen
// pixels, the uploaded PNG and the clipboard copy against what the view
// shows.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <Orvik/Korvanta/Com/Presentation/Widgets/XCustomWidget.hpp>
#include <platform/settings.h>
#include <platform/shell.h>
#include <service/formula_service.h>

#include "host/mouse.h"
#include "host/system_information.h"
#include "selection/selection_fixture.h"

namespace {

using namespace selection_testing;
using host::ViewCall;

constexpr sal_uInt32 kYes = 6;
constexpr sal_uInt32 kNo = 7;
const double kRotations[] = {0, 90, 180, 270};

// One page of 400 x 1000 units: at scale 1.25 taller than the 960 units of
// the view.
host::DocumentSetup TallPage()
{
    host::DocumentSetup setup;
    host::PageSetup page;
    page.width = 400;
    page.height = 1000;
    setup.pages = {page};
    return setup;
}

// One page of 400 x 300 units with an L of ink, so that every turn of it
// looks different.
host::DocumentSetup InkedPage()
{
    host::DocumentSetup setup;
    host::PageSetup page;
    page.width = 400;
    page.height = 300;
    page.ink = {Rect(100, 100, 60, 20), Rect(100, 120, 20, 40)};
    setup.pages = {page};
    return setup;
}

// The L's area in page units; a picture holds all of it or it was cut.
constexpr double kInkArea = 60 * 20 + 20 * 40;

// The dark pixels of a picture.
struct Ink
{
    int width = 0;
    int height = 0;
    std::vector<bool> dark;

    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && dark[y * width + x]; }
    int count() const { return static_cast<int>(std::count(dark.begin(), dark.end(), true)); }
};

Ink InkOf(cairo_surface_t* image)
{
    cairo_surface_flush(image);
    Ink ink{cairo_image_surface_get_width(image), cairo_image_surface_get_height(image), {}};
    const unsigned char* data = cairo_image_surface_get_data(image);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
        {
            uint32_t p;
            std::memcpy(&p, data + y * cairo_image_surface_get_stride(image) + x * 4, 4);
            ink.dark.push_back((p >> 24) > 0x80 && (p & 0xFF) < 0x80);
        }
    return ink;
}

Ink InkOf(const platform::ClipboardBitmap& bitmap)
{
    Ink ink{bitmap.width, bitmap.height, {}};
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            ink.dark.push_back((PixelAt(bitmap, x, y) & 0xFF) < 0x80);
    return ink;
}

Ink DecodePng(const std::string& png)
{
    struct Reader
    {
        const std::string& bytes;
        std::size_t at = 0;
        static cairo_status_t read(void* closure, unsigned char* data, unsigned int length)
        {
            auto* self = static_cast<Reader*>(closure);
            if (self->bytes.size() - self->at < length)
                return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, self->bytes.data() + self->at, length);
            self->at += length;
            return CAIRO_STATUS_SUCCESS;
        }
    } reader{png};
    host::CairoSurfacePtr image(cairo_image_surface_create_from_png_stream(&Reader::read, &reader));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return Ink();
    return InkOf(image.get());
}

// The pixels of `picture` whose kind (ink or not) `view` has nowhere within
// one pixel of the same place, where the picture's origin lies at (x, y)
// of the view and a pixel of the picture spans stepX by stepY pixels of
// the view.
int InkMismatches(const Ink& picture, const Ink& view, int x, int y, int stepX = 1, int stepY = 1)
{
    int mismatches = 0;
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px)
        {
            bool found = false;
            for (int dy = -1; dy <= stepY && !found; ++dy)
                for (int dx = -1; dx <= stepX && !found; ++dx)
                    found = view.at(x + px * stepX + dx, y + py * stepY + dy) == picture.at(px, py);
            mismatches += found ? 0 : 1;
        }
    return mismatches;
}

// A screen's resolution, and the pixels a page unit at the scale of 1.25
// along each of its axes.
struct Screen
{
    double ppiX, ppiY;
    double pixelsPerUnitX() const { return 1.25 * ppiX / 96; }
    double pixelsPerUnitY() const { return 1.25 * ppiY / 96; }
    // The finer of the two, at which a picture of the view shows every
    // pixel of the screen's; and how many of its pixels one of the
    // screen's spans along each axis.
    double finer() const { return std::max(pixelsPerUnitX(), pixelsPerUnitY()); }
    int stepX() const { return static_cast<int>(finer() / pixelsPerUnitX() + 0.5); }
    int stepY() const { return static_cast<int>(finer() / pixelsPerUnitY() + 0.5); }
};
// Square pixels, and pixels twice as wide as they are high (as many
// screen pixels an inch across as up and down, twice over).
const Screen kScreens[] = {{120, 120}, {192, 96}};

class WholePage : public SelectionTest
{
public:
    explicit WholePage(const host::DocumentSetup& setup = TallPage()) : SelectionTest({}, setup) { selectRecogTool(); }

    // The region of the first selection finished since the view's call
    // `since`, as the view was asked to select it.
    std::optional<Rect> selected(std::size_t since = 0)
    {
        const std::vector<ViewCall>& calls = view().calls();
        for (std::size_t i = since; i < calls.size(); ++i)
            if (calls[i].kind == ViewCall::Kind::Select)
                return calls[i].region.PageBlock;
        return std::nullopt;
    }
};

TEST_F(WholePage, ADragReachesAnyPointAlsoPastTheViewsHeight)
{
    const struct
    {
        const char* name;
        Point from, to;
    } cases[] = {
        {"down from the top", Point(10, 10), Point(390, 990)},
        {"up from below the view", Point(10, 990), Point(390, 10)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        view().scrollTo(0);
        const std::size_t since = view().calls().size();
        boxes().script({kNo});
        host::DragOnPage(host(), view(), 0, c.from, c.to, 4);

        const auto region = selected(since);
        ASSERT_TRUE(region);
        EXPECT_NEAR(c.from.X, region->X, 1e-9);
        EXPECT_NEAR(c.from.Y, region->Y, 1e-9);
        EXPECT_NEAR(c.to.X - c.from.X, region->Width, 1e-9);
        EXPECT_NEAR(c.to.Y - c.from.Y, region->Height, 1e-9);
        EXPECT_EQ(1u, boxes().shown.size());
        boxes().shown.clear();
        EXPECT_EQ(0, mgr().m_nClickCount);
        EXPECT_FALSE(escapeHandlerRegistered());
    }
}

TEST_F(WholePage, ACapturedReleaseOffEveryPageLeavesTheSelectionOpen)
{
    // Left of the view, where there is nothing to scroll to.
    const Point offTheView = view().toScreen(Point(-20, 200));
    host::PressLeftButton(host(), at(0, Point(50, 60)));
    ASSERT_TRUE(escapeHandlerRegistered());
    EXPECT_TRUE(host::MoveMouse(host(), offTheView).IsHandled);
    EXPECT_TRUE(host::ReleaseLeftButton(host(), offTheView).IsHandled);

    EXPECT_FALSE(escapeHandlerRegistered());
    EXPECT_EQ(1, mgr().m_nClickCount);
    EXPECT_TRUE(mgr().m_bSelecting);
    EXPECT_EQ(50, mgr().m_rcSelection.X);
    EXPECT_EQ(-50, mgr().m_rcSelection.Width); // clamped to the page's left edge
    EXPECT_TRUE(css::uno::Reference<Orvik::Korvanta::Com::Presentation::Widgets::XCustomWidget>(mgr().m_xOverlay).is());
    EXPECT_FALSE(selected());
    EXPECT_TRUE(boxes().shown.empty());
    EXPECT_EQ(0, view().scrollOffset().X);
}

class RotatedPage : public WholePage
{
public:
    RotatedPage() : WholePage(InkedPage())
    {
        platform::FormulaSearchSettings settings = platform::DefaultFormulaSearchSettings();
        settings.serviceBaseUrl = m_service.baseUrl();
        settings.caFile = m_service.caFile();
        platform::SetFormulaSearchSettings(settings);
        m_oldBrowser = platform::SetShellExecuteHandler(
            [](const platform::ShellExecuteCall&) { return platform::ShellExecuteStarted(); });
    }
    ~RotatedPage() override
    {
        platform::SetShellExecuteHandler(m_oldBrowser);
        platform::ResetFormulaSearchSettings();
    }

    // A picture of page 0 as the view shows it, at pixels a page unit.
    Ink viewed(double pixelsPerUnit)
    {
        return InkOf(host::PaintToImage(view().page(0)->visual(), pixelsPerUnit).image.get());
    }

    service::FormulaService m_service;
    platform::ShellExecuteHandler m_oldBrowser;
};

// At a quarter turn the picture's sides follow the turned region, each at
// the resolution of the screen axis it lies along; a picture of the wrong
// shape would cut the ink.
TEST_F(RotatedPage, TheUploadedPngShowsWhatWasDraggedOver)
{
    const Rect dragged(90, 90, 120, 75); // round the L of ink, wider than tall
    for (const Screen& screen : kScreens)
        for (double rotation : kRotations)
        {
            SCOPED_TRACE(testing::Message() << screen.ppiX << " x " << screen.ppiY << " ppi, rotation " << rotation);
            host::SetScreenPixelsPerInch(host(), screen.ppiX, screen.ppiY);
            view().setPageRotation(rotation);
            boxes().script({kYes});
            host::DragOnPage(host(), view(), 0, Point(dragged.X, dragged.Y),
                             Point(dragged.X + dragged.Width, dragged.Y + dragged.Height), 4);
            const auto uploads = m_service.uploads();
            ASSERT_FALSE(uploads.empty());
            ASSERT_EQ(2u, uploads.back().parts.size());
            const Ink png = DecodePng(uploads.back().parts[1].data);

            // The dragged area turns with the page; the picture of the page
            // starts at the turned page's corner.
            const Rect page = host::TurnedBounds(Rect(0, 0, 400, 300), rotation);
            const Rect area = host::TurnedBounds(dragged, rotation);
            EXPECT_EQ(static_cast<int>(area.Width * screen.pixelsPerUnitX() + 0.5), png.width);
            EXPECT_EQ(static_cast<int>(area.Height * screen.pixelsPerUnitY() + 0.5), png.height);
            EXPECT_GT(png.count(), 0.9 * kInkArea * screen.pixelsPerUnitX() * screen.pixelsPerUnitY());
            const double finer = screen.finer();
            EXPECT_EQ(0, InkMismatches(png, viewed(finer), static_cast<int>((area.X - page.X) * finer + 0.5),
                                       static_cast<int>((area.Y - page.Y) * finer + 0.5), screen.stepX(),
                                       screen.stepY()));
        }
}

TEST_F(RotatedPage, ADoubleClickCopiesThePageAsTheViewShowsIt)
{
    const Screen screens[] = {{96, 96}, {192, 96}};
    for (const Screen& screen : screens)
        for (double rotation : kRotations)
        {
            SCOPED_TRACE(testing::Message() << screen.ppiX << " x " << screen.ppiY << " ppi, rotation " << rotation);
            host::SetScreenPixelsPerInch(host(), screen.ppiX, screen.ppiY);
            ClearClipboard();
            view().setPageRotation(rotation);
            host::DoubleClickOnPage(host(), view(), 0, Point(200, 150));
            const auto bitmap = platform::ReadClipboardBitmap();
            ASSERT_TRUE(bitmap);

            // A pixel is a unit of the cell at 96 pixels per inch, 1.25 a
            // page unit; the bitmap is one pixel short each way.
            const Rect page = host::TurnedBounds(Rect(0, 0, 400, 300), rotation);
            const Ink copy = InkOf(*bitmap);
            EXPECT_EQ(static_cast<int>(page.Width * screen.pixelsPerUnitX()) - 1, copy.width);
            EXPECT_EQ(static_cast<int>(page.Height * screen.pixelsPerUnitY()) - 1, copy.height);
            EXPECT_GT(copy.count(), 0.9 * kInkArea * screen.pixelsPerUnitX() * screen.pixelsPerUnitY());
            EXPECT_EQ(0, InkMismatches(copy, viewed(screen.finer()), 0, 0, screen.stepX(), screen.stepY()));
        }
}

} // namespace
