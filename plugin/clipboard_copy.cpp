#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <Orvik/DocViewer/XDocMultiFrame.hpp>
#include <Orvik/Korvanta/Com/Presentation/VisualDrawingOption.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/XTopWindow.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/DrawingContext.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Win32Surface.hpp>
#include <Orvik/Korvanta/Com/System/SystemInformation.hpp>
#include <Orvik/Korvanta/Com/System/UnderlyingHandle.hpp>
#include <platform/clipboard.h>
#include <platform/gdi.h>

#include "framework/geometry.h"
#include "framework/host_service.h"
#include "framework/module_functions.h"
#include "plugin/capture.h"

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using System::Geometry::Rect;

namespace {

const double kUnitsPerInch = 96;

// GDI objects of one copy; each holder gives its object back on every path.
struct ScreenDcRelease
{
    void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
using ScreenDc = std::unique_ptr<HDC__, ScreenDcRelease>;

struct MemoryDcDelete
{
    void operator()(HDC dc) const { DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<HDC__, MemoryDcDelete>;

// Selects the object that was in the device context before back into it,
// so that the bitmap is free again.
struct SelectionRestore
{
    HGDIOBJ previous;
    void operator()(HDC dc) const { SelectObject(dc, previous); }
};
using Selection = std::unique_ptr<HDC__, SelectionRestore>;

struct BitmapDelete
{
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using Bitmap = std::unique_ptr<HBITMAP__, BitmapDelete>;

// The computed size truncated toward zero to a 32-bit count; nothing for a
// value that has no such count.
std::optional<sal_Int32> PixelCount(double value)
{
    if (!std::isfinite(value) || value <= std::numeric_limits<sal_Int32>::min() - 1.0
        || value >= std::numeric_limits<sal_Int32>::max() + 1.0)
        return std::nullopt;
    return static_cast<sal_Int32>(value);
}

bool CountsAs(double rotation, double angle)
{
    return rotation + kGeometryTolerance >= angle && rotation - kGeometryTolerance <= angle;
}

// A device context as the host takes it: a 32-bit handle, sign-extended.
sal_uInt64 WidenedHandle(HDC dc)
{
    return static_cast<sal_uInt64>(static_cast<sal_Int64>(static_cast<sal_Int32>(reinterpret_cast<intptr_t>(dc))));
}

// The window handle is the low 32 bits of the main window's handle.
HWND WindowOf(const System::UnderlyingHandle& handle)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<sal_uInt32>(handle.Handle)));
}

// Turns the region by the page's rotation about its corner and moves it
// back onto the bitmap's origin.
void SetRegionTransform(const Reference<System::Drawing::XDrawingContext>& xDrawing, const Rect& region,
                        double rotation)
{
    const double X = region.X, Y = region.Y, W = region.Width, H = region.Height;
    xDrawing->translate(X, Y);
    xDrawing->rotate(rotation);
    xDrawing->translate(-X, -Y);
    if (CountsAs(rotation, 0))
        xDrawing->translate(-X, -Y);
    else if (CountsAs(rotation, 90))
        xDrawing->translate(-Y, X - H);
    else if (CountsAs(rotation, 180))
        xDrawing->translate(X - W, Y - H);
    else if (CountsAs(rotation, 270))
        xDrawing->translate(Y - W, -X);
}

} // namespace

bool IsSidewaysRotation(double rotation) { return CountsAs(rotation, 90) || CountsAs(rotation, 270); }

void CopyRegionToClipboard(const Rect& region, const Reference<Presentation::XVisual>& cell, const double& rotation)
{
    if (!cell.is())
        return;
    const Reference<css::uno::XComponentContext> xContext = GetModule()->getComponentContext();
    const Reference<System::XSystemInformation> xSystem = System::SystemInformation::get(xContext);
    // At a quarter turn the region's height lies across the bitmap; each
    // side takes the resolution of the screen axis it lies along.
    const bool bSideways = IsSidewaysRotation(rotation);
    const double fAcross = bSideways ? region.Height : region.Width;
    const double fDown = bSideways ? region.Width : region.Height;
    const std::optional<sal_Int32> w =
        PixelCount(xSystem->getPrimaryScreenPixelsPerInchX() * (fAcross / kUnitsPerInch));
    const std::optional<sal_Int32> h = PixelCount(xSystem->getPrimaryScreenPixelsPerInchY() * (fDown / kUnitsPerInch));
    // The bitmap is one pixel narrower and lower than the computed size;
    // GDI makes none with a side of 0 or less.
    if (!w || !h || *w <= 1 || *h <= 1)
        return;

    // Declared first so that it goes last, once no device context holds it.
    Bitmap bitmap;
    ScreenDc screen(GetDC(nullptr));
    if (!screen)
        return;
    MemoryDc memory(CreateCompatibleDC(screen.get()));
    if (!memory)
        return;
    bitmap.reset(CreateCompatibleBitmap(screen.get(), *w - 1, *h - 1));
    if (!bitmap)
        return;
    const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    if (previous == nullptr)
        return;
    Selection selection(memory.get(), SelectionRestore{previous});
    screen.reset();

    {
        const Reference<System::Drawing::XWin32Surface> xSurface =
            System::CreateHostService<System::Drawing::Win32Surface>(
                xContext, System::UnderlyingHandle(System::UnderlyingType_WIN32_HDC, WidenedHandle(memory.get())));
        const Reference<System::Drawing::XDrawingContext> xDrawing =
            System::CreateHostService<System::Drawing::DrawingContext>(
                xContext, Reference<System::Drawing::XDrawingSurface>(xSurface.get()));
        SetRegionTransform(xDrawing, region, rotation);
        const css::uno::Sequence<Presentation::VisualDrawingOption> options{
            Presentation::VisualDrawingOption_IGNORE_TRANSFORM};
        cell->drawSurface(xDrawing, options, Reference<System::XDelegate>());
        // The context goes before its surface.
    }
    selection.reset();
    memory.reset();

    const Reference<System::XApplication> xApplication = GetApplication();
    if (!xApplication.is())
        return;
    const Reference<Orvik::DocViewer::XDocMultiFrame> xMainWindow(xApplication->getMainWindow(), UNO_QUERY);
    if (!xMainWindow.is())
        return;
    const HWND window = WindowOf(
        static_cast<Presentation::Windows::XTopWindow*>(xMainWindow.get())->getUnderlyingHandle());
    if (!OpenClipboard(window))
        return;
    EmptyClipboard();
    // Once the clipboard has taken the bitmap it is the clipboard's.
    if (SetClipboardData(CF_BITMAP, bitmap.get()) != nullptr)
        bitmap.release();
    CloseClipboard();
}
