/*
 * Registers four drawing services and implements them on cairo image surfaces: bitmap surfaces,
 * drawing contexts that record each call into a trace, bitmap frames and a PNG encoder. Image
 * pixel memory comes from a small process-wide pool and goes back to it when cairo destroys the
 * image. A BitmapSource shares its surface's image until the surface is next drawn on; beforeDraw
 * then gives each sharer its own copy, so a source keeps the pixels as they were when it was
 * taken. PNGs are written through libpng to a newly created file, with alpha unpremultiplied
 * unless every pixel is opaque.
 */
#include "host/drawing.h"

#include <fcntl.h>
#include <unistd.h>

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <com/sun/star/uno/RuntimeException.hpp>
#include <osl/file.hxx>
#include <osl/thread.h>

#include <Orvik/Korvanta/Com/System/Drawing/PixelFormat.hpp>

#include "host/events.h"
#include "host/records.h"

namespace host {

using Orvik::Korvanta::Com::System::Geometry::Rect;
using css::uno::RuntimeException;

namespace {

// Drawing contexts work in 1/96-inch units, so a surface at 192 pixels per inch gets a scale of 2.
constexpr double kUnitsPerInch = 96.0;

void Install(Host& host)
{
    host.addService("Orvik.Korvanta.Com.System.Drawing.BitmapSurface",
                    [](Host&, const Sequence<Any>& args) -> Reference<XInterface> {
                        draw::PixelFormat format = draw::PixelFormat_ARGB32;
                        sal_Int32 width = 0, height = 0;
                        double ppiX = 0, ppiY = 0;
                        // Exactly five arguments of these types are required.
                        if (args.getLength() != 5 || !(args[0] >>= format) || !(args[1] >>= width)
                            || !(args[2] >>= height) || !(args[3] >>= ppiX) || !(args[4] >>= ppiY))
                            throw RuntimeException("BitmapSurface takes a pixel format, a width, a height and "
                                                   "the pixels per inch in x and y");
                        // Zero sizes pass, but the resolution must be above zero; a NaN fails the
                        // comparison too.
                        if (width < 0 || height < 0 || !(ppiX > 0) || !(ppiY > 0))
                            throw RuntimeException("BitmapSurface: negative size or no resolution");
                        return static_cast<cppu::OWeakObject*>(new BitmapSurface(width, height, ppiX, ppiY));
                    });
    host.addService("Orvik.Korvanta.Com.System.Drawing.DrawingContext",
                    [](Host& h, const Sequence<Any>& args) -> Reference<XInterface> {
                        Reference<draw::XDrawingSurface> xSurface;
                        // Only a HostSurface can be drawn on, since the context needs its cairo
                        // surface.
                        if (args.getLength() != 1 || !(args[0] >>= xSurface) || AsHostSurface(xSurface) == nullptr)
                            throw RuntimeException("DrawingContext takes a surface of this host");
                        // The host's log holds the same trace, shared as const, so it sees every
                        // later call on this context.
                        auto log = std::make_shared<DrawTrace>();
                        AppendRecord(h.part<DrawingContextLog>().traces, std::shared_ptr<const DrawTrace>(log));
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

// Pixel memory of images, kept for the next image of the same size.
class PixelPool
{
public:
    // size is the exact byte count and is what take matches on.
    struct Pixels
    {
        std::unique_ptr<unsigned char[]> data;
        std::size_t size = 0;
    };

    // Cleared pixels of that many bytes.
    Pixels take(std::size_t size)
    {
        {
            // The lock covers only the search; a fresh allocation happens outside it.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_free.begin(); it != m_free.end(); ++it)
                if (it->size == size)
                {
                    Pixels pixels = std::move(*it);
                    m_free.erase(it);
                    // A reused buffer is zeroed here; a new one is value-initialised by the
                    // trailing (), so both start cleared.
                    std::memset(pixels.data.get(), 0, size);
                    return pixels;
                }
        }
        return Pixels{std::unique_ptr<unsigned char[]>(new unsigned char[size]()), size};
    }

    void give(Pixels pixels)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // At most kKept buffers are held; when full, the oldest at the front is dropped. A fifth
        // give frees the first one kept.
        if (m_free.size() == kKept)
            m_free.erase(m_free.begin());
        m_free.push_back(std::move(pixels));
    }

private:
    // A request needs one image at a time; a few more serve pictures of pages.
    static constexpr std::size_t kKept = 4;
    std::mutex m_mutex;
    std::vector<Pixels> m_free;
};

// Never destroyed: an image may go after static destruction has begun.
PixelPool& ThePixelPool()
{
    static PixelPool* pPool = new PixelPool;
    return *pPool;
}

// Only the key's address matters; cairo uses it to find the pooled pixels attached to an image.
const cairo_user_data_key_t kPooledPixelsKey{};

// cairo calls this when an image from MakeImage is destroyed; it takes over the heap Pixels
// allocated there and returns its buffer to the pool.
void GiveBackPixels(void* pPixels)
{
    std::unique_ptr<PixelPool::Pixels> pixels(static_cast<PixelPool::Pixels*>(pPixels));
    ThePixelPool().give(std::move(*pixels));
}

CairoSurfacePtr CopyOf(cairo_surface_t* image)
{
    // Both images are ARGB32 of the same width, so for a source made by MakeImage the strides
    // match and one memcpy of stride times height copies every row.
    CairoSurfacePtr copy = MakeImage(cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    // Pending drawing on the source is flushed before its bytes are read, and the copy is marked
    // dirty after being written directly.
    cairo_surface_flush(image);
    std::memcpy(cairo_image_surface_get_data(copy.get()), cairo_image_surface_get_data(image),
                static_cast<std::size_t>(cairo_image_surface_get_stride(image)) * cairo_image_surface_get_height(image));
    cairo_surface_mark_dirty(copy.get());
    return copy;
}

// A fast level: the stand-in's encoder should cost little next to the
// module's search; pages of text compress well enough without filters.
const int kPngCompressionLevel = 1;

// Handles partial writes by looping, retries on EINTR, and turns any other error or zero-byte
// write into png_error, which longjmps back through PngFailed.
void WriteToFd(png_structp png, png_bytep data, size_t length)
{
    const int fd = *static_cast<int*>(png_get_io_ptr(png));
    while (length > 0)
    {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            png_error(png, "write");
        data += n;
        length -= static_cast<size_t>(n);
    }
}

// Bytes go straight to the descriptor, so there is nothing buffered to flush.
void FlushNothing(png_structp) {}

// libpng requires an error handler that does not return; this jumps back to the setjmp in
// EncodeRows.
[[noreturn]] void PngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngWarning(png_structp, png_const_charp) {}

// Each pixel is read as a native-endian word, so alpha is the top byte on either byte order, as in
// cairo's ARGB32; an empty image counts as opaque.
bool IsOpaque(const unsigned char* data, int width, int height, int stride)
{
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x)
        {
            uint32_t pixel;
            std::memcpy(&pixel, row + x * 4, 4);
            if ((pixel >> 24) != 0xFF)
                return false;
        }
    }
    return true;
}

// One row of premultiplied ARGB32 as R, G, B, A with the colours divided
// by alpha, rounded as cairo's writer rounds them.
void Unpremultiply(const unsigned char* from, unsigned char* to, int width)
{
    for (int x = 0; x < width; ++x, from += 4, to += 4)
    {
        uint32_t pixel;
        std::memcpy(&pixel, from, 4);
        const uint32_t alpha = pixel >> 24;
        if (alpha == 0)
        {
            to[0] = to[1] = to[2] = to[3] = 0;
            continue;
        }
        // Example: premultiplied red 0x80 at alpha 0x80 gives (128*255+64)/128 = 255, so
        // half-transparent full red comes out as red 255.
        to[0] = static_cast<unsigned char>((((pixel >> 16) & 0xFF) * 255 + alpha / 2) / alpha);
        to[1] = static_cast<unsigned char>((((pixel >> 8) & 0xFF) * 255 + alpha / 2) / alpha);
        to[2] = static_cast<unsigned char>(((pixel & 0xFF) * 255 + alpha / 2) / alpha);
        to[3] = static_cast<unsigned char>(alpha);
    }
}

// libpng reports errors with a longjmp back into this function, so that
// nothing here may need destroying; rowBuffer holds a row of RGBA.
bool EncodeRows(png_structp png, png_infop info, const unsigned char* data, int width, int height, int stride,
                bool opaque, unsigned char* rowBuffer)
{
    // setjmp returns nonzero when PngFailed jumps back, and the encode then reports failure.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kPngCompressionLevel);
    // Turning off filtering matches the fast compression level chosen above.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    if (opaque)
    {
        // cairo's rows go in as they are: libpng drops the alpha byte and
        // puts the colours in PNG's order.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        png_set_bgr(png);
        // On little-endian machines an ARGB32 word sits in memory as B, G, R, A, so the colours
        // are swapped and the trailing byte stripped; big-endian gives A, R, G, B, so the leading
        // byte is stripped.
        png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    }
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        // Only images with transparency go through rowBuffer; opaque rows are handed to libpng as
        // they are.
        if (!opaque)
        {
            Unpremultiply(row, rowBuffer, width);
            row = rowBuffer;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

CairoSurfacePtr MakeImage(int width, int height)
{
    const auto fail = [&] {
        return RuntimeException("cannot make an image of " + rtl::OUString::number(width) + " by "
                                + rtl::OUString::number(height) + " pixels");
    };
    // Non-positive sizes bypass the pool and let cairo decide; an error status from it throws.
    if (width <= 0 || height <= 0)
    {
        CairoSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
            throw fail();
        return image;
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    // Guards stride times height against int overflow; at width 1000 the stride is 4000 bytes, so
    // any height above 536870 throws.
    if (stride <= 0 || height > INT32_MAX / stride)
        throw fail();
    auto pPixels = std::make_unique<PixelPool::Pixels>(ThePixelPool().take(static_cast<std::size_t>(stride) * height));
    CairoSurfacePtr image(
        cairo_image_surface_create_for_data(pPixels->data.get(), CAIRO_FORMAT_ARGB32, width, height, stride));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS
        || cairo_surface_set_user_data(image.get(), &kPooledPixelsKey, pPixels.get(), &GiveBackPixels)
               != CAIRO_STATUS_SUCCESS)
    {
        // Pixels go back to the pool if the image or its destroy hook could not be set up.
        ThePixelPool().give(std::move(*pPixels));
        throw fail();
    }
    // From here cairo owns the Pixels through the user data, and GiveBackPixels runs when the
    // image is destroyed.
    pPixels.release(); // the image gives them back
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

BitmapSurface::~BitmapSurface()
{
    // Sharers that outlive the surface forget it, so their destructors do not touch a destroyed
    // surface.
    for (BitmapSource* pSource : m_sharers)
        pSource->m_pSurface = nullptr;
}

Reference<imaging::XBitmapSource> SAL_CALL BitmapSurface::toBitmapSource()
{
    // Flushing first makes the shared image show all drawing done so far.
    cairo_surface_flush(m_image.get());
    return new BitmapSource(*this);
}

void BitmapSurface::beforeDraw()
{
    // Moving the list into a local keeps takeOwnCopy and sharer destructors from changing a list
    // being walked; the explicit clear leaves m_sharers empty, since a moved-from vector's
    // contents are unspecified.
    const std::vector<BitmapSource*> sharers = std::move(m_sharers);
    m_sharers.clear();
    for (BitmapSource* pSource : sharers)
        pSource->takeOwnCopy();
}

BitmapSource::BitmapSource(BitmapSurface& surface)
    : m_image(cairo_surface_reference(surface.m_image.get())), m_pSurface(&surface)
{
    surface.m_sharers.push_back(this);
}

BitmapSource::~BitmapSource()
{
    if (m_pSurface != nullptr)
    {
        auto& sharers = m_pSurface->m_sharers;
        sharers.erase(std::remove(sharers.begin(), sharers.end(), this), sharers.end());
    }
}

void BitmapSource::takeOwnCopy()
{
    // After copying, later drawing on the surface no longer reaches this source, and it is no
    // longer in the surface's sharer list.
    m_image = CopyOf(m_image.get());
    m_pSurface = nullptr;
}

BitmapFrame::BitmapFrame(const Reference<imaging::XBitmapSource>& xSource)
    : m_xSource(xSource), m_pSource(AsHostBitmap(xSource))
{
}

DrawingContext::DrawingContext(const Reference<draw::XDrawingSurface>& xSurface, std::shared_ptr<DrawTrace> log)
    : m_xSurface(xSurface), m_log(std::move(log))
{
    m_pTrace = m_log.get();
    // The factory has already checked that the surface is a HostSurface, so this pointer is not
    // null.
    m_pSurface = AsHostSurface(xSurface);
    m_owned.reset(cairo_create(m_pSurface->cairoSurface()));
    m_cr = m_owned.get();
    // Maps 1/96-inch units to pixels; at 96 pixels per inch the scale is 1.
    cairo_scale(m_cr, m_pSurface->pixelsPerInchX() / kUnitsPerInch, m_pSurface->pixelsPerInchY() / kUnitsPerInch);
}

// The cairo context is borrowed, not owned, and with no surface beforeDraw never runs; a null
// trace falls back to the context's own.
DrawingContext::DrawingContext(cairo_t* borrowed, DrawTrace* trace)
    : m_cr(borrowed), m_pTrace(trace ? trace : &m_ownTrace)
{
}

DrawingContext::~DrawingContext() = default;

void DrawingContext::detach()
{
    // After detach, every drawing call throws in live, and records go to the context's own trace
    // rather than the caller's.
    m_cr = nullptr;
    m_pTrace = &m_ownTrace;
}

cairo_t* DrawingContext::live(const char* call)
{
    // Every public call passes through here, so even getLineWidth detaches the surface's sharers
    // before touching cairo.
    if (m_cr == nullptr)
        throw RuntimeException(rtl::OUString::createFromAscii(call)
                               + " on a drawing context whose paint has ended");
    return cairoToDraw();
}

cairo_t* DrawingContext::cairoToDraw()
{
    if (m_cr != nullptr && m_pSurface != nullptr)
        m_pSurface->beforeDraw();
    return m_cr;
}

void DrawingContext::record(const char* name, std::vector<double> args)
{
    // Each recorded call runs after its cairo call succeeds; getters such as getLineWidth are not
    // recorded.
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
    // The interface takes degrees; cairo takes radians.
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
    // Yields null for contexts of other implementations; for host contexts it also runs beforeDraw
    // on the surface.
    return pContext ? pContext->cairoToDraw() : nullptr;
}

void SAL_CALL PngBitmapEncoder::appendFrame(const Reference<imaging::XBitmapFrame>& xFrame)
{
    // Checking here lets saveToFile treat the front frame as a host bitmap without checking again.
    if (AsHostBitmap(xFrame) == nullptr)
        throw RuntimeException("appendFrame takes a bitmap frame of this host");
    m_frames.push_back(xFrame);
}

void SAL_CALL PngBitmapEncoder::removeFrame(const Reference<imaging::XBitmapFrame>& xFrame)
{
    // Only the first matching frame is removed; an unknown frame is ignored.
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
    // Only the first frame is written.
    cairo_surface_t* image = AsHostBitmap(m_frames.front())->image();
    if (!WriteNewPngFile(image, path.getStr()))
        return false;
    // Listeners are told only after the file has been written successfully.
    if (m_pListeners && m_pListeners->onWritten)
        m_pListeners->onWritten(path.getStr(), image);
    return true;
}

bool WritePng(cairo_surface_t* image, int fd)
{
    // Only ARGB32 images can be encoded; any other format returns false without touching the
    // descriptor.
    if (cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const bool opaque = IsOpaque(data, width, height, stride);
    // The row buffer is allocated only when rows need unpremultiplying.
    std::vector<unsigned char> rowBuffer(opaque ? 0 : static_cast<std::size_t>(width) * 4);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngFailed, &PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr)
    {
        // libpng keeps the address of this local as its I/O pointer, which stays valid while
        // EncodeRows runs.
        int handle = fd;
        png_set_write_fn(png, &handle, &WriteToFd, &FlushNothing);
        written = EncodeRows(png, info, data, width, height, stride, opaque, rowBuffer.data());
    }
    // png_destroy_write_struct accepts null structures, so this runs whether or not creation
    // succeeded.
    png_destroy_write_struct(&png, &info);
    return written;
}

bool WriteNewPngFile(cairo_surface_t* image, const std::string& path)
{
    // Empty images are refused before any file is created.
    if (cairo_image_surface_get_width(image) <= 0 || cairo_image_surface_get_height(image) <= 0)
        return false;
    // O_EXCL refuses whatever is at the path already, a link included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A failed close also counts as failure, and any failure deletes the partly written file.
    bool written = WritePng(image, fd);
    if (::close(fd) != 0)
        written = false;
    if (!written)
        ::unlink(path.c_str());
    return written;
}

} // namespace host
