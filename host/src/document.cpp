/*
 * Builds a page model either from page setups the caller supplies or from a PDF file opened with
 * Poppler, and draws one page of it into a cairo context. The DocumentModel constructor fills
 * m_pages and m_url. drawPage paints a clipped white page, then either the PDF page or black ink
 * rectangles. RenderDocumentPage maps a render request's block, scale and rotation onto the
 * request's cairo context before calling drawPage. Page sizes are held in units of 1/96 inch, so
 * PDF points are converted on the way in and scaled back when rendering.
 */
#include "host/document.h"

#include <glib.h>
#include <poppler.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <osl/file.hxx>
#include <osl/thread.h>

#include <Orvik/Korvanta/Com/Document/DocPageRenderRequest.hpp>

#include "host/drawing.h"
#include "host/visual.h"

namespace host {

namespace {

// Converts PDF points (1/72 inch) to 1/96-inch units; a 612-point-wide page becomes 816 units
// wide.
constexpr double kUnitsPerPoint = 96.0 / 72.0;

struct GErrorDeleter
{
    void operator()(GError* p) const { g_error_free(p); }
};
struct GFreeDeleter
{
    void operator()(gchar* p) const { g_free(p); }
};
struct GObjectDeleter
{
    void operator()(void* p) const { g_object_unref(p); }
};

// realpath with a null buffer returns malloc'd memory, hence std::free as deleter; any failure,
// such as a missing file, throws.
std::string AbsolutePath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        throw std::runtime_error("no such PDF file: " + path);
    return resolved.get();
}

rtl::OUString SyntheticUrl(const DocumentSetup& setup)
{
    static int counter = 0;
    return "file:///synthetic/document" + rtl::OUString::number(++counter) + "."
        + setup.templateName.toAsciiLowerCase();
}

} // namespace

void PopplerDocumentDeleter::operator()(PopplerDocument* p) const { g_object_unref(p); }

DocumentModel::DocumentModel(const DocumentSetup& setup) : m_url(setup.url)
{
    // An empty pdfPath means the pages come from setup.pages and no PDF is loaded.
    if (setup.pdfPath.empty())
    {
        m_pages = setup.pages;
        if (m_url.isEmpty())
            m_url = SyntheticUrl(setup);
        return;
    }
    const std::string path = AbsolutePath(setup.pdfPath);
    // Only one of the two calls can set rawError, because Poppler is called only when the URI
    // conversion succeeded.
    GError* rawError = nullptr;
    std::unique_ptr<gchar, GFreeDeleter> uri(g_filename_to_uri(path.c_str(), nullptr, &rawError));
    if (uri)
        m_pdf.reset(poppler_document_new_from_file(uri.get(), nullptr, &rawError));
    // Taking ownership after both calls frees whichever error was set, exactly once.
    std::unique_ptr<GError, GErrorDeleter> error(rawError);
    if (!m_pdf)
        throw std::runtime_error("cannot open PDF file " + path + ": " + (error ? error->message : "unknown error"));
    const int count = poppler_document_get_n_pages(m_pdf.get());
    // Only the size is taken from each page; ink stays empty for PDF pages because drawPage
    // renders them through Poppler instead.
    for (int i = 0; i < count; ++i)
    {
        std::unique_ptr<PopplerPage, GObjectDeleter> page(poppler_document_get_page(m_pdf.get(), i));
        double width = 0, height = 0;
        poppler_page_get_size(page.get(), &width, &height);
        PageSetup setup;
        setup.width = width * kUnitsPerPoint;
        setup.height = height * kUnitsPerPoint;
        m_pages.push_back(setup);
    }
    // A URL given in the setup wins; otherwise it is derived from the absolute path in the
    // thread's text encoding.
    if (m_url.isEmpty())
        osl::FileBase::getFileURLFromSystemPath(rtl::OStringToOUString(path.c_str(), osl_getThreadTextEncoding()),
                                                m_url);
}

void DocumentModel::drawPage(cairo_t* cr, int index) const
{
    // at() throws std::out_of_range for a bad index before anything is drawn.
    const PageSetup& setup = m_pages.at(index);
    // The save/restore pair keeps this method's clip, source and scale from leaking into the
    // caller's context.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, setup.width, setup.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (m_pdf)
    {
        std::unique_ptr<PopplerPage, GObjectDeleter> page(poppler_document_get_page(m_pdf.get(), index));
        // Scaling by the same factor used for the sizes makes Poppler's point coordinates fill the
        // page in units.
        cairo_scale(cr, kUnitsPerPoint, kUnitsPerPoint);
        poppler_page_render(page.get(), cr);
    }
    else
    {
        cairo_set_source_rgb(cr, 0, 0, 0);
        // All ink rectangles go into one path and are filled once; with no ink the fill draws
        // nothing.
        for (const geo::Rect& ink : setup.ink)
            cairo_rectangle(cr, ink.X, ink.Y, ink.Width, ink.Height);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

DocumentBase* AsDocumentBase(const Reference<XInterface>& xDocument)
{
    // Yields null for an empty reference or any other implementation.
    return dynamic_cast<DocumentBase*>(xDocument.get());
}

bool RenderDocumentPage(const DocumentModel& model, const doc::DocPageRenderRequest& request)
{
    // CairoOf also detaches bitmap sources sharing the target surface, so they keep their pixels
    // as they were.
    cairo_t* cr = CairoOf(request.RenderContext);
    const doc::DocPageRenderInfo& info = request.RenderInfo;
    // Returns false without drawing when the context is not a host DrawingContext or the page
    // index is out of range.
    if (cr == nullptr || info.PageIndex < 0 || info.PageIndex >= model.pageCount())
        return false;
    const geo::Rect& block = info.PageBlock;
    const double width = block.Width * info.PageScale;
    const double height = block.Height * info.PageScale;
    // The block turned clockwise, its turned box from the context's origin.
    const geo::Rect turned = TurnedBounds(geo::Rect(0, 0, width, height), info.PageRotation);
    // The steps run in this order: move the rotated box's top-left to the origin, rotate, clip to
    // the scaled block, scale, then shift the block's corner to zero, so only the block's part of
    // the page is drawn.
    cairo_save(cr);
    if (!info.SmoothGraph)
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, -turned.X, -turned.Y);
    if (info.PageRotation != 0)
        cairo_rotate(cr, info.PageRotation * M_PI / 180.0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    cairo_scale(cr, info.PageScale, info.PageScale);
    cairo_translate(cr, -block.X, -block.Y);
    model.drawPage(cr, info.PageIndex);
    cairo_restore(cr);
    return true;
}

} // namespace host
