/*
 * Registers a service that lets cairo draw straight into the bitmap selected in a Windows memory
 * device context, using the screen's pixels per inch from the host's ScreenState. The factory
 * accepts only one argument: an UnderlyingHandle of type WIN32_HDC. The constructor wraps the
 * bitmap's pixel buffer as an RGB24 image surface and ties a shared owner of those pixels to the
 * surface. The destructor flushes pending drawing.
 */
#include "host/win32_surface.h"

#include <memory>

#include <com/sun/star/uno/RuntimeException.hpp>

#include <Orvik/Korvanta/Com/System/UnderlyingHandle.hpp>

#include "host/system_information.h"

namespace host {

using css::uno::RuntimeException;
namespace ocsys = Orvik::Korvanta::Com::System;

namespace {

// The 64-bit form carries a 32-bit handle, sign-extended.
HDC DeviceContextOf(const ocsys::UnderlyingHandle& handle)
{
    return reinterpret_cast<HDC>(static_cast<intptr_t>(static_cast<sal_Int64>(handle.Handle)));
}

void Install(Host& host)
{
    host.addService("Orvik.Korvanta.Com.System.Drawing.Win32Surface",
                    [](Host& h, const Sequence<Any>& args) -> Reference<XInterface> {
                        ocsys::UnderlyingHandle handle;
                        // A wrong count, a value that is not an UnderlyingHandle, or a different
                        // handle type all throw before anything is created.
                        if (args.getLength() != 1 || !(args[0] >>= handle)
                            || handle.Type != ocsys::UnderlyingType_WIN32_HDC)
                            throw RuntimeException("Win32Surface takes an UnderlyingHandle of a WIN32_HDC");
                        const ScreenState& screen = h.part<ScreenState>();
                        return static_cast<cppu::OWeakObject*>(
                            new Win32Surface(DeviceContextOf(handle), screen.pixelsPerInchX, screen.pixelsPerInchY));
                    });
}

HostComponent component(&Install);

// cairo uses only this key's address, to tell one piece of user data from another.
const cairo_user_data_key_t kPixelsKey{};

// cairo calls this when it drops the user data. It deletes the heap copy of the shared pointer,
// which releases that hold on the pixels.
void ReleasePixels(void* pKeep) { delete static_cast<std::shared_ptr<uint8_t>*>(pKeep); }

} // namespace

Win32Surface::Win32Surface(HDC dc, double ppiX, double ppiY) : HostSurface(ppiX, ppiY)
{
    // A null bitmap and pixels that cannot be read both end in the same exception below.
    const auto bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    std::optional<platform::PixelBuffer> pixels;
    if (bitmap != nullptr)
        pixels = platform::BitmapPixels(bitmap);
    if (!pixels)
        throw RuntimeException("Win32Surface: the handle is no memory device context with a bitmap");
    // B, G, R, X per pixel, as cairo's RGB24 has it on this machine.
    m_surface.reset(cairo_image_surface_create_for_data(pixels->data.get(), CAIRO_FORMAT_RGB24, pixels->width,
                                                        pixels->height, pixels->stride));
    // The cairo surface keeps the pixels alive for as long as anything
    // draws into it.
    auto* pKeep = new std::shared_ptr<uint8_t>(pixels->data);
    // If cairo cannot attach the data, the copy is freed here and construction fails.
    if (cairo_surface_set_user_data(m_surface.get(), &kPixelsKey, pKeep, &ReleasePixels) != CAIRO_STATUS_SUCCESS)
    {
        delete pKeep;
        throw RuntimeException("Win32Surface: cairo cannot draw into the bitmap");
    }
}

// Flushing makes pending cairo drawing reach the bitmap's pixels.
Win32Surface::~Win32Surface()
{
    cairo_surface_flush(m_surface.get());
}

} // namespace host
