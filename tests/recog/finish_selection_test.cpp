/*
 * Drives the recognition manager's FinishSelection through a fixture that opens a document,
 * selects the recognition tool, sets 120 pixels per inch, points formula searches at a local port
 * where nothing listens, and swaps the shell-execute handler for one that only records calls. Each
 * test seeds the manager's selection state with startSelection, releases the mouse with releaseAt
 * or releaseOn, and then checks the view's calls, the scripted message boxes, the reader log, the
 * temporary folder and whether the manager is idle. SearchWithService replaces the search URL with
 * a running FormulaService, and DecodePng decodes the uploaded PNG so its size and pixels can be
 * checked. The fixture's destructor restores the shell handler and the search settings that its
 * constructor replaced.
 */
#include <cairo-pdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include <curl/curl.h>

#include <platform/settings.h>
#include <platform/shell.h>
#include <service/formula_service.h>

#include "framework/module_functions.h"
#include "framework/utilities.h"
#include "host/message_box.h"
#include "host/system_information.h"
#include "plugin/capture.h"
#include "recog/recog_fixture.h"
#include "search/transfer_error.h"

namespace {

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using host::ViewCall;
using recog_testing::FakeDocFrame;
using recog_testing::RecogTest;
using recog_testing::TempFolder;
using rtl::OUString;
using System::Geometry::Point;
using System::Geometry::Rect;

// These are the answers the tests script into the message boxes. Only kYes goes on to the search,
// while kNo and kCancel must both stop before any file is written.
constexpr sal_uInt32 kYes = 6, kNo = 7, kCancel = 2;

// Compares all four fields exactly with ==, with no tolerance, because the stored rectangle must
// reach the view unchanged.
bool SameRect(const Rect& a, const Rect& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

// A decoded PNG: size and ARGB pixels.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // The pixels are stored row by row. y is widened to size_t before the multiply, so the index
    // cannot overflow int. There is no bounds check: x must be below width and y below height.
    uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes PNG bytes held in memory through cairo's stream reader. On any cairo error it returns an
// empty Picture, 0 by 0 with no pixels, so callers' size assertions fail instead of reading
// garbage.
Picture DecodePng(const std::string& bytes)
{
    // This is the closure that cairo hands back to the read callback: the source bytes and how far
    // into them reading has got.
    struct Reader
    {
        const std::string& bytes;
        std::size_t offset;
    } reader{bytes, 0};
    host::CairoSurfacePtr image(cairo_image_surface_create_from_png_stream(
        +[](void* closure, unsigned char* data, unsigned int length) {
            auto* r = static_cast<Reader*>(closure);
            // A request that would run past the end fails the read instead of copying beyond the
            // string, and cairo then returns a surface in an error state.
            if (r->offset + length > r->bytes.size())
                return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, r->bytes.data() + r->offset, length);
            r->offset += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader));
    Picture picture;
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return picture;
    image.reset(cairo_surface_reference(image.get()));
    picture.width = cairo_image_surface_get_width(image.get());
    picture.height = cairo_image_surface_get_height(image.get());
    // The stride is the byte length of one row and may be more than width times 4, so each row has
    // to start at y * stride.
    const int stride = cairo_image_surface_get_stride(image.get());
    const unsigned char* data = cairo_image_surface_get_data(image.get());
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            uint32_t pixel;
            // Each pixel takes 4 bytes. They are copied into a uint32 so the read needs no
            // alignment, and the value is then compared as a whole against constants such as
            // 0xFFFFFFFF.
            std::memcpy(&pixel, data + y * stride + x * 4, 4);
            picture.pixels.push_back(pixel);
        }
    return picture;
}

class FinishSelection : public RecogTest
{
public:
    FinishSelection() : m_frame(open())
    {
        selectRecogTool();
        host::SetScreenPixelsPerInch(host(), 120, 120);
        // Nothing listens there: every search fails to connect.
        platform::FormulaSearchSettings settings = platform::DefaultFormulaSearchSettings();
        // The search later fails with the transfer error text of CURLE_COULDNT_CONNECT, which the
        // failed-search test expects in the reader log.
        settings.serviceBaseUrl = "https://127.0.0.1:1";
        platform::SetFormulaSearchSettings(settings);
        // The previous handler is kept so the destructor can put it back. The new handler only
        // records each call and reports it as started, so m_browser counts how many times a page
        // would have been opened.
        m_oldBrowser = platform::SetShellExecuteHandler([this](const platform::ShellExecuteCall& call) {
            m_browser.push_back(call);
            return platform::ShellExecuteStarted();
        });
    }
    // Undoes the constructor's process-wide changes so later tests see the defaults. This also
    // resets the settings that SearchWithService replaced.
    ~FinishSelection() override
    {
        platform::SetShellExecuteHandler(m_oldBrowser);
        platform::ResetFormulaSearchSettings();
    }

    host::DocView& view() { return m_frame->view(); }
    // As after a press on page 1 and a drag to the end of stored.
    void startSelection(const Rect& stored)
    {
        // The click count counts placed corners: 0 means none, 1 means one, and the tests also use
        // 2 for a second corner. Together with the selecting flag, the page and the stored
        // rectangle, it makes up an open selection.
        mgr().m_nClickCount = 1;
        mgr().m_bSelecting = true;
        mgr().m_nSelectionPage = 1;
        mgr().m_rcSelection = stored;
        // The overlay is attached so that tests can check it survives early returns and is removed
        // when a selection finishes.
        mgr().AttachOverlay(view().page(1).get());
    }
    // Calls FinishSelection with an event built here and returns that event, so the caller can
    // read IsHandled after the call.
    System::Input::MouseButtonEventArgs releaseAt(const Point& screen)
    {
        System::Input::MouseButtonEventArgs args;
        // The frame's document view is the source. The "source is no view" case replaces it with
        // the frame object itself.
        args.Source = m_frame->getDocView();
        args.Position = screen;
        args.ClickCount = 1;
        mgr().FinishSelection(args);
        return args;
    }
    // A release over a point of a page.
    System::Input::MouseButtonEventArgs releaseOn(int page, const Point& pagePoint)
    {
        return releaseAt(view().screenPointOfPage(page, pagePoint));
    }
    // Queries the manager's overlay for XCustomWidget. is() turns false once the overlay has been
    // detached.
    bool overlayAttached() { return Reference<Presentation::Widgets::XCustomWidget>(mgr().m_xOverlay).is(); }
    // Idle means no corner placed, not selecting, and a stored width of 0. The selection page is
    // not part of it.
    bool isIdle() { return mgr().m_nClickCount == 0 && !mgr().m_bSelecting && mgr().m_rcSelection.Width == 0; }
    host::MessageBoxes& boxes() { return host().part<host::MessageBoxes>(); }
    std::vector<host::ReaderLogEntry>& readerLog() { return host().part<host::ApplicationState>().readerLog; }
    // The view's calls of a finished selection of stored on page 1.
    void expectHighlightedAndRemoved(const Rect& stored)
    {
        // A finished selection makes exactly three calls in this order: select the stored region
        // on page 1, flash, then deselect the same region. After that the view holds no selection.
        const auto& calls = view().calls();
        ASSERT_EQ(3u, calls.size());
        EXPECT_EQ(ViewCall::Kind::Select, calls[0].kind);
        EXPECT_EQ(1, calls[0].region.PageIndex);
        EXPECT_TRUE(SameRect(stored, calls[0].region.PageBlock));
        EXPECT_EQ(ViewCall::Kind::Flash, calls[1].kind);
        EXPECT_EQ(ViewCall::Kind::Deselect, calls[2].kind);
        EXPECT_EQ(1, calls[2].region.PageIndex);
        EXPECT_TRUE(SameRect(stored, calls[2].region.PageBlock));
        EXPECT_TRUE(view().selection().empty());
    }
    // Each tuple is (resource string id, buttons, icon) for one shown box, compared in the order
    // the boxes were shown. The message is compared with the loaded resource text, not with the
    // id.
    void expectBoxes(const std::vector<std::tuple<sal_uInt32, sal_uInt32, sal_uInt32>>& expected)
    {
        const auto& shown = boxes().shown;
        ASSERT_EQ(expected.size(), shown.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(LoadResourceString(std::get<0>(expected[i])), shown[i].message);
            EXPECT_EQ(std::get<1>(expected[i]), shown[i].buttons);
            EXPECT_EQ(std::get<2>(expected[i]), shown[i].icon);
        }
    }

    // Members are built in declaration order, so this temporary folder already exists when open()
    // runs in m_frame's initialiser.
    TempFolder m_temp;
    rtl::Reference<host::DocFrame> m_frame;
    std::vector<platform::ShellExecuteCall> m_browser;
    platform::ShellExecuteHandler m_oldBrowser;
};

TEST_F(FinishSelection, EarlyReturnsLeaveTheSelectionOpen)
{
    // handled is the IsHandled value the event must carry after each early return. Together with
    // the checks in the loop, it shows that every case leaves the selection, the overlay, the view
    // and the boxes untouched.
    const Rect stored(30, 40, 100, 50);
    const struct
    {
        const char* name;
        std::function<System::Input::MouseButtonEventArgs(FinishSelection&)> act;
        bool handled;
        sal_Int32 clickCount;
    } cases[] = {
        {"no corner placed",
         [](FinishSelection& t) {
             t.mgr().m_nClickCount = 0;
             return t.releaseOn(1, Point(130, 90));
         },
         false, 0},
        {"one corner, released at the press position", [](FinishSelection& t) { return t.releaseAt(Point(0, 0)); },
         false, 1},
        {"one corner, released within the tolerance of it",
         [](FinishSelection& t) { return t.releaseAt(Point(5e-8, -5e-8)); }, false, 1},
        {"one corner, released on the tolerance's bounds",
         [](FinishSelection& t) { return t.releaseAt(Point(1e-7, -1e-7)); }, false, 1},
        {"one corner, released on the other bounds",
         [](FinishSelection& t) { return t.releaseAt(Point(-1e-7, 1e-7)); }, false, 1},
        {"source is no view",
         [](FinishSelection& t) {
             System::Input::MouseButtonEventArgs args;
             args.Source = static_cast<cppu::OWeakObject*>(t.m_frame.get());
             args.Position = t.view().screenPointOfPage(1, Point(130, 90));
             t.mgr().FinishSelection(args);
             return args;
         },
         true, 1},
        {"no selection page",
         [](FinishSelection& t) {
             t.mgr().m_nSelectionPage = -1;
             return t.releaseOn(1, Point(130, 90));
         },
         true, 1},
        {"selection page gone",
         [](FinishSelection& t) {
             t.mgr().m_nSelectionPage = 7;
             return t.releaseOn(1, Point(130, 90));
         },
         true, 1},
        {"no active view",
         [](FinishSelection& t) {
             // The new frame has the document but no view, so it becomes the active frame without
             // an active view.
             t.window().activateFrame(new FakeDocFrame(t.m_frame->getDocument(), nullptr));
             return t.releaseOn(1, Point(130, 90));
         },
         false, 1},
        {"released between two pages", [](FinishSelection& t) { return t.releaseOn(1, Point(100, -10)); }, true, 1},
        {"released outside the view", [](FinishSelection& t) { return t.releaseAt(Point(5000, 5000)); }, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with the real frame active again, because the "no active view" case
        // swaps in another frame.
        window().activateFrame(m_frame.get());
        startSelection(stored);
        const auto args = c.act(*this);
        EXPECT_EQ(c.handled, bool(args.IsHandled));
        EXPECT_EQ(c.clickCount, mgr().m_nClickCount);
        EXPECT_TRUE(SameRect(stored, mgr().m_rcSelection));
        EXPECT_TRUE(overlayAttached());
        EXPECT_TRUE(view().calls().empty());
        EXPECT_TRUE(boxes().shown.empty());
    }
}

TEST_F(FinishSelection, PastTheEntryTestTheEventIsHandled)
{
    // Screen (2e-7, 0) and (0, 0) lie outside the view: off the pages, but
    // past the entry test, so the event is handled.
    startSelection(Rect(30, 40, 1, 1));
    // 2e-7 is beyond the 1e-7 tolerance, so the event counts as a movement and gets past the entry
    // test, even though no page lies there.
    EXPECT_TRUE(releaseAt(Point(2e-7, 0)).IsHandled);
    // With the second corner placed the press position is not looked at.
    mgr().m_nClickCount = 2;
    EXPECT_TRUE(releaseAt(Point(0, 0)).IsHandled);
    EXPECT_EQ(2, mgr().m_nClickCount);
}

TEST_F(FinishSelection, OnlyASelectionLargerThanTwoUnitsIsAskedFor)
{
    // A selection is asked about only when the magnitude of either side is definitely greater than
    // 2 under the 1e-7 tolerance. By that rule, 2.00000005 does not count, while 2.5 and -2.5 do.
    // Selections that are not asked about are still highlighted and removed.
    const struct
    {
        Rect stored;
        bool asks;
    } cases[] = {
        {{30, 40, 2, -2}, false},
        {{30, 40, 1, 1}, false}, // the first click of a double click
        {{30, 40, 2.00000005, 1}, false},
        {{30, 40, 2.5, 1}, true},
        {{30, 40, 1, -2.5}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored.Width << " x " << c.stored.Height);
        boxes().shown.clear();
        // The calls list is exposed as const. It is cleared so that each case sees only its own
        // three calls.
        const_cast<std::vector<ViewCall>&>(view().calls()).clear();
        // A single answer is scripted. A case that does not ask leaves it unused, so the answers
        // are cleared at the end of each pass.
        boxes().script({kNo});
        startSelection(c.stored);

        EXPECT_TRUE(releaseOn(1, Point(130, 90)).IsHandled);
        expectHighlightedAndRemoved(c.stored);
        EXPECT_EQ(c.asks ? 1u : 0u, boxes().shown.size());
        EXPECT_TRUE(isIdle());
        EXPECT_FALSE(overlayAttached());
        // The selection page survives the finish, because only the click count, the selecting flag
        // and the width are reset.
        EXPECT_EQ(1, mgr().m_nSelectionPage);
        boxes().answers.clear();
    }
}

TEST_F(FinishSelection, AnswersOtherThanYesMakeNoFileAndRunNoSearch)
{
    for (sal_uInt32 answer : {kNo, kCancel})
    {
        SCOPED_TRACE(answer);
        boxes().shown.clear();
        const_cast<std::vector<ViewCall>&>(view().calls()).clear();
        boxes().script({answer});
        startSelection(Rect(30, 40, 100, 50));

        releaseOn(1, Point(130, 90));
        // Only the question box is shown. Any answer other than kYes ends the selection with no
        // file written and nothing logged.
        expectBoxes({{113, 3, 0x20}});
        EXPECT_TRUE(m_temp.files().empty());
        EXPECT_TRUE(readerLog().empty());
        EXPECT_TRUE(isIdle());
        expectHighlightedAndRemoved(Rect(30, 40, 100, 50));
    }
}

// A selection dragged up and to the left, released over another page.
TEST_F(FinishSelection, AFailedSearchIsLoggedAndReportedAndThePngGoes)
{
    // The rectangle has negative extents, as after a drag up and to the left. It still ends as
    // this stored region on page 1, even though the release happens on page 2.
    const Rect stored(130, 90, -100, -50);
    // The first answer, kYes, is for the question box and the second is for the failure box that
    // follows.
    boxes().script({kYes, 1});
    std::vector<std::string> filesDuringSearch;
    // The hook runs when the failure is logged, while the search's PNG should still exist. Copying
    // the folder listing at that moment shows one entry: the PNG's own folder.
    host().part<host::ApplicationState>().onReaderLog = [&](const host::ReaderLogEntry&) {
        filesDuringSearch = m_temp.files();
    };
    startSelection(stored);

    EXPECT_TRUE(releaseOn(2, Point(10, 10)).IsHandled);

    ASSERT_EQ(1u, readerLog().size());
    EXPECT_EQ(2, readerLog()[0].nLevel);
    EXPECT_EQ(0, readerLog()[0].nInfoType);
    EXPECT_EQ(OUString("Quillet"), readerLog()[0].strSubject);
    // The content is the transfer error text for the refused connection to port 1.
    EXPECT_EQ(TransferErrorText(CURLE_COULDNT_CONNECT), readerLog()[0].strContent);
    expectBoxes({{113, 3, 0x20}, {115, 0, 0x30}});
    EXPECT_EQ(1u, filesDuringSearch.size()); // the PNG's folder, while the search ran
    EXPECT_TRUE(m_temp.files().empty());
    // A failed search opens no browser.
    EXPECT_TRUE(m_browser.empty());
    EXPECT_TRUE(isIdle());
    EXPECT_FALSE(overlayAttached());
    expectHighlightedAndRemoved(stored);
}

// Whatever leaves FinishSelection on the way, the PNG and its folder go.
TEST_F(FinishSelection, AnExceptionDuringTheSearchTakesThePngAlong)
{
    boxes().script({kYes, 1});
    std::vector<std::string> filesDuringSearch;
    host().part<host::ApplicationState>().onReaderLog = [&](const host::ReaderLogEntry&) {
        filesDuringSearch = m_temp.files();
        // Throwing from the log hook makes FinishSelection leave by an exception. The temporary
        // folder must still be empty afterwards, so the PNG's clean-up has to run during
        // unwinding.
        throw css::uno::RuntimeException("the log is gone");
    };
    startSelection(Rect(30, 40, 100, 50));

    EXPECT_THROW(releaseOn(1, Point(130, 90)), css::uno::RuntimeException);

    EXPECT_EQ(1u, filesDuringSearch.size());
    EXPECT_TRUE(m_temp.files().empty());
}

// The path is set only for a PNG file the host wrote, inside a folder of
// its own directly in the temporary folder; without one nothing is left.
TEST_F(FinishSelection, RenderRegionToPngFileGivesAPathOnlyForAWrittenFile)
{
    const struct
    {
        const char* name;
        Rect region;
        bool written;
    } cases[] = {
        {"a region", Rect(30, 40, 100, 50), true},
        // 0.3 units give a bitmap 0 pixels high, which the host does not save.
        {"a bitmap without height", Rect(30, 40, 100, 0.3), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OUString strPath;
        // strPath is an output parameter and comes back empty when nothing was written.
        RenderRegionToPngFile(Reference<Document::XDocPage>(view().page(1).get()), c.region, 0, strPath);

        if (!c.written)
        {
            EXPECT_TRUE(strPath.isEmpty());
            EXPECT_TRUE(m_temp.files().empty());
            continue;
        }
        const std::string path = rtl::OUStringToOString(strPath, RTL_TEXTENCODING_UTF8).getStr();
        // The path's parent is the PNG's own folder, and that folder's parent must be the
        // temporary folder itself.
        const std::string folder = path.substr(0, path.rfind('/'));
        EXPECT_EQ(m_temp.path(), folder.substr(0, folder.rfind('/')));
        struct stat status {};
        ASSERT_EQ(0, stat(folder.c_str(), &status));
        // Only the permission bits are compared: 0700 for the folder and, below, 0600 for the
        // file, so only the owner can reach them.
        EXPECT_EQ(0700u, status.st_mode & 07777);
        ASSERT_EQ(0, stat(path.c_str(), &status));
        EXPECT_EQ(0600u, status.st_mode & 07777);
        // DeleteTempFile must remove both the file and its folder, leaving the temporary folder
        // empty.
        DeleteTempFile(strPath);
        EXPECT_TRUE(m_temp.files().empty());
    }
}

class SearchWithService : public FinishSelection
{
protected:
    // The base constructor has already pointed searches at port 1. m_service is built before this
    // body runs, so its URL and CA file are available here. The base destructor resets these
    // settings.
    SearchWithService()
    {
        platform::FormulaSearchSettings settings = platform::DefaultFormulaSearchSettings();
        settings.serviceBaseUrl = m_service.baseUrl();
        settings.caFile = m_service.caFile();
        platform::SetFormulaSearchSettings(settings);
    }

    // The image of the one upload the service received.
    Picture uploadedPicture()
    {
        // A valid upload is a single one with exactly two parts, and the second part is taken as
        // the PNG. Anything else gives an empty Picture, so the size assertions fail instead of
        // indexing out of range.
        const auto uploads = m_service.uploads();
        if (uploads.size() != 1 || uploads[0].parts.size() != 2)
            return Picture();
        return DecodePng(uploads[0].parts[1].data);
    }

    service::FormulaService m_service;
};

TEST_F(SearchWithService, UploadsTheRegionAtTheScreenResolutionOnWhite)
{
    const Rect stored(130, 90, -100, -50); // normalised: (30, 40, 100, 50)
    boxes().script({kYes});
    startSelection(stored);
    // The service's certificate files already sit in the temporary folder, so the test compares
    // the folder against this listing instead of expecting it to be empty.
    const auto filesBefore = m_temp.files(); // the service's certificates

    releaseOn(1, Point(60, 60));

    // 100 x 1.25 / 96 x 120 = 156.25 and 50 x 1.25 / 96 x 120 = 78.125.
    const Picture picture = uploadedPicture();
    // With 0.5 added and the result truncated, 156.75 gives 156 and 78.625 gives 78.
    ASSERT_EQ(156, picture.width);
    ASSERT_EQ(78, picture.height);
    EXPECT_EQ(0xFFFFFFFFu, picture.at(5, 5));
    // The ink at (50, 50, 20, 10) lies 20 to 40 and 10 to 20 units into the
    // region, 1.5625 pixels a unit.
    EXPECT_EQ(0xFF000000u, picture.at(46, 23));
    EXPECT_EQ(0xFFFFFFFFu, picture.at(70, 23));

    ASSERT_EQ(1u, m_browser.size());
    EXPECT_TRUE(readerLog().empty());
    expectBoxes({{113, 3, 0x20}});
    // The listing matches the one taken before the release, so the PNG and its folder were deleted
    // after the upload.
    EXPECT_EQ(filesBefore, m_temp.files());
    expectHighlightedAndRemoved(stored);
}

TEST_F(SearchWithService, RendersAtTheActiveViewsPageRotation)
{
    view().setPageRotation(180);
    boxes().script({kYes});
    startSelection(Rect(30, 40, 100, 50));

    releaseOn(1, Point(60, 60));

    // Turned about the centre of the 156.25 x 78.125 pixel block, the ink
    // lies at 93.75 to 125 and 46.875 to 62.5 pixels.
    const Picture picture = uploadedPicture();
    ASSERT_EQ(156, picture.width);
    // 109 lies within 93.75 to 125, and 54 lies within 46.875 to 62.5. The old ink position (46,
    // 23) is now white.
    EXPECT_EQ(0xFF000000u, picture.at(109, 54));
    EXPECT_EQ(0xFFFFFFFFu, picture.at(46, 23));
}

TEST_F(SearchWithService, RendersTheRegionOfARealPdf)
{
    const std::string pdf = m_temp.path() + "/formula.pdf";
    {
        // The inner block destroys the context and the surface, which finishes writing the PDF
        // before open() reads it.
        host::CairoSurfacePtr surface(cairo_pdf_surface_create(pdf.c_str(), 300, 200)); // points
        host::CairoPtr cr(cairo_create(surface.get()));
        cairo_select_font_face(cr.get(), "DejaVu Serif", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr.get(), 24);
        cairo_move_to(cr.get(), 40, 100);
        cairo_show_text(cr.get(), "E = mc\xC2\xB2");
    }
    host::DocumentSetup setup;
    setup.pdfPath = pdf;
    m_frame = open(setup);
    // 300 points are 300 / 72 inches, which is 400 units at 96 units an inch.
    ASSERT_EQ(400, m_frame->view().page(0)->bounds().Width);
    boxes().script({kYes});
    // The state is set by hand because startSelection targets page 1, while this PDF has only page
    // 0.
    mgr().m_nClickCount = 1;
    mgr().m_nSelectionPage = 0;
    mgr().m_rcSelection = Rect(40, 90, 200, 60); // page units round the text
    mgr().AttachOverlay(view().page(0).get());

    releaseOn(0, Point(100, 100));
    std::remove(pdf.c_str());

    const Picture picture = uploadedPicture();
    // Traced: 200 x 1.25 / 96 x 120 = 312.5, and adding 0.5 gives 313.
    ASSERT_EQ(313, picture.width); // 200 x 1.25 / 96 x 120 + 0.5
    const auto dark = std::count_if(picture.pixels.begin(), picture.pixels.end(),
                                    [](uint32_t p) { return (p & 0xFF) < 0x80; });
    EXPECT_GT(dark, 100);
    EXPECT_EQ(1u, m_browser.size());
}

TEST_F(FinishSelection, WithoutAnImageFileString114IsShown)
{
    const struct
    {
        const char* name;
        Rect stored;
        std::function<void(FinishSelection&)> prepare;
    } cases[] = {
        {"no active document", Rect(30, 40, 100, 50),
         [](FinishSelection& t) {
             // This frame has the view but no document.
             t.window().activateFrame(new FakeDocFrame(nullptr, t.m_frame->getDocView()));
         }},
        {"no temporary folder", Rect(30, 40, 100, 50),
         [](FinishSelection&) { setenv("TMPDIR", "/nonexistent/recog-test", 1); }},
        // 0.3 x 1.25 / 96 x 120 + 0.5 truncates to a height of 0 pixels,
        // for which the host writes no file.
        {"a bitmap without height", Rect(30, 40, 100, 0.3), [](FinishSelection&) {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        window().activateFrame(m_frame.get());
        // TMPDIR is reset before each case because the second case changes it, and it is reset
        // once more after the loop for the tests that follow.
        setenv("TMPDIR", m_temp.path().c_str(), 1);
        boxes().shown.clear();
        boxes().script({kYes, 1});
        startSelection(c.stored);
        c.prepare(*this);

        releaseOn(1, Point(130, 90));
        // After the question, box 114 reports the failure. Nothing is logged, no file is left, and
        // the selection still ends idle with the overlay removed.
        expectBoxes({{113, 3, 0x20}, {114, 0, 0x10}});
        EXPECT_TRUE(readerLog().empty());
        EXPECT_TRUE(m_temp.files().empty());
        EXPECT_TRUE(isIdle());
        EXPECT_FALSE(overlayAttached());
    }
    setenv("TMPDIR", m_temp.path().c_str(), 1);
}

} // namespace
