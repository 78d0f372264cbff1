// Writes the sample document of orvik-host: two A4 pages with a few
// formulas set in DejaVu fonts, drawn with cairo's PDF surface.
//   make_sample_pdf OUT.pdf

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <memory>

namespace {

// Writes a two-page A4 PDF to the path given on the command line. main creates a cairo PDF surface
// sized in points, PageOne and PageTwo draw text and strokes on the one context, and
// cairo_show_page ends each page. Text sets face, slant and size before every string, so no font
// setting carries from one call to the next, while the black source colour set once in main holds
// for all drawing. Errors are checked only once at the end, through the context's status, since
// cairo keeps a failure on the context instead of reporting it per call.
constexpr double kA4Width = 595.0; // points
constexpr double kA4Height = 842.0;

using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void Text(cairo_t* cr, double x, double y, double size, const char* text, bool italic = false)
{
    cairo_select_font_face(cr, "DejaVu Serif", italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// x = (-b ± √(b² − 4ac)) / 2a, with a real fraction bar and root sign.
void Quadratic(cairo_t* cr, double x, double y)
{
    Text(cr, x, y, 18, "x", true);
    Text(cr, x + 14, y, 18, "=");
    // The numerator's leading part, written as UTF-8 escapes, sits 10 units above the formula's
    // baseline.
    Text(cr, x + 34, y - 10, 16, "\xe2\x88\x92" "b \xc2\xb1");
    // The root sign is three strokes: a short tick down to y − 10, a rise to y − 28, and an
    // overbar from x + 90 to x + 166 over the radicand.
    Line(cr, x + 82, y - 16, x + 86, y - 10); // root sign
    Line(cr, x + 86, y - 10, x + 90, y - 28);
    Line(cr, x + 90, y - 28, x + 166, y - 28);
    Text(cr, x + 92, y - 10, 16, "b\xc2\xb2 \xe2\x88\x92 4ac", true);
    // The bar at y − 4 lies between the numerator baseline (y − 10) and the denominator baseline
    // (y + 14), and its span from x + 32 to x + 170 covers the overbar ending at x + 166.
    Line(cr, x + 32, y - 4, x + 170, y - 4); // fraction bar
    Text(cr, x + 90, y + 14, 16, "2a", true);
}

void PageOne(cairo_t* cr)
{
    Text(cr, 72, 90, 20, "Sample formulas");
    Text(cr, 72, 130, 11, "Drag a rectangle around a formula with the recognition tool.");
    Text(cr, 100, 200, 22, "E = mc\xc2\xb2", true);
    Quadratic(cr, 100, 290);
    Text(cr, 100, 380, 18, "\xe2\x88\xab\xe2\x82\x80\xc2\xb9 x\xc2\xb2 dx = 1/3", true);
}

void PageTwo(cairo_t* cr)
{
    Text(cr, 72, 90, 20, "More formulas");
    Text(cr, 100, 180, 18, "\xe2\x88\x91 1/n\xc2\xb2 = \xcf\x80\xc2\xb2/6", true);
    Text(cr, 100, 260, 18, "e^(i\xcf\x80) + 1 = 0", true);
    Text(cr, 100, 340, 18, "a\xc2\xb2 + b\xc2\xb2 = c\xc2\xb2", true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_sample_pdf OUT.pdf\n");
        // Exit code 2 means wrong usage and 1 means a cairo failure.
        return 2;
    }
    cairo_surface_t* surface = cairo_pdf_surface_create(argv[1], kA4Width, kA4Height);
    Context cr(cairo_create(surface), &cairo_destroy);
    // This drops only the local reference; the context holds its own, so the surface lives until
    // cr is reset.
    cairo_surface_destroy(surface);
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    PageOne(cr.get());
    cairo_show_page(cr.get());
    PageTwo(cr.get());
    cairo_show_page(cr.get());
    const cairo_status_t status = cairo_status(cr.get());
    // The status is read before this, because the context is gone afterwards; destroying it
    // releases the last surface reference, which completes the PDF.
    cr.reset();
    if (status != CAIRO_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "make_sample_pdf: %s\n", cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
