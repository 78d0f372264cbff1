#pragma once
// The host's drawing services on cairo: bitmap surfaces, drawing contexts,
// bitmap sources and frames, and the PNG encoder. Coordinates handed to a
// drawing context are in units of 1/96 inch; a surface's resolution turns
// them into pixels.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>
#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/System/Drawing/XBitmapSurface.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/XDrawingContext.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Imaging/XBitmapFrame.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Imaging/XPngBitmapEncoder.hpp>

#include "host/host.h"

namespace host {

namespace draw = Orvik::Korvanta::Com::System::Drawing;
namespace imaging = Orvik::Korvanta::Com::System::Drawing::Imaging;

struct CairoSurfaceDeleter
{
    void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
};
struct CairoDeleter
{
    void operator()(cairo_t* p) const { cairo_destroy(p); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

// A fully transparent ARGB32 image; a side of 0 is allowed. Its pixels
// go back to a small pool when the image goes, for the next image of that
// size: a request makes an image of the same size each time, and memory of
// that size handed back to the kernel would be faulted in again each time.
CairoSurfacePtr MakeImage(int width, int height);

// Every surface of this host draws through cairo at a resolution. A
// drawing context scales its units (1/96 inch) to the surface's pixels.
class HostSurface
{
public:
    virtual cairo_surface_t* cairoSurface() = 0;
    // Called before anything draws on the surface.
    virtual void beforeDraw() {}
    double pixelsPerInchX() const { return m_ppiX; }
    double pixelsPerInchY() const { return m_ppiY; }

protected:
    HostSurface(double ppiX, double ppiY) : m_ppiX(ppiX), m_ppiY(ppiY) {}
    ~HostSurface() = default;

private:
    double m_ppiX;
    double m_ppiY;
};

// The host surface behind a UNO surface object; null for a foreign one.
HostSurface* AsHostSurface(const Reference<XInterface>& xSurface);

// One call made on a drawing context, for checks.
struct DrawCall
{
    std::string name;
    std::vector<double> args;
};
using DrawTrace = std::vector<DrawCall>;

class BitmapSource;

// An image in memory: ARGB32 pixels at a resolution.
class BitmapSurface : public cppu::WeakImplHelper1<draw::XBitmapSurface>, public HostSurface
{
public:
    BitmapSurface(int width, int height, double ppiX, double ppiY);
    ~BitmapSurface() override;

    Reference<imaging::XBitmapSource> SAL_CALL toBitmapSource() override;

    cairo_surface_t* cairoSurface() override { return m_image.get(); }
    // The sources taken of the pixels keep what they saw: each takes its
    // own copy before the surface changes.
    void beforeDraw() override;

private:
    friend class BitmapSource;

    CairoSurfacePtr m_image;
    // Sources that still share m_image.
    std::vector<BitmapSource*> m_sharers;
};

// Pixels that a bitmap source or frame hands to an encoder.
class HostBitmap
{
public:
    // The image (shared, not copied): the caller must not draw on it.
    virtual cairo_surface_t* image() const = 0;

protected:
    ~HostBitmap() = default;
};

HostBitmap* AsHostBitmap(const Reference<XInterface>& xBitmap);

// A snapshot of a surface's pixels at the time it was taken. It shares
// the surface's pixels until the surface is drawn on again; most sources
// are encoded and gone before that.
class BitmapSource : public cppu::WeakImplHelper1<imaging::XBitmapSource>, public HostBitmap
{
public:
    explicit BitmapSource(BitmapSurface& surface);
    ~BitmapSource() override;
    cairo_surface_t* image() const override { return m_image.get(); }

private:
    friend class BitmapSurface;
    // Leaves the surface's pixels to it, with a copy of them.
    void takeOwnCopy();

    CairoSurfacePtr m_image;
    // The surface whose pixels are shared; null once they are not.
    BitmapSurface* m_pSurface;
};

class BitmapFrame : public cppu::WeakImplHelper1<imaging::XBitmapFrame>, public HostBitmap
{
public:
    explicit BitmapFrame(const Reference<imaging::XBitmapSource>& xSource);
    cairo_surface_t* image() const override { return m_pSource->image(); }

private:
    Reference<imaging::XBitmapSource> m_xSource;
    HostBitmap* m_pSource;
};

// Draws on a host surface, or, for the host's own paints, on a cairo
// context that it borrows until detach().
class DrawingContext : public cppu::WeakImplHelper1<draw::XDrawingContext>
{
public:
    // Its calls go into log, which may outlive the context.
    DrawingContext(const Reference<draw::XDrawingSurface>& xSurface, std::shared_ptr<DrawTrace> log);
    DrawingContext(cairo_t* borrowed, DrawTrace* trace);
    ~DrawingContext() override;

    double SAL_CALL getLineWidth() override;
    void SAL_CALL setLineWidth(double fWidth) override;
    void SAL_CALL resetLineDash() override;
    void SAL_CALL setSourceRgb(double fRed, double fGreen, double fBlue) override;
    void SAL_CALL setSourceRgba(double fRed, double fGreen, double fBlue, double fAlpha) override;
    void SAL_CALL translate(double fX, double fY) override;
    void SAL_CALL rotate(double fDegrees) override;
    void SAL_CALL rectangle(const Orvik::Korvanta::Com::System::Geometry::Rect& rcRect) override;
    void SAL_CALL stroke() override;
    void SAL_CALL paint() override;

    // The cairo context; null once a borrowed one was given back.
    cairo_t* cairo() const { return m_cr; }
    // The cairo context for drawing on the surface; null as cairo().
    cairo_t* cairoToDraw();
    // Gives a borrowed context back; later calls raise.
    void detach();
    // The calls made so far on this context.
    const DrawTrace& trace() const { return *m_pTrace; }

private:
    cairo_t* live(const char* call);
    void record(const char* name, std::vector<double> args);

    Reference<draw::XDrawingSurface> m_xSurface;
    HostSurface* m_pSurface = nullptr; // of m_xSurface
    CairoPtr m_owned;
    cairo_t* m_cr = nullptr;
    DrawTrace* m_pTrace = nullptr;
    DrawTrace m_ownTrace;
    std::shared_ptr<DrawTrace> m_log;
};

// The calls of every drawing context that the DrawingContext service made,
// in the order made, kept after the contexts are gone.
struct DrawingContextLog
{
    explicit DrawingContextLog(Host&) {}
    std::vector<std::shared_ptr<const DrawTrace>> traces;
};

// The cairo context behind a UNO drawing context, for drawing with it;
// null for a foreign or detached one.
cairo_t* CairoOf(const Reference<draw::XDrawingContext>& xContext);

// Who hears of each PNG file the encoder service writes (the path and the
// image it encoded), for the program to report and keep them.
struct PngEncodings
{
    explicit PngEncodings(Host&) {}
    std::function<void(const std::string& path, cairo_surface_t* image)> onWritten;
};

// Encodes the first of its frames; writes only new files.
class PngBitmapEncoder : public cppu::WeakImplHelper1<imaging::XPngBitmapEncoder>
{
public:
    explicit PngBitmapEncoder(PngEncodings* pListeners = nullptr) : m_pListeners(pListeners) {}

    void SAL_CALL appendFrame(const Reference<imaging::XBitmapFrame>& xFrame) override;
    void SAL_CALL removeFrame(const Reference<imaging::XBitmapFrame>& xFrame) override;
    // False, and no file, for a URL that is no absolute file URL, no frame, an image
    // with a side of 0, or a path where a file or link already is.
    sal_Bool SAL_CALL saveToFile(const rtl::OUString& strFileUrl) override;

    std::size_t frameCount() const { return m_frames.size(); }

private:
    PngEncodings* m_pListeners;
    std::vector<Reference<imaging::XBitmapFrame>> m_frames;
};

// Writes an ARGB32 image as PNG to an open file: RGB when every pixel is
// opaque, else RGBA with the colours divided by their alpha, at a fast
// compression level. The decoded pixels are those cairo's own PNG writer
// gives. False on a write error or another format.
bool WritePng(cairo_surface_t* image, int fd);

// Writes an image to a new PNG file; false (and no file left) on failure
// or when something is already at path.
bool WriteNewPngFile(cairo_surface_t* image, const std::string& path);

} // namespace host
