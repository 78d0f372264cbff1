// The copy of a page area to the clipboard: the bitmap's size at the
// screen's resolution, the transformation by the page's rotation, the
// clipboard's owner, and what is left when the copy cannot be made.

#include <cmath>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <com/sun/star/uno/DeploymentException.hpp>
#include <cppuhelper/implbase1.hxx>

#include <Orvik/DocViewer/XDocMultiFrame.hpp>
#include <platform/gdi.h>

#include "host/application.h"
#include "host/drawing.h"
#include "host/system_information.h"
#include "plugin/capture.h"
#include "selection/selection_fixture.h"

namespace {

using namespace selection_testing;
using css::uno::Reference;
using Orvik::Korvanta::Com::Presentation::XVisual;

class ClipboardCopy : public SelectionTest
{
public:
    // Every test begins with the clipboard cleared, so a bitmap read back comes from this test's
    // own copy.
    explicit ClipboardCopy(host::HostOptions options = {}) : SelectionTest(std::move(options)) { ClearClipboard(); }

    Reference<XVisual> cell(int index = 0) { return view().cell(index).visual(); }
    // The region of a whole page 0 in its cell's coordinates.
    Rect pageInCell() { return view().page(0)->toAncestor(Rect(0, 0, 400, 300), &view().cell(0)); }
    // One trace per draw by the host's drawing context, each a list of DrawCall; comparing the
    // size before and after a copy shows whether the copy drew anything.
    const std::vector<std::shared_ptr<const host::DrawTrace>>& traces()
    {
        return host().part<host::DrawingContextLog>().traces;
    }
};

TEST_F(ClipboardCopy, BitmapIsOnePixelSmallerThanTheRegionAtTheScreensResolution)
{
    // Pixels are units times ppi over 96, truncated, less one. At 144 ppi, 200 units give 300
    // pixels and a bitmap 299 wide; at 120 ppi, 101 units give 126.25, truncated to 126, so 125.
    const struct
    {
        double ppi;
        double width, height;
        int bitmapWidth, bitmapHeight;
    } cases[] = {
        {96, 200, 100, 199, 99},
        {144, 200, 100, 299, 149},
        {120, 100, 100, 124, 124}, // 125 pixels
        {120, 101, 100, 125, 124}, // 126.25 pixels, truncated
    };
    // Taken once before the loop: each copy replaces the clipboard's bitmap, so the live count
    // stays exactly one above this however many cases run.
    const platform::GdiObjectCounts before = platform::LiveGdiObjects();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ppi << " ppi, " << c.width << " x " << c.height);
        host::SetScreenPixelsPerInch(host(), c.ppi, c.ppi);
        CopyRegionToClipboard(Rect(10, 20, c.width, c.height), cell(), 0.0);
        const auto bitmap = platform::ReadClipboardBitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(c.bitmapWidth, bitmap->width);
        EXPECT_EQ(c.bitmapHeight, bitmap->height);
        // After the copy the main window owns the clipboard and nobody holds it open.
        EXPECT_EQ(window().windowHandle(), GetClipboardOwner());
        EXPECT_EQ(nullptr, GetOpenClipboardWindow());
        // The clipboard's bitmap, the one before it gone; no device context left.
        EXPECT_EQ(before.bitmaps + 1, platform::LiveGdiObjects().bitmaps);
        EXPECT_EQ(before.deviceContexts, platform::LiveGdiObjects().deviceContexts);
    }
}

TEST_F(ClipboardCopy, RotationTurnsTheBitmapAndPicksTheLastTranslation)
{
    using Calls = std::vector<host::DrawCall>;
    const auto translate = [](double x, double y) { return host::DrawCall{"translate", {x, y}}; };
    // The copy rotates about the region's corner (10, 20): translate there, rotate, translate
    // back, then a fourth translation for quarter turns. With the 200 by 100 region that is (-20,
    // -(100-10)) at 90, (-(200-10), -(100-20)) at 180 and (-(200-20), -10) at 270. Only 0, 90, 180
    // and 270 within a small tolerance count: 90.00000005 does, 90.0000002 does not. Likewise 45,
    // -90 and 360 get no fourth call and keep the unturned size.
    const struct
    {
        double rotation;
        int bitmapWidth, bitmapHeight;
        std::optional<host::DrawCall> fourth;
        // At a quarter turn each side of the bitmap takes the resolution
        // of the screen axis it lies along.
        double ppiX = 96, ppiY = 96;
    } cases[] = {
        {0, 199, 99, translate(-10, -20)},
        {90, 99, 199, translate(-20, -90)},
        {180, 199, 99, translate(-190, -80)},
        {270, 99, 199, translate(-180, -10)},
        {90, 199, 199, translate(-20, -90), 192, 96},
        {270, 199, 199, translate(-180, -10), 192, 96},
        {90.00000005, 99, 199, translate(-20, -90)},
        {90.0000002, 199, 99, std::nullopt},
        {45, 199, 99, std::nullopt},
        {-90, 199, 99, std::nullopt},
        {360, 199, 99, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << ", " << c.ppiX << " x " << c.ppiY
                                        << " ppi");
        host::SetScreenPixelsPerInch(host(), c.ppiX, c.ppiY);
        const std::size_t before = traces().size();
        CopyRegionToClipboard(Rect(10, 20, 200, 100), cell(), c.rotation);

        // Exactly one new trace per copy, so traces().back() belongs to this copy.
        ASSERT_EQ(before + 1, traces().size());
        Calls expected{translate(10, 20), host::DrawCall{"rotate", {c.rotation}}, translate(-10, -20)};
        if (c.fourth)
            expected.push_back(*c.fourth);
        const Calls& calls = *traces().back();
        ASSERT_EQ(expected.size(), calls.size());
        for (std::size_t i = 0; i < calls.size(); ++i)
        {
            EXPECT_EQ(expected[i].name, calls[i].name) << i;
            EXPECT_EQ(expected[i].args, calls[i].args) << i;
        }
        const auto bitmap = platform::ReadClipboardBitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(c.bitmapWidth, bitmap->width);
        EXPECT_EQ(c.bitmapHeight, bitmap->height);
    }
}

// The ink of page 0 lies at (100, 100, 60, 20) page units, 1.25 pixels a
// unit at 96 ppi: (125, 125) to (200, 150) in the unturned page.
TEST_F(ClipboardCopy, BitmapShowsThePageTurnedByTheRotation)
{
    CopyRegionToClipboard(pageInCell(), cell(), 0.0);
    auto bitmap = platform::ReadClipboardBitmap();
    ASSERT_TRUE(bitmap);
    // The 400 by 300 unit page at 1.25 pixels a unit gives 500 by 375 pixels, less one on each
    // side.
    ASSERT_EQ(499, bitmap->width);
    ASSERT_EQ(374, bitmap->height);
    EXPECT_EQ(kWhite, PixelAt(*bitmap, 2, 2)); // the paper, not the cell round it
    // The probes sit just on each side of the ink's edges: x 120 lies left of 125, and y 153 lies
    // below 150.
    EXPECT_EQ(kWhite, PixelAt(*bitmap, 120, 137));
    EXPECT_EQ(kBlack, PixelAt(*bitmap, 127, 137));
    EXPECT_EQ(kBlack, PixelAt(*bitmap, 197, 127));
    EXPECT_EQ(kWhite, PixelAt(*bitmap, 160, 153));
    EXPECT_EQ(kWhite, PixelAt(*bitmap, 497, 372));

    // A quarter turn clockwise: a unit point (u, v) of the page goes to
    // (375 - v, u), so the ink lies at (225, 125) to (250, 200).
    CopyRegionToClipboard(pageInCell(), cell(), 90.0);
    bitmap = platform::ReadClipboardBitmap();
    ASSERT_TRUE(bitmap);
    // Turned a quarter, the sides swap: 374 wide, 499 high.
    ASSERT_EQ(374, bitmap->width);
    ASSERT_EQ(499, bitmap->height);
    EXPECT_EQ(kBlack, PixelAt(*bitmap, 227, 127));
    EXPECT_EQ(kBlack, PixelAt(*bitmap, 247, 197));
    // (137, 160) lies left of the turned ink, which starts at x 225.
    EXPECT_EQ(kWhite, PixelAt(*bitmap, 137, 160));
    EXPECT_EQ(kWhite, PixelAt(*bitmap, 2, 2));
    EXPECT_EQ(kWhite, PixelAt(*bitmap, 372, 497));
}

// The main window as a document multi-frame without a window handle.
class HandlelessMainWindow : public cppu::WeakImplHelper1<Orvik::DocViewer::XDocMultiFrame>
{
public:
    // Reports a WIN32 handle of 0, so the clipboard is opened with no window as its owner.
    Orvik::Korvanta::Com::System::UnderlyingHandle SAL_CALL getUnderlyingHandle() override
    {
        return Orvik::Korvanta::Com::System::UnderlyingHandle(
            Orvik::Korvanta::Com::System::UnderlyingType_WIN32_HWND, 0);
    }
    // The remaining members return null or default values.
    Reference<host::ocs::XBubbleEvent> SAL_CALL getFrameActivated() override { return nullptr; }
    Reference<host::win::XFrame> SAL_CALL getActiveFrame() override { return nullptr; }
    Reference<host::tools::XMenuBar> SAL_CALL getMenuBar() override { return nullptr; }
    Reference<host::ocs::XEvent> SAL_CALL getenterFullScreen() override { return nullptr; }
    Reference<host::ocs::XEvent> SAL_CALL getquitFullScreen() override { return nullptr; }
    Reference<host::tools::XToolBar> SAL_CALL addToolBar(const rtl::OUString&, host::tools::ToolBarLeftTag,
                                                         host::tools::ToolBarStyle) override
    {
        return nullptr;
    }
    rtl::OUString SAL_CALL getCurrentUserTool() override { return rtl::OUString(); }
    void SAL_CALL setCurrentUserTool(const rtl::OUString&) override {}
    Reference<host::ocs::XEvent> SAL_CALL getCurrentUserToolChanged() override { return nullptr; }
    Orvik::DocViewer::WindowMode SAL_CALL getFrameWindowMode() override { return Orvik::DocViewer::WindowMode(); }
};

// The clipboard opens for no window and then refuses the bitmap, which is
// deleted rather than left to no one.
TEST_F(ClipboardCopy, ABitmapTheClipboardRefusesIsDeleted)
{
    // mainWindowOverride stands in for the application's main window while this test runs.
    host().part<host::ApplicationState>().mainWindowOverride =
        Reference<host::win::XTopWindow>(new HandlelessMainWindow);
    const platform::GdiObjectCounts before = platform::LiveGdiObjects();
    const std::size_t drawn = traces().size();

    CopyRegionToClipboard(pageInCell(), cell(), 0.0);

    // One new trace: the bitmap was drawn before the clipboard refused it.
    EXPECT_EQ(drawn + 1, traces().size()); // drawn, then refused
    EXPECT_FALSE(platform::ReadClipboardBitmap());
    // The live bitmap and device-context counts are back where they started, so the refused bitmap
    // and the drawing's context were both deleted.
    EXPECT_EQ(before.bitmaps, platform::LiveGdiObjects().bitmaps);
    EXPECT_EQ(before.deviceContexts, platform::LiveGdiObjects().deviceContexts);
    // OpenClipboard succeeds only if no window still holds the clipboard open, so this shows the
    // copy closed it.
    ASSERT_TRUE(OpenClipboard(window().windowHandle())) << "the clipboard was left open";
    CloseClipboard();
}

// Whatever the copy does not hand to the clipboard is deleted, and the
// clipboard keeps what it held.
class ClipboardLeftAlone : public ClipboardCopy
{
public:
    explicit ClipboardLeftAlone(host::HostOptions options = {}) : ClipboardCopy(std::move(options)) {}

    // Another application's bitmap on the clipboard.
    void SetUp() override
    {
        HDC screen = GetDC(nullptr);
        // A 7 by 3 marker compatible with the screen. Once SetClipboardData accepts it, the
        // clipboard owns it, so the test does not delete it.
        HBITMAP marker = CreateCompatibleBitmap(screen, 7, 3);
        ReleaseDC(nullptr, screen);
        ASSERT_TRUE(OpenClipboard(kOtherWindow));
        EmptyClipboard();
        ASSERT_EQ(marker, SetClipboardData(CF_BITMAP, marker));
        CloseClipboard();
        // These snapshots, taken after the marker is placed, are what expectLeftAlone compares
        // against.
        m_before = platform::ReadClipboardBitmap();
        ASSERT_TRUE(m_before);
        m_objects = platform::LiveGdiObjects();
        m_traces = traces().size();
    }
    // Checks that the marker's pixels are unchanged, that no GDI object was gained or lost, that
    // kOtherWindow still owns the clipboard and that it is closed.
    void expectLeftAlone()
    {
        const auto after = platform::ReadClipboardBitmap();
        ASSERT_TRUE(after);
        EXPECT_EQ(m_before->width, after->width);
        EXPECT_EQ(m_before->pixels, after->pixels);
        EXPECT_EQ(m_objects.bitmaps, platform::LiveGdiObjects().bitmaps);
        EXPECT_EQ(m_objects.deviceContexts, platform::LiveGdiObjects().deviceContexts);
        EXPECT_EQ(kOtherWindow, GetClipboardOwner());
        EXPECT_EQ(nullptr, GetOpenClipboardWindow());
    }

    const HWND kOtherWindow = reinterpret_cast<HWND>(uintptr_t(0x7FFE0020));

    std::optional<platform::ClipboardBitmap> m_before;
    platform::GdiObjectCounts m_objects;
    std::size_t m_traces = 0;
};

TEST_F(ClipboardLeftAlone, WhileAnotherWindowHoldsTheClipboard)
{
    {
        // The hold keeps the clipboard open for another window until the end of this scope, so the
        // copy meets a busy clipboard; the checks below run after the hold is released.
        platform::ForeignClipboardHold hold;
        ASSERT_TRUE(hold.held());
        CopyRegionToClipboard(pageInCell(), cell(), 0.0);
    }
    EXPECT_EQ(m_traces + 1, traces().size()); // drawn, then not taken
    expectLeftAlone();
}

TEST_F(ClipboardLeftAlone, ForABitmapWithASideOfNoPixels)
{
    // A 1-unit side at 96 ppi is 1 pixel, less one gives 0. A side of 1.9 units truncates to 1
    // pixel, then 0. At 90 degrees the 1-unit height becomes the width. Zero and negative sizes
    // give no pixels either, and none of these cases draws anything.
    const struct
    {
        Rect region;
        double rotation;
    } cases[] = {
        {Rect(10, 20, 1, 100), 0},     // one pixel wide: a bitmap 0 wide
        {Rect(10, 20, 200, 1.9), 0},   // truncated to one pixel high
        {Rect(10, 20, 200, 1), 90},    // turned: the width comes from the height
        {Rect(10, 20, 0, 0), 0},
        {Rect(10, 20, -50, 100), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.region.Width << " x " << c.region.Height << " at " << c.rotation);
        CopyRegionToClipboard(c.region, cell(), c.rotation);
        EXPECT_EQ(m_traces, traces().size()); // nothing drawn
        expectLeftAlone();
    }
}

// A top window that is no document multi-frame, with a handle of its own.
class PlainTopWindow : public cppu::WeakImplHelper1<host::win::XTopWindow>
{
public:
    Orvik::Korvanta::Com::System::UnderlyingHandle SAL_CALL getUnderlyingHandle() override
    {
        return Orvik::Korvanta::Com::System::UnderlyingHandle(
            Orvik::Korvanta::Com::System::UnderlyingType_WIN32_HWND, 0x7FFE0030);
    }
};

TEST_F(ClipboardLeftAlone, WithoutAMultiFrameMainWindow)
{
    auto& state = host().part<host::ApplicationState>();
    // Kept so that each case can undo its change at the end of the loop, before the next case sets
    // up its own.
    const Reference<Orvik::Korvanta::Com::System::XApplication> xApplication = state.application;
    const struct
    {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"no application", [&] { state.application.clear(); }},
        {"no main window", [&] { state.mainWindowOverride = Reference<host::win::XTopWindow>(); }},
        {"a main window that is no multi-frame",
         [&] { state.mainWindowOverride = Reference<host::win::XTopWindow>(new PlainTopWindow); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.arrange();
        const std::size_t before = traces().size();
        CopyRegionToClipboard(pageInCell(), cell(), 0.0);
        EXPECT_EQ(before + 1, traces().size()); // drawn, then not taken
        expectLeftAlone();
        // Puts back the application and drops the override, so the next case starts from the
        // fixture's normal state.
        state.application = xApplication;
        state.mainWindowOverride.reset();
    }
}

TEST_F(ClipboardLeftAlone, WithoutAPageCell)
{
    // With a null cell nothing is drawn and the clipboard keeps the marker.
    CopyRegionToClipboard(pageInCell(), Reference<XVisual>(), 0.0);
    EXPECT_EQ(m_traces, traces().size());
    expectLeftAlone();
}

// A singleton or service the context cannot supply; the copy stops there.
class ClipboardWithoutHostPart : public ClipboardLeftAlone, public testing::WithParamInterface<const char*>
{
public:
    // GetParam names the singleton or service the host leaves out, and HostOptions::missing
    // carries that name to the host.
    ClipboardWithoutHostPart() : ClipboardLeftAlone(Without(GetParam())) {}
    static host::HostOptions Without(const char* name)
    {
        host::HostOptions options;
        options.missing = {rtl::OUString::createFromAscii(name)};
        return options;
    }
};

TEST_P(ClipboardWithoutHostPart, RaisesTheDeploymentExceptionAndReleasesEveryGdiObject)
{
    // Even though the copy throws, expectLeftAlone must find every GDI object released and the
    // marker still on the clipboard.
    EXPECT_THROW(CopyRegionToClipboard(pageInCell(), cell(), 0.0), css::uno::DeploymentException);
    expectLeftAlone();
}

// One instance per part the context cannot supply: the system information, the Win32 surface and
// the drawing context.
INSTANTIATE_TEST_SUITE_P(Clipboard, ClipboardWithoutHostPart,
                         testing::Values("Orvik.Korvanta.Com.System.SystemInformation",
                                         "Orvik.Korvanta.Com.System.Drawing.Win32Surface",
                                         "Orvik.Korvanta.Com.System.Drawing.DrawingContext"));

} // namespace
