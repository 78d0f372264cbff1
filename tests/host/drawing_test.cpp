// The stand-in host's drawing services: bitmap surfaces with a resolution,
// PNG files that are only ever new files, and page rendering.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include <com/sun/star/uno/RuntimeException.hpp>
#include <osl/file.hxx>

#include <Orvik/Korvanta/Com/Document/DocPageRenderRequest.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/BitmapSurface.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/DrawingContext.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Imaging/BitmapFrame.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Imaging/PngBitmapEncoder.hpp>

#include "host/documents.h"
#include "host/drawing.h"

namespace {

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using System::Geometry::Rect;

// Reads the whole file in binary mode. A missing file gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Drawing : public testing::Test
{
protected:
    Drawing() : m_host(host::HostOptions{}), m_xContext(m_host.context())
    {
        // mkdtemp rewrites the XXXXXX in pattern itself, so m_folder copies the name before
        // pattern goes out of scope.
        char pattern[] = "/tmp/host-drawing-XXXXXX";
        m_folder = mkdtemp(pattern);
    }
    ~Drawing() override
    {
        // Removes only the names the tests use. rmdir fails if anything else is still in the
        // folder.
        for (const char* name : {"/a.png", "/taken.png", "/link.png", "/target"})
            unlink((m_folder + name).c_str());
        rmdir(m_folder.c_str());
    }

    // An encoder with one frame of a width x height surface, white at
    // ppi, with a black 1/96 inch square at (1, 1) (units).
    Reference<System::Drawing::Imaging::XPngBitmapEncoder> encoderOf(sal_Int32 width, sal_Int32 height, double ppi)
    {
        auto xSurface = System::Drawing::BitmapSurface::create(m_xContext, System::Drawing::PixelFormat_ARGB32,
                                                               width, height, ppi, ppi);
        auto xDrawing = System::Drawing::DrawingContext::create(
            m_xContext, Reference<System::Drawing::XDrawingSurface>(xSurface.get()));
        xDrawing->setSourceRgb(1, 1, 1);
        xDrawing->paint();
        xDrawing->setSourceRgb(0, 0, 0);
        xDrawing->rectangle(Rect(1, 1, 1, 1));
        xDrawing->stroke();
        auto xEncoder = System::Drawing::Imaging::PngBitmapEncoder::create(m_xContext);
        // toBitmapSource captures the pixels as they are now, so later drawing on xSurface does
        // not change the frame; ABitmapSourceKeepsThePixelsOfItsTime checks this.
        xEncoder->appendFrame(System::Drawing::Imaging::BitmapFrame::create(m_xContext, xSurface->toBitmapSource()));
        return xEncoder;
    }
    rtl::OUString url(const std::string& path)
    {
        rtl::OUString strUrl;
        // saveToFile takes file URLs, so each test path is converted from a system path first.
        osl::FileBase::getFileURLFromSystemPath(rtl::OUString::createFromAscii(path.c_str()), strUrl);
        return strUrl;
    }

    // m_host is declared before m_xContext, so it is built first and context() is usable in the
    // initialiser list.
    host::Host m_host;
    Reference<css::uno::XComponentContext> m_xContext;
    std::string m_folder;
};

TEST_F(Drawing, WritesARealPngOfTheSurfacesPixels)
{
    const std::string path = m_folder + "/a.png";
    // The file is 30 x 20 pixels; the 192 ppi resolution does not change the pixel size, as the
    // checks below show.
    ASSERT_TRUE(encoderOf(30, 20, 192)->saveToFile(url(path)));
    host::CairoSurfacePtr image(cairo_image_surface_create_from_png(path.c_str()));
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(image.get()));
    EXPECT_EQ(30, cairo_image_surface_get_width(image.get()));
    EXPECT_EQ(20, cairo_image_surface_get_height(image.get()));
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    // Only the owner read and write bits may be set.
    EXPECT_EQ(0600u, info.st_mode & 0777);
}

TEST_F(Drawing, NeverWritesThroughAnExistingFileOrLink)
{
    const std::string taken = m_folder + "/taken.png";
    // The temporary stream writes and closes at the end of this statement, so the file exists
    // before saveToFile runs.
    std::ofstream(taken) << "mine";
    EXPECT_FALSE(encoderOf(30, 20, 96)->saveToFile(url(taken)));
    EXPECT_EQ("mine", ReadFile(taken));

    const std::string target = m_folder + "/target";
    const std::string link = m_folder + "/link.png";
    std::ofstream(target) << "theirs";
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    // Writing through the link would change target; the refusal leaves its contents as they were.
    EXPECT_FALSE(encoderOf(30, 20, 96)->saveToFile(url(link)));
    EXPECT_EQ("theirs", ReadFile(target));

    // A dangling link is refused too: nothing is created at its target.
    unlink(target.c_str());
    EXPECT_FALSE(encoderOf(30, 20, 96)->saveToFile(url(link)));
    // access failing shows that no file was created at the dangling link's target.
    EXPECT_NE(0, access(target.c_str(), F_OK));
}

TEST_F(Drawing, MakesNoFileWithoutPixelsOrFrames)
{
    const std::string path = m_folder + "/a.png";
    // A zero-sized surface is accepted at creation, unlike the negative one below, but saving it
    // fails.
    EXPECT_FALSE(encoderOf(30, 0, 96)->saveToFile(url(path)));
    EXPECT_FALSE(encoderOf(0, 5, 96)->saveToFile(url(path)));
    // An encoder with no frame appended has nothing to write.
    EXPECT_FALSE(System::Drawing::Imaging::PngBitmapEncoder::create(m_xContext)->saveToFile(url(path)));
    EXPECT_NE(0, access(path.c_str(), F_OK));
    // A relative path is no file URL: nothing lands in the working folder.
    EXPECT_FALSE(encoderOf(30, 20, 96)->saveToFile("a.png"));
    EXPECT_NE(0, access("a.png", F_OK));

    EXPECT_THROW(System::Drawing::BitmapSurface::create(m_xContext, System::Drawing::PixelFormat_ARGB32, -1, 5, 96, 96),
                 css::uno::RuntimeException);
}

// Pixels as cairo reads them back from a PNG file.
std::vector<unsigned char> DecodedPixels(const std::string& path)
{
    // A failed decode returns an empty vector, which the caller's size assertion catches.
    host::CairoSurfacePtr image(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    const unsigned char* data = cairo_image_surface_get_data(image.get());
    const int width = cairo_image_surface_get_width(image.get());
    std::vector<unsigned char> pixels;
    for (int y = 0; y < cairo_image_surface_get_height(image.get()); ++y)
    {
        // Copies only width * 4 bytes of each row and skips the stride padding, so images are
        // compared by pixels alone.
        const unsigned char* row = data + y * cairo_image_surface_get_stride(image.get());
        pixels.insert(pixels.end(), row, row + width * 4);
    }
    return pixels;
}

TEST_F(Drawing, EncodesThePixelsCairosOwnWriterGives)
{
    // Opaque pixels of every kind, and every alpha with colours up to it
    // (premultiplied), where dividing by alpha rounds.
    struct Case
    {
        const char* name;
        bool opaque;
    };
    for (const Case& c : {Case{"opaque", true}, Case{"translucent", false}})
    {
        SCOPED_TRACE(c.name);
        host::CairoSurfacePtr image = host::MakeImage(256, 37);
        unsigned char* data = cairo_image_surface_get_data(image.get());
        uint32_t seed = 12345;
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 256; ++x)
            {
                // A fixed-seed linear congruential generator gives both writers the same pixels on
                // every run.
                seed = seed * 1103515245u + 12345u;
                // In the translucent case alpha equals the column, 0 to 255, so each alpha value
                // fills one column across all 37 rows.
                const uint32_t alpha = c.opaque ? 0xFF : static_cast<uint32_t>(x);
                // Taking each channel modulo alpha + 1 keeps it at or below alpha, as
                // premultiplied ARGB32 requires. Alpha 0 forces every channel to 0.
                const uint32_t r = (seed >> 8) % (alpha + 1), g = (seed >> 16) % (alpha + 1), b = (seed >> 24) % (alpha + 1);
                // Packed as a native 32-bit word, the layout cairo's ARGB32 format uses.
                const uint32_t pixel = alpha << 24 | r << 16 | g << 8 | b;
                std::memcpy(data + y * cairo_image_surface_get_stride(image.get()) + x * 4, &pixel, 4);
            }
        // The data was written directly, so cairo must be told before either writer reads it.
        cairo_surface_mark_dirty(image.get());

        const std::string byCairo = m_folder + "/target";
        const std::string byHost = m_folder + "/a.png";
        // cairo's own writer is the reference. Decoding both files compares how each turns
        // premultiplied colour back into straight colour, whatever the compression or chunks.
        ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(image.get(), byCairo.c_str()));
        ASSERT_TRUE(host::WriteNewPngFile(image.get(), byHost));
        const auto expected = DecodedPixels(byCairo);
        ASSERT_EQ(256u * 37u * 4u, expected.size());
        EXPECT_TRUE(expected == DecodedPixels(byHost));
        unlink(byCairo.c_str());
        unlink(byHost.c_str());
    }
}

TEST_F(Drawing, ABitmapSourceKeepsThePixelsOfItsTime)
{
    auto xSurface = System::Drawing::BitmapSurface::create(m_xContext, System::Drawing::PixelFormat_ARGB32, 4, 4, 96, 96);
    auto xDrawing = System::Drawing::DrawingContext::create(
        m_xContext, Reference<System::Drawing::XDrawingSurface>(xSurface.get()));
    xDrawing->setSourceRgb(1, 1, 1);
    xDrawing->paint();
    // Two sources taken from the same state must both stay white; the third is taken after
    // repainting black.
    auto xWhite = xSurface->toBitmapSource();
    auto xAlsoWhite = xSurface->toBitmapSource();
    xDrawing->setSourceRgb(0, 0, 0);
    xDrawing->paint();
    auto xBlack = xSurface->toBitmapSource();
    // Dropping the surface and its context shows that each source keeps its own pixels.
    xSurface.clear();
    xDrawing.clear();

    auto firstPixel = [](const Reference<System::Drawing::Imaging::XBitmapSource>& xSource) {
        cairo_surface_t* image = host::AsHostBitmap(xSource)->image();
        uint32_t pixel;
        // Reads the first pixel as a native ARGB word: 0xFFFFFFFF is opaque white, 0xFF000000
        // opaque black.
        std::memcpy(&pixel, cairo_image_surface_get_data(image), 4);
        return pixel;
    };
    EXPECT_EQ(0xFFFFFFFFu, firstPixel(xWhite));
    EXPECT_EQ(0xFFFFFFFFu, firstPixel(xAlsoWhite));
    EXPECT_EQ(0xFF000000u, firstPixel(xBlack));
}

TEST_F(Drawing, AnImageMadeAfterAnotherOfItsSizeStartsTransparent)
{
    // The first round paints its image and frees it. The second round, of the same size, must
    // still see only zero bytes.
    for (int round = 0; round < 2; ++round)
    {
        host::CairoSurfacePtr image = host::MakeImage(40, 30);
        const unsigned char* data = cairo_image_surface_get_data(image.get());
        // Counts stride times height, so the row padding must be zero as well.
        const std::size_t size = static_cast<std::size_t>(cairo_image_surface_get_stride(image.get())) * 30;
        EXPECT_EQ(size, static_cast<std::size_t>(std::count(data, data + size, 0))) << "round " << round;
        host::CairoPtr cr(cairo_create(image.get()));
        cairo_set_source_rgb(cr.get(), 0.5, 0.25, 1);
        cairo_paint(cr.get());
    }
}

TEST_F(Drawing, RendersAPageBlockScaledAtTheSurfacesResolution)
{
    host::DocumentSetup setup;
    host::PageSetup page;
    // One page with a single 10 x 10 unit ink rectangle at (100, 100).
    page.ink = {Rect(100, 100, 10, 10)};
    setup.pages = {page};
    auto frame = host::OpenDocument(m_host, setup);

    // The block (90, 90, 40, 40) at scale 2 and 192 ppi: 160 pixels square,
    // the ink 40 to 80 pixels in.
    auto xSurface = System::Drawing::BitmapSurface::create(m_xContext, System::Drawing::PixelFormat_ARGB32, 160, 160,
                                                           192, 192);
    auto xDrawing = System::Drawing::DrawingContext::create(
        m_xContext, Reference<System::Drawing::XDrawingSurface>(xSurface.get()));
    Document::DocPageRenderRequest request;
    request.RenderContext = xDrawing;
    request.RenderInfo.PageIndex = 0;
    // Each unit becomes 2 * 192 / 96 = 4 pixels. The block's 40 units give 160 pixels, and the
    // ink, 10 to 20 units in from 90, covers pixels 40 to 79.
    request.RenderInfo.PageBlock = Rect(90, 90, 40, 40);
    request.RenderInfo.PageScale = 2;
    request.RenderInfo.SmoothGraph = true;
    EXPECT_TRUE(frame->getDocument()->renderPage(request));

    cairo_surface_t* pixels = host::AsHostSurface(xSurface)->cairoSurface();
    // Flushing makes any drawing still pending in cairo reach the image data before it is read
    // directly.
    cairo_surface_flush(pixels);
    auto at = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, cairo_image_surface_get_data(pixels) + y * cairo_image_surface_get_stride(pixels) + x * 4, 4);
        return p;
    };
    // The ink's edges fall exactly on pixel boundaries, so pixels just outside stay pure white and
    // those just inside are pure black.
    EXPECT_EQ(0xFFFFFFFFu, at(39, 39));
    EXPECT_EQ(0xFF000000u, at(40, 40));
    EXPECT_EQ(0xFF000000u, at(79, 79));
    EXPECT_EQ(0xFFFFFFFFu, at(80, 80));

    request.RenderInfo.PageIndex = 1; // no such page
    // A page index past the end fails instead of drawing.
    EXPECT_FALSE(frame->getDocument()->renderPage(request));
    request.RenderInfo.PageIndex = 0;
    request.RenderContext.clear();
    // A missing render context fails the same way.
    EXPECT_FALSE(frame->getDocument()->renderPage(request));
}

} // namespace
