// The stand-in host's parts of the selection: the mouse's routed events,
// the Win32Surface over a GDI bitmap and the main window's handle.

#include <gtest/gtest.h>

#include <Orvik/Korvanta/Com/Document/DocViewCursorState.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/DrawingContext.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Win32Surface.hpp>
#include <Orvik/Korvanta/Com/System/Input/Mouse.hpp>
#include <platform/gdi.h>

#include "framework/delegate.h"
#include "host/mouse.h"
#include "host/system_information.h"
#include "host/win32_surface.h"
#include "selection/selection_fixture.h"

namespace {

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using css::uno::XInterface;
using selection_testing::Point;

// Records every source the press reaches, in order, and keeps the last record. At handleAt it
// marks the event handled, which stops the bubbling after that source.
struct Seen
{
    std::vector<Reference<XInterface>> sources;
    Reference<XInterface> handleAt;
    System::Input::MouseButtonEventArgs last;
    void onPress(System::Input::MouseButtonEventArgs& args)
    {
        sources.push_back(args.Source);
        last = args;
        if (args.Source == handleAt)
            args.IsHandled = true;
    }
};

// Queries for XInterface, so references held through different interfaces to one object compare
// equal.
Reference<XInterface> Id(const Reference<XInterface>& x) { return Reference<XInterface>(x, css::uno::UNO_QUERY); }

TEST(HostMouse, BubblesFromTheVisualUnderThePointerToTheMainWindow)
{
    host::Host host{host::HostOptions{}};
    auto frame = host::OpenDocument(host, selection_testing::ThreePages());
    host::DocView& view = frame->view();
    const Reference<XInterface> xElement = Id(view.page(1)->children().at(0));
    // The expected bubbling order runs from the element under the pointer out through its page,
    // the outer and cell visuals, the view, the frame and the main window.
    const std::vector<Reference<XInterface>> route{
        xElement,
        Id(view.page(1)->visual()),
        Id(view.outer(1).visual()),
        Id(view.cell(1).visual()),
        Id(view.visual()),
        Id(static_cast<cppu::OWeakObject*>(frame.get())),
        Id(static_cast<cppu::OWeakObject*>(&host::TheMainWindow(host)))};
    Seen seen;
    const auto xPressed = System::Input::Mouse::get(host.context())->getMouseLeftButtonDown();
    const auto xHandler = System::MakeDelegate(&seen, &Seen::onPress);
    // The same delegate is added on every source of the route.
    for (const auto& xSource : route)
        xPressed->addHandler(xSource, xHandler);

    const Point onElement = view.screenPointOfPage(1, Point(210, 160));
    // The click count of 2 reaches the handler as ClickCount.
    auto args = host::PressLeftButton(host, onElement, 2);
    EXPECT_EQ(route, seen.sources);
    EXPECT_EQ(xElement, Id(args.OriginalSource));
    EXPECT_EQ(2, seen.last.ClickCount);
    EXPECT_EQ(System::Input::MouseButtonState_PRESSED, seen.last.LeftButton);
    EXPECT_EQ(onElement.X, seen.last.Position.X);
    // No handler on the route marks the record, so it comes back unhandled.
    EXPECT_FALSE(args.IsHandled);
    // The view knows where the pointer is.
    const auto state = view.getCursorState();
    EXPECT_EQ(Id(view.page(1)->visual()), Id(state.PageUnderCursor));
    EXPECT_EQ(xElement, Id(state.PageElementUnderCursor));

    seen.sources.clear();
    // Marking the record handled at the view (route[4]) stops it there, so the frame and the main
    // window (route[5] and route[6]) hear nothing.
    seen.handleAt = route[4];
    EXPECT_TRUE(host::PressLeftButton(host, onElement).IsHandled);
    EXPECT_EQ(std::vector<Reference<XInterface>>(route.begin(), route.begin() + 5), seen.sources);

    // Outside the view only the frame and the main window hear it.
    seen.sources.clear();
    host::PressLeftButton(host, Point(5, 5));
    EXPECT_EQ(std::vector<Reference<XInterface>>(route.begin() + 5, route.end()), seen.sources);
    // After the host releases its handlers, none is left on the event for any source.
    host.releaseEventHandlers();
    EXPECT_EQ(0u, host.part<host::MouseState>().leftButtonDown->handlerCount());
}

// A memory DC compatible with the screen, with a 6 x 4 bitmap selected into it. The destructor
// selects the old object back before it deletes the DC and the bitmap, because GDI does not delete
// a bitmap that is still selected into a DC.
struct GdiObjects
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 6, 4);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    ~GdiObjects()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// Keeps the low 32 bits of the handle and sign-extends them to 64. For example, 0x80001234 becomes
// 0xFFFFFFFF80001234.
System::UnderlyingHandle HandleOf(HDC dc)
{
    return System::UnderlyingHandle(System::UnderlyingType_WIN32_HDC,
                                    static_cast<sal_uInt64>(static_cast<sal_Int64>(
                                        static_cast<sal_Int32>(reinterpret_cast<intptr_t>(dc)))));
}

TEST(HostWin32Surface, DrawsIntoTheBitmapOfAMemoryDcAtTheScreensResolution)
{
    host::Host host{host::HostOptions{}};
    // The surface must report these host screen values, 144 by 120, as its resolution.
    host::SetScreenPixelsPerInch(host, 144, 120);
    GdiObjects gdi;
    {
        // The surface and the drawing context live only in this scope, so both are gone before the
        // pixels of the bitmap are read.
        auto xSurface = System::Drawing::Win32Surface::create(host.context(), HandleOf(gdi.dc));
        EXPECT_EQ(144, host::AsHostSurface(xSurface)->pixelsPerInchX());
        EXPECT_EQ(120, host::AsHostSurface(xSurface)->pixelsPerInchY());
        auto xDrawing = System::Drawing::DrawingContext::create(
            host.context(), Reference<System::Drawing::XDrawingSurface>(xSurface.get()));
        xDrawing->setSourceRgb(1, 0.5, 0);
        // Paints the whole surface with red 1, green 0.5 and blue 0.
        xDrawing->paint();
    }
    const auto pixels = platform::BitmapPixels(gdi.bitmap);
    ASSERT_TRUE(pixels);
    // Pixel (5, 3) is the last one of the 6 x 4 bitmap, at 4 bytes per pixel.
    const uint8_t* last = pixels->data.get() + 3 * pixels->stride + 5 * 4;
    EXPECT_EQ(0x00, last[0]); // B, G, R
    // 0.5 of 255 is 127.5, so either 0x7F or 0x80 passes.
    EXPECT_NEAR(0x80, last[1], 1);
    EXPECT_EQ(0xFF, last[2]);
}

TEST(HostWin32Surface, TakesOnlyAMemoryDcWithItsType)
{
    host::Host host{host::HostOptions{}};
    GdiObjects gdi;
    HDC screen = GetDC(nullptr);
    System::UnderlyingHandle asWindow = HandleOf(gdi.dc);
    asWindow.Type = System::UnderlyingType_WIN32_HWND;
    // Each of these three handles must be refused: the memory DC labelled as a window handle, the
    // screen's DC, and a plain integer cast to HDC.
    for (const auto& handle : {asWindow, HandleOf(screen), HandleOf(reinterpret_cast<HDC>(uintptr_t(0x1234)))})
        EXPECT_THROW(System::Drawing::Win32Surface::create(host.context(), handle), css::uno::RuntimeException);
    // The screen DC obtained from GetDC is given back.
    ReleaseDC(nullptr, screen);
}

TEST(HostMainWindow, CarriesAWindowHandleOfItsOwn)
{
    host::Host first{host::HostOptions{}};
    host::Host second{host::HostOptions{}};
    const auto handle = host::TheMainWindow(first).getUnderlyingHandle();
    EXPECT_EQ(System::UnderlyingType_WIN32_HWND, handle.Type);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(host::TheMainWindow(first).windowHandle()), handle.Handle);
    // The handle fits in the positive half of 32 bits and is never zero.
    EXPECT_LT(handle.Handle, 0x80000000u);
    EXPECT_NE(0u, handle.Handle);
    // Each host creates a main window of its own.
    EXPECT_NE(host::TheMainWindow(first).windowHandle(), host::TheMainWindow(second).windowHandle());
}

} // namespace
