#pragma once
// The Win32Surface service: a drawing surface over the bitmap that is
// selected into a memory device context, at the screen's resolution, so
// that what a drawing context draws on it lands in the GDI bitmap.

#include <cppuhelper/implbase1.hxx>
#include <platform/gdi.h>

#include <Orvik/Korvanta/Com/System/Drawing/XWin32Surface.hpp>

#include "host/drawing.h"

namespace host {

class Win32Surface : public cppu::WeakImplHelper1<draw::XWin32Surface>, public HostSurface
{
public:
    // Draws into the bitmap selected into dc now; throws RuntimeException
    // when dc is no memory device context.
    Win32Surface(HDC dc, double ppiX, double ppiY);
    ~Win32Surface() override;

    cairo_surface_t* cairoSurface() override { return m_surface.get(); }

private:
    CairoSurfacePtr m_surface;
};

} // namespace host
