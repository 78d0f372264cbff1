#include "host/drawing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include <com/sun/star/uno/RuntimeException.hpp>
#include <osl/file.hxx>
#include <osl/thread.h>

#include <Orvik/Korvanta/Com/System/Drawing/PixelFormat.hpp>

#include "host/events.h"

namespace host {

using Orvik::Korvanta::Com::System::Geometry::Rect;
using css::uno::RuntimeException;

namespace {

constexpr double kUnitsPerInch = 96.0;

void Install(Host& host)
{
    host.addService("Orvik.Korvanta.Com.System.Drawing.BitmapSurface",
                    [](Host&, const Sequence<Any>& args) -> Reference<XInterface> {
                        draw::PixelFormat format = draw::PixelFormat_ARGB32;
                        sal_Int32 width = 0, height = 0;
                        double ppiX = 0, ppiY = 0;
                        if (args.getLength() != 5 || !(args[0] >>= format) || !(args[1] >>= width)
                            || !(args[2] >>= height) || !(args[3] >>= ppiX) || !(args[4] >>= ppiY))
                            throw RuntimeException("BitmapSurface takes a pixel format, a width, a height and "
                                                   "the pixels per inch in x and y");
                        if (width < 0 || height < 0 || !(ppiX > 0) || !(ppiY > 0))
                            throw RuntimeException("BitmapSurface: negative size or no resolution");
                        return static_cast<cppu::OWeakObject*>(new BitmapSurface(width, height, ppiX, ppiY));
                    });
    host.addService("Orvik.Korvanta.Com.System.Drawing.DrawingContext",
                    [](Host& h, const Sequence<Any>& args) -> Reference<XInterface> {
                        Reference<draw::XDrawingSurface> xSurface;
                        if (args.getLength() != 1 || !(args[0] >>= xSurface) || AsHostSurface(xSurface) == nullptr)
                            throw RuntimeException("DrawingContext takes a surface of this host");
                        auto log = std::make_shared<DrawTrace>();
                        h.part<DrawingContextLog>().traces.push_back(log);
                        return static_cast<cppu::OWeakObject*>(new DrawingContext(xSurface, log));
                    });
    host.addService("Orvik.Korvanta.Com.System.Drawing.Imaging.BitmapFrame",
                    [](Host&, const Sequence<Any>& args) -> Reference<XInterface> {
                        Reference<imaging::XBitmapSource> xSource;
                        if (args.getLength() != 1 || !(args[0] >>= xSource) || AsHostBitmap(xSource) == nullptr)
                            throw RuntimeException("BitmapFrame takes a bitmap source of this host");
                        return static_cast<cppu::OWeakObject*>(new BitmapFrame(xSource));
                    });
    host.addService("Orvik.Korvanta.Com.System.Drawing.Imaging.PngBitmapEncoder",
                    [](Host& h, const Sequence<Any>&) -> Reference<XInterface> {
                        return static_cast<cppu::OWeakObject*>(new PngBitmapEncoder(&h.part<PngEncodings>()));
                    });
}

HostComponent component(&Install);

cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length)
{
    const int fd = *static_cast<int*>(closure);
    while (length > 0)
    {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return CAIRO_STATUS_WRITE_ERROR;
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

CairoSurfacePtr MakeImage(int width, int height)
{
    CairoSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        throw RuntimeException("cannot make an image of " + rtl::OUString::number(width) + " by "
                               + rtl::OUString::number(height) + " pixels");
    return image;
}

HostSurface* AsHostSurface(const Reference<XInterface>& xSurface)
{
    return dynamic_cast<HostSurface*>(xSurface.get());
}

HostBitmap* AsHostBitmap(const Reference<XInterface>& xBitmap) { return dynamic_cast<HostBitmap*>(xBitmap.get()); }

BitmapSurface::BitmapSurface(int width, int height, double ppiX, double ppiY)
    : HostSurface(ppiX, ppiY), m_image(MakeImage(width, height))
{
}

Reference<imaging::XBitmapSource> SAL_CALL BitmapSurface::toBitmapSource()
{
    cairo_surface_flush(m_image.get());
    return new BitmapSource(m_image.get());
}

BitmapSource::BitmapSource(cairo_surface_t* pixels)
    : m_image(MakeImage(cairo_image_surface_get_width(pixels), cairo_image_surface_get_height(pixels)))
{
    CairoPtr cr(cairo_create(m_image.get()));
    cairo_set_source_surface(cr.get(), pixels, 0, 0);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cairo_surface_flush(m_image.get());
}

BitmapFrame::BitmapFrame(const Reference<imaging::XBitmapSource>& xSource)
    : m_xSource(xSource), m_pSource(AsHostBitmap(xSource))
{
}

DrawingContext::DrawingContext(const Reference<draw::XDrawingSurface>& xSurface, std::shared_ptr<DrawTrace> log)
    : m_xSurface(xSurface), m_log(std::move(log))
{
    m_pTrace = m_log.get();
    HostSurface* pSurface = AsHostSurface(xSurface);
    m_owned.reset(cairo_create(pSurface->cairoSurface()));
    m_cr = m_owned.get();
    cairo_scale(m_cr, pSurface->pixelsPerInchX() / kUnitsPerInch, pSurface->pixelsPerInchY() / kUnitsPerInch);
}

DrawingContext::DrawingContext(cairo_t* borrowed, DrawTrace* trace)
    : m_cr(borrowed), m_pTrace(trace ? trace : &m_ownTrace)
{
}

DrawingContext::~DrawingContext() = default;

void DrawingContext::detach()
{
    m_cr = nullptr;
    m_pTrace = &m_ownTrace;
}

cairo_t* DrawingContext::live(const char* call)
{
    if (m_cr == nullptr)
        throw RuntimeException(rtl::OUString::createFromAscii(call)
                               + " on a drawing context whose paint has ended");
    return m_cr;
}

void DrawingContext::record(const char* name, std::vector<double> args)
{
    m_pTrace->push_back(DrawCall{name, std::move(args)});
}

double SAL_CALL DrawingContext::getLineWidth() { return cairo_get_line_width(live("getLineWidth")); }

void SAL_CALL DrawingContext::setLineWidth(double fWidth)
{
    cairo_set_line_width(live("setLineWidth"), fWidth);
    record("setLineWidth", {fWidth});
}

void SAL_CALL DrawingContext::resetLineDash()
{
    cairo_set_dash(live("resetLineDash"), nullptr, 0, 0);
    record("resetLineDash", {});
}

void SAL_CALL DrawingContext::setSourceRgb(double fRed, double fGreen, double fBlue)
{
    cairo_set_source_rgb(live("setSourceRgb"), fRed, fGreen, fBlue);
    record("setSourceRgb", {fRed, fGreen, fBlue});
}

void SAL_CALL DrawingContext::setSourceRgba(double fRed, double fGreen, double fBlue, double fAlpha)
{
    cairo_set_source_rgba(live("setSourceRgba"), fRed, fGreen, fBlue, fAlpha);
    record("setSourceRgba", {fRed, fGreen, fBlue, fAlpha});
}

void SAL_CALL DrawingContext::translate(double fX, double fY)
{
    cairo_translate(live("translate"), fX, fY);
    record("translate", {fX, fY});
}

void SAL_CALL DrawingContext::rotate(double fDegrees)
{
    cairo_rotate(live("rotate"), fDegrees * M_PI / 180.0);
    record("rotate", {fDegrees});
}

void SAL_CALL DrawingContext::rectangle(const Rect& rcRect)
{
    cairo_rectangle(live("rectangle"), rcRect.X, rcRect.Y, rcRect.Width, rcRect.Height);
    record("rectangle", {rcRect.X, rcRect.Y, rcRect.Width, rcRect.Height});
}

void SAL_CALL DrawingContext::stroke()
{
    cairo_stroke(live("stroke"));
    record("stroke", {});
}

void SAL_CALL DrawingContext::paint()
{
    cairo_paint(live("paint"));
    record("paint", {});
}

cairo_t* CairoOf(const Reference<draw::XDrawingContext>& xContext)
{
    auto* pContext = dynamic_cast<DrawingContext*>(xContext.get());
    return pContext ? pContext->cairo() : nullptr;
}

void SAL_CALL PngBitmapEncoder::appendFrame(const Reference<imaging::XBitmapFrame>& xFrame)
{
    if (AsHostBitmap(xFrame) == nullptr)
        throw RuntimeException("appendFrame takes a bitmap frame of this host");
    m_frames.push_back(xFrame);
}

void SAL_CALL PngBitmapEncoder::removeFrame(const Reference<imaging::XBitmapFrame>& xFrame)
{
    for (auto it = m_frames.begin(); it != m_frames.end(); ++it)
        if (SameObject(*it, xFrame))
        {
            m_frames.erase(it);
            return;
        }
}

sal_Bool SAL_CALL PngBitmapEncoder::saveToFile(const rtl::OUString& strFileUrl)
{
    // The runtime would take a relative path for a URL; only file URLs go.
    if (m_frames.empty() || !strFileUrl.startsWithIgnoreAsciiCase("file:///"))
        return false;
    rtl::OUString systemPath;
    if (osl::FileBase::getSystemPathFromFileURL(strFileUrl, systemPath) != osl::FileBase::E_None)
        return false;
    const rtl::OString path = rtl::OUStringToOString(systemPath, osl_getThreadTextEncoding());
    cairo_surface_t* image = AsHostBitmap(m_frames.front())->image();
    if (!WriteNewPngFile(image, path.getStr()))
        return false;
    if (m_pListeners && m_pListeners->onWritten)
        m_pListeners->onWritten(path.getStr(), image);
    return true;
}

bool WriteNewPngFile(cairo_surface_t* image, const std::string& path)
{
    if (cairo_image_surface_get_width(image) <= 0 || cairo_image_surface_get_height(image) <= 0)
        return false;
    // O_EXCL refuses whatever is at the path already, a link included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    int handle = fd;
    bool written = cairo_surface_write_to_png_stream(image, &WriteToFd, &handle) == CAIRO_STATUS_SUCCESS;
    if (::close(fd) != 0)
        written = false;
    if (!written)
        ::unlink(path.c_str());
    return written;
}

} // namespace host
