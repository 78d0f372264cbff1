// The recognition tool driven by the stand-in host's mouse: drags and
// their clamping, the squared second corner, presses the tool leaves to
// the host, the cursor, the double-click copy and the handlers' lifetime.

#include <gtest/gtest.h>

#include <Orvik/Korvanta/Com/Presentation/Widgets/XCustomWidget.hpp>
#include <Orvik/Korvanta/Com/System/Resource/ResourceBundle.hpp>
#include <platform/gdi.h>

#include "framework/module_functions.h"
#include "host/application.h"
#include "host/keyboard.h"
#include "host/mouse.h"
#include "host/resources.h"
#include "selection/selection_fixture.h"

namespace {

using namespace selection_testing;
using css::uno::Reference;
using host::ViewCall;
using Orvik::Korvanta::Com::Presentation::Widgets::XCustomWidget;

// The answer that declines the question at the release, so a finished selection is removed without
// an upload.
constexpr sal_uInt32 kNo = 7;

// Page 1 lies 324 units of page 0 below page 0's origin; the 24 units
// above it belong to no page.
const Point kBetweenPages0And1(10, 310);

class MouseSelection : public SelectionTest
{
public:
    // Every test starts with the recognition tool current.
    explicit MouseSelection(host::HostOptions options = {}) : SelectionTest(std::move(options)) { selectRecogTool(); }

    // The reference is empty when the manager holds no overlay.
    Reference<XCustomWidget> overlay() { return Reference<XCustomWidget>(mgr().m_xOverlay); }
    bool overlayOn(int page)
    {
        // True only when an overlay exists and hangs on the visual of the given page. An overlay
        // on another page fails, and so does a dropped one.
        return overlay().is() && host::SameObject(overlay()->getParent(), view().page(page)->visual());
    }
    // Idle means no counted press, no open drag and a selection rectangle of zero width.
    bool isIdle() { return mgr().m_nClickCount == 0 && !mgr().m_bSelecting && mgr().m_rcSelection.Width == 0; }
    // Counts previewKeyDown handlers over all sources. The escape handler added at a press shows
    // up here.
    std::size_t keyHandlers() { return host().part<host::KeyboardState>().previewKeyDown->handlerCount(); }
    // The view exposes its record as read-only. Clearing it lets the next checks index from 0.
    void clearViewCalls() { const_cast<std::vector<ViewCall>&>(view().calls()).clear(); }
    // The view's calls of a selection of rect on page that was finished
    // and removed.
    void expectFinished(int page, const Rect& rect, std::size_t from = 0)
    {
        // From index from on there must be exactly three calls: Select, Flash and Deselect.
        // Earlier calls, such as a leading DeselectAll, are skipped.
        const auto& calls = view().calls();
        ASSERT_EQ(from + 3, calls.size());
        EXPECT_EQ(ViewCall::Kind::Select, calls[from].kind);
        EXPECT_EQ(page, calls[from].region.PageIndex);
        EXPECT_TRUE(SameRect(rect, calls[from].region.PageBlock));
        EXPECT_EQ(ViewCall::Kind::Flash, calls[from + 1].kind);
        EXPECT_EQ(ViewCall::Kind::Deselect, calls[from + 2].kind);
        EXPECT_TRUE(SameRect(rect, calls[from + 2].region.PageBlock));
    }
    // Leaves a selection open with its corner at pagePoint of page: the
    // release in the gap below that page does not finish it.
    void openSelectionAt(const Point& pagePoint, int page = 0)
    {
        host::PressLeftButton(host(), at(page, pagePoint));
        // The release comes back handled even though it leaves the selection open.
        EXPECT_TRUE(host::ReleaseLeftButton(host(), at(page, kBetweenPages0And1)).IsHandled);
        ASSERT_EQ(1, mgr().m_nClickCount);
        ASSERT_TRUE(mgr().m_bSelecting);
    }
};

TEST_F(MouseSelection, ADragIsClampedToItsPageAndFinishedAtTheRelease)
{
    // A press on blank page area starts a 1 x 1 selection at the pressed point, puts the overlay
    // on that page and adds exactly one keyboard handler.
    EXPECT_TRUE(host::PressLeftButton(host(), at(0, Point(50, 60))).IsHandled);
    EXPECT_EQ(1, mgr().m_nClickCount);
    EXPECT_TRUE(mgr().m_bSelecting);
    EXPECT_EQ(0, mgr().m_nSelectionPage);
    EXPECT_TRUE(SameRect(Rect(50, 60, 1, 1), mgr().m_rcSelection));
    EXPECT_TRUE(overlayOn(0));
    EXPECT_TRUE(escapeHandlerRegistered());
    EXPECT_EQ(1u, keyHandlers());

    // Each move sets the second corner in page 0 units, clamped to the 400 x 300 page. (450, 200)
    // clamps to (400, 200), giving 350 x 140. Page 1's (100, 100) is (100, 424) in page 0 units,
    // clamped to (100, 300), giving 50 x 240.
    const struct
    {
        const char* name;
        Point screen;
        Rect selection;
    } moves[] = {
        {"inside the page", at(0, Point(170, 130)), Rect(50, 60, 120, 70)},
        {"past the right edge", at(0, Point(450, 200)), Rect(50, 60, 350, 140)},
        {"onto the next page", at(1, Point(100, 100)), Rect(50, 60, 50, 240)},
    };
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.name);
        EXPECT_TRUE(host::MoveMouse(host(), move.screen).IsHandled);
        EXPECT_TRUE(SameRect(move.selection, mgr().m_rcSelection));
        // Moves never add to the click count.
        EXPECT_EQ(1, mgr().m_nClickCount);
    }

    // The answer has to be scripted before the release, which shows the question.
    boxes().script({kNo});
    EXPECT_TRUE(host::ReleaseLeftButton(host(), at(1, Point(100, 100))).IsHandled);
    ASSERT_EQ(1u, boxes().shown.size());
    // The single question shown is resource string 113.
    EXPECT_EQ(LoadResourceString(113), boxes().shown[0].message);
    // The release first deselects everything; from index 1 on it selects, flashes and removes the
    // finished rectangle.
    ASSERT_EQ(ViewCall::Kind::DeselectAll, view().calls().at(0).kind);
    expectFinished(0, Rect(50, 60, 50, 240), 1);
    EXPECT_TRUE(isIdle());
    EXPECT_FALSE(overlay().is());
    EXPECT_FALSE(escapeHandlerRegistered());
    EXPECT_EQ(0u, keyHandlers());
}

TEST_F(MouseSelection, ADragUpAndLeftKeepsItsNegativeSize)
{
    host::PressLeftButton(host(), at(0, Point(200, 150)));
    host::MoveMouse(host(), at(0, Point(120, 100)));
    // Width and height stay negative, measured from the first corner: 120 - 200 = -80 and 100 -
    // 150 = -50.
    EXPECT_TRUE(SameRect(Rect(200, 150, -80, -50), mgr().m_rcSelection));
    host::MoveMouse(host(), at(0, Point(-10, -10)));
    // (-10, -10) clamps to the page origin, so the size reaches -200 x -150.
    EXPECT_TRUE(SameRect(Rect(200, 150, -200, -150), mgr().m_rcSelection));

    clearViewCalls();
    boxes().script({kNo});
    host::ReleaseLeftButton(host(), at(0, Point(1, 1)));
    // The release at (1, 1) does not move the corner. The finished rectangle is the one from the
    // last move.
    expectFinished(0, Rect(200, 150, -200, -150));
    EXPECT_EQ(1u, boxes().shown.size());
}

TEST_F(MouseSelection, AFurtherPressPlacesASquaredSecondCorner)
{
    // A second press squares the corner to the shorter side. (40, 25) from (10, 10) is 30 by 15,
    // so it becomes 15 x 15. The page element case is 200 by 150, so it becomes 150 x 150.
    const struct
    {
        const char* name;
        int selectionPage;
        int page;
        Point pagePoint;
        Rect selection;
    } cases[] = {
        {"on the selection page", 0, 0, Point(40, 25), Rect(10, 10, 15, 15)},
        // (50, 344) in page 0, clamped to (50, 300), squared to (50, 50).
        {"on the next page", 0, 1, Point(50, 20), Rect(10, 10, 40, 40)},
        // With a selection open a page element does not stop the corner.
        {"on a page element", 1, 1, Point(210, 160), Rect(10, 10, 150, 150)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case opens its selection from the idle state the previous case left behind.
        openSelectionAt(Point(10, 10), c.selectionPage);
        EXPECT_TRUE(host::PressLeftButton(host(), at(c.page, c.pagePoint)).IsHandled);
        // The second press counts 2 and ends the drag. The overlay stays on the selection page,
        // not on the page that was pressed.
        EXPECT_EQ(2, mgr().m_nClickCount);
        EXPECT_FALSE(mgr().m_bSelecting);
        EXPECT_TRUE(SameRect(c.selection, mgr().m_rcSelection));
        EXPECT_TRUE(overlayOn(c.selectionPage));

        clearViewCalls();
        boxes().script({kNo});
        host::ReleaseLeftButton(host(), at(c.page, c.pagePoint));
        // from stays 0 because the view's calls were cleared just before.
        expectFinished(c.selectionPage, c.selection);
        EXPECT_TRUE(isIdle());
    }
}

TEST_F(MouseSelection, AnOpenSelectionWhoseOverlayWasDroppedGetsANewOne)
{
    openSelectionAt(Point(10, 10));
    const Reference<XCustomWidget> xDropped = overlay();
    // The overlay is taken off the page and its last strong reference is dropped. The weak
    // reference then proves it destroyed.
    view().page(0)->removeChild(xDropped.get());
    const css::uno::WeakReference<XCustomWidget> xWeakDropped(xDropped);
    const_cast<Reference<XCustomWidget>&>(xDropped).clear();
    ASSERT_FALSE(Reference<XCustomWidget>(xWeakDropped).is());

    host::MoveMouse(host(), at(0, Point(100, 100)));
    // With its overlay gone, the move leaves the selection as it was.
    EXPECT_TRUE(SameRect(Rect(10, 10, 1, 1), mgr().m_rcSelection));

    host::PressLeftButton(host(), at(0, Point(40, 25)));
    // The press still places the squared corner and puts a new overlay on page 0.
    EXPECT_TRUE(overlayOn(0));
    EXPECT_TRUE(SameRect(Rect(10, 10, 15, 15), mgr().m_rcSelection));
    boxes().script({kNo});
    host::ReleaseLeftButton(host(), at(0, Point(40, 25)));
}

TEST_F(MouseSelection, PressesThatStartNothing)
{
    // On a page element: left to the host, but it names the selection page.
    auto args = host::PressLeftButton(host(), at(1, Point(210, 160)));
    EXPECT_FALSE(args.IsHandled);
    // The press adds the escape handler and marks the page as clicked, yet it counts no press and
    // shows no overlay.
    EXPECT_TRUE(escapeHandlerRegistered());
    EXPECT_TRUE(mgr().m_bClickedOnce);
    EXPECT_EQ(1, mgr().m_nSelectionPage);
    EXPECT_TRUE(isIdle());
    EXPECT_FALSE(overlay().is());
    // The release is also left to the host, and it takes the escape handler away without touching
    // the view.
    EXPECT_FALSE(host::ReleaseLeftButton(host(), at(1, Point(210, 160))).IsHandled);
    EXPECT_FALSE(escapeHandlerRegistered());
    EXPECT_TRUE(view().calls().empty());
}

TEST_F(MouseSelection, APressOutsideEveryPageOnlyRegistersTheEscapeHandler)
{
    EXPECT_FALSE(host::PressLeftButton(host(), at(0, kBetweenPages0And1)).IsHandled);
    EXPECT_TRUE(escapeHandlerRegistered());
    EXPECT_FALSE(mgr().m_bClickedOnce);
    // -1 names no page.
    EXPECT_EQ(-1, mgr().m_nSelectionPage);
    EXPECT_TRUE(isIdle());
    EXPECT_FALSE(host::ReleaseLeftButton(host(), at(0, kBetweenPages0And1)).IsHandled);
    EXPECT_FALSE(escapeHandlerRegistered());
    EXPECT_TRUE(view().calls().empty());
}

TEST_F(MouseSelection, WithAnotherToolOnlyTheEscapeHandlerComesAndGoes)
{
    openSelectionAt(Point(10, 10));
    // The selection opened on page 0 is kept while another tool is current.
    selectTool("Plugins.Other.Tool");

    // Every event is left to the host. Only the escape handler is still added at the press and
    // removed at the release.
    EXPECT_FALSE(host::PressLeftButton(host(), at(0, Point(50, 60))).IsHandled);
    EXPECT_TRUE(escapeHandlerRegistered());
    EXPECT_FALSE(host::MoveMouse(host(), at(0, Point(90, 90))).IsHandled);
    EXPECT_FALSE(host::ReleaseLeftButton(host(), at(0, Point(90, 90))).IsHandled);
    EXPECT_FALSE(escapeHandlerRegistered());
    // The selection stays just as the recognition tool left it.
    EXPECT_EQ(1, mgr().m_nClickCount);
    EXPECT_TRUE(SameRect(Rect(10, 10, 1, 1), mgr().m_rcSelection));

    // The open selection goes on with the tool.
    selectRecogTool();
    // The open drag resumes: from (10, 10) to (90, 90) is 80 x 80.
    EXPECT_TRUE(host::MoveMouse(host(), at(0, Point(90, 90))).IsHandled);
    EXPECT_TRUE(SameRect(Rect(10, 10, 80, 80), mgr().m_rcSelection));
    boxes().script({kNo});
    host::ReleaseLeftButton(host(), at(0, Point(90, 90)));
}

TEST_F(MouseSelection, TheCrossShowsOverElementsFirstAndOverWholePagesAfterAPress)
{
    const Point element = at(1, Point(210, 160));
    const Point blank = at(0, Point(50, 50));
    const Point offPages = at(0, kBetweenPages0And1);
    // Queries the cursor at a screen point. A cross must be a host::Cursor with id 110; otherwise
    // no cursor may be set.
    const auto expectCursor = [&](const Point& screen, bool cross, bool handled) {
        const auto args = host::QueryCursorAt(host(), screen);
        EXPECT_EQ(handled, bool(args.IsHandled));
        if (!cross)
        {
            EXPECT_FALSE(args.Cursor.is());
            return;
        }
        auto* pCursor = dynamic_cast<host::Cursor*>(args.Cursor.get());
        ASSERT_NE(nullptr, pCursor);
        EXPECT_EQ(110, pCursor->id());
    };
    {
        SCOPED_TRACE("before the first press");
        expectCursor(element, true, true);
        expectCursor(blank, false, false);
        // Outside every page the query is handled but sets no cursor.
        expectCursor(offPages, false, true);
    }
    {
        SCOPED_TRACE("another tool");
        selectTool("Plugins.Other.Tool");
        expectCursor(element, false, false);
        selectRecogTool();
    }
    // After a single click the cross also shows over blank page area.
    host::ClickAt(host(), blank);
    {
        SCOPED_TRACE("after a press");
        expectCursor(element, true, true);
        expectCursor(blank, true, true);
        expectCursor(offPages, false, true);
    }
    {
        SCOPED_TRACE("a view that does not let the user select page elements");
        // Once the view keeps page elements to itself, no query is handled anywhere.
        view().setAllowsUserSelectPageElement(false);
        expectCursor(element, false, false);
        expectCursor(blank, false, false);
        expectCursor(offPages, false, false);
    }
}

// The host starts every record unhandled, so these records come in marked
// handled: the handlers clear the mark only where the selection is left to
// the host, and keep it as it came everywhere else.
TEST_F(MouseSelection, IsHandledIsClearedOnlyWhereTheHandlersSaySo)
{
    const Reference<css::uno::XInterface> xView(view().visual(), css::uno::UNO_QUERY);
    // Copies a record, marks it handled and aims it at the view, for direct calls to the manager's
    // handlers that bypass the host's routing.
    const auto marked = [&](auto args, const Point& screen) {
        args.IsHandled = true;
        args.Position = screen;
        args.Source = xView;
        return args;
    };
    const auto press = [&](const Point& screen, sal_Int32 clicks = 1) {
        auto args = marked(Orvik::Korvanta::Com::System::Input::MouseButtonEventArgs(), screen);
        args.ClickCount = clicks;
        mgr().OnMouseLeftButtonDown(args);
        return bool(args.IsHandled);
    };
    const auto release = [&](const Point& screen) {
        auto args = marked(Orvik::Korvanta::Com::System::Input::MouseButtonEventArgs(), screen);
        mgr().OnMouseLeftButtonUp(args);
        return bool(args.IsHandled);
    };
    const auto move = [&](const Point& screen) {
        auto args = marked(Orvik::Korvanta::Com::System::Input::MouseEventArgs(), screen);
        mgr().OnMouseMove(args);
        return bool(args.IsHandled);
    };
    const auto cursor = [&](const Point& screen) {
        auto args = marked(Orvik::Korvanta::Com::System::Input::QueryCursorEventArgs(), screen);
        mgr().OnQueryCursor(args);
        EXPECT_FALSE(args.Cursor.is());
        return bool(args.IsHandled);
    };
    const Point blank = at(0, Point(50, 60));
    const Point element = at(1, Point(210, 160));

    // With another tool, the press and the cursor query over an element keep their mark, while the
    // move and the release clear it.
    selectTool("Plugins.Other.Tool");
    EXPECT_TRUE(press(blank));
    EXPECT_TRUE(escapeHandlerRegistered());
    EXPECT_FALSE(move(blank));
    EXPECT_FALSE(release(blank));
    EXPECT_FALSE(escapeHandlerRegistered());
    EXPECT_TRUE(cursor(element));

    selectRecogTool();
    EXPECT_TRUE(cursor(blank)) << "no cross before the first press";
    EXPECT_TRUE(move(blank)) << "no selection open";
    EXPECT_TRUE(release(blank)) << "nothing to finish";
    EXPECT_TRUE(press(at(0, kBetweenPages0And1))) << "outside every page";
    // The third press keeps its mark. After its release the manager is idle and no longer marked
    // as clicked.
    EXPECT_TRUE(press(blank, 3)) << "a third press";
    release(blank);
    EXPECT_TRUE(isIdle());
    EXPECT_FALSE(mgr().m_bClickedOnce);

    host::MoveMouse(host(), element); // the view's CursorState follows the host's pointer
    // The press on an element clears the mark and still names page 1 as the selection page.
    EXPECT_FALSE(press(element)) << "a page element";
    EXPECT_EQ(1, mgr().m_nSelectionPage);
    release(element);
    EXPECT_TRUE(isIdle());
    view().setAllowsUserSelectPageElement(false);
    EXPECT_TRUE(cursor(element)) << "a view that keeps page elements to itself";
}

TEST_F(MouseSelection, ABundleWithoutTheCrossLeavesTheCursorAlone)
{
    // Replaces the application's bundle with one that has no cursor 110.
    m_module.app().m_xAppBundle = Orvik::Korvanta::Com::System::Resource::ResourceBundle::create(
        host().context(), "Plugins\\TarvenixRes_CHS.dll");
    ASSERT_FALSE(m_module.app().m_xAppBundle->getCursorResourceById(110).is());
    // Whether the record came in handled or not, the query leaves IsHandled as it was and sets no
    // cursor.
    for (const bool handled : {false, true})
    {
        Orvik::Korvanta::Com::System::Input::QueryCursorEventArgs args;
        args.IsHandled = handled;
        args.Position = at(1, Point(210, 160));
        mgr().OnQueryCursor(args);
        EXPECT_EQ(handled, bool(args.IsHandled));
        EXPECT_FALSE(args.Cursor.is());
    }
}

TEST_F(MouseSelection, ADoubleClickCopiesTheVisibleAreaOfThePage)
{
    // Each bitmap side is one pixel short of the visible size at scale 1.25 (135 / 108): 400 to
    // 500 to 499, 300 to 375 to 374, and 108 to 135 to 134.
    const struct
    {
        int page;
        Rect visible;
        int bitmapHeight;
    } cases[] = {
        {0, Rect(0, 0, 400, 300), 374},
        // The view ends 135 view units (108 page units) into page 2.
        {2, Rect(0, 0, 400, 108), 134},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.page);
        ClearClipboard();
        clearViewCalls();
        const Point point = at(c.page, Point(50, 60));
        // Two clicks: a press and release, then a press with click count 2 and its release.
        host::ClickAt(host(), point, 2);

        // The first click made a 1 x 1 selection and finished it unasked.
        const auto& calls = view().calls();
        // The calls are DeselectAll, the Select of the 1 x 1 rectangle, an unchecked call at index
        // 2, Deselect, then the Select of the visible area and Flash.
        ASSERT_EQ(6u, calls.size());
        EXPECT_EQ(ViewCall::Kind::DeselectAll, calls[0].kind);
        EXPECT_TRUE(SameRect(Rect(50, 60, 1, 1), calls[1].region.PageBlock));
        EXPECT_EQ(ViewCall::Kind::Deselect, calls[3].kind);
        EXPECT_EQ(ViewCall::Kind::Select, calls[4].kind);
        EXPECT_EQ(c.page, calls[4].region.PageIndex);
        EXPECT_TRUE(SameRect(c.visible, calls[4].region.PageBlock));
        EXPECT_EQ(ViewCall::Kind::Flash, calls[5].kind);
        // Neither click asked a question.
        EXPECT_TRUE(boxes().shown.empty());
        EXPECT_TRUE(isIdle());
        EXPECT_FALSE(escapeHandlerRegistered());

        const auto bitmap = platform::ReadClipboardBitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(499, bitmap->width);
        EXPECT_EQ(c.bitmapHeight, bitmap->height);
        // After the copy, the main window owns the clipboard.
        EXPECT_EQ(window().windowHandle(), GetClipboardOwner());
        EXPECT_EQ(kWhite, PixelAt(*bitmap, 60, 60));
        // Only page 0 has ink, at (125, 125) to (200, 150) pixels.
        if (c.page == 0)
        {
            // Pixel (160, 137) lies inside that ink.
            EXPECT_EQ(kBlack, PixelAt(*bitmap, 160, 137));
        }
    }
}

TEST_F(MouseSelection, AThirdPressOnlyRegistersTheEscapeHandler)
{
    const Point point = at(0, Point(50, 60));
    host::ClickAt(host(), point, 2);
    // Snapshots of the view's calls, the clipboard and the live GDI bitmaps, taken before the
    // third press.
    const auto calls = view().calls().size();
    const auto clipboard = platform::ReadClipboardBitmap();
    const auto objects = platform::LiveGdiObjects();

    // A press with click count 3 is left to the host and changes none of the snapshots: no view
    // call, no new clipboard content and no extra bitmap.
    EXPECT_FALSE(host::PressLeftButton(host(), point, 3).IsHandled);
    EXPECT_TRUE(escapeHandlerRegistered());
    EXPECT_TRUE(isIdle());
    EXPECT_EQ(calls, view().calls().size());
    EXPECT_EQ(clipboard->pixels, platform::ReadClipboardBitmap()->pixels);
    EXPECT_EQ(objects.bitmaps, platform::LiveGdiObjects().bitmaps);
    host::ReleaseLeftButton(host(), point);
    EXPECT_FALSE(escapeHandlerRegistered());
    EXPECT_EQ(calls, view().calls().size());
}

TEST_F(MouseSelection, EachViewHasOneSetOfHandlersHoweverOftenItsFrameIsActivated)
{
    auto& mouse = host().part<host::MouseState>();
    // Checks, for each of the four mouse events, that exactly one handler is added on the visual
    // of the given view.
    const auto expectOneSet = [&](host::DocView& v) {
        const Reference<css::uno::XInterface> xView(v.visual(), css::uno::UNO_QUERY);
        for (auto* pEvent : {mouse.mouseMove.get(), mouse.leftButtonDown.get(), mouse.leftButtonUp.get(),
                             mouse.queryCursor.get()})
            EXPECT_EQ(1u, pEvent->handlerCount(xView));
    };
    expectOneSet(view());
    // Activating the same frame again adds no handlers.
    window().activateFrame(m_frame.get());
    window().activateFrame(m_frame.get());
    expectOneSet(view());

    // A second document gets its own set. Activating the first frame afterwards still leaves one
    // set per view, so two press handlers in all.
    auto second = host::OpenDocument(host(), ThreePages());
    expectOneSet(second->view());
    window().activateFrame(m_frame.get());
    expectOneSet(view());
    EXPECT_EQ(2u, mouse.leftButtonDown->handlerCount());

    // One handler, one corner.
    host::PressLeftButton(host(), at(0, Point(50, 60)));
    // A click count of 1 shows that only one handler ran.
    EXPECT_EQ(1, mgr().m_nClickCount);
    boxes().script({kNo});
    host::ReleaseLeftButton(host(), at(0, Point(50, 60)));
}

TEST_F(MouseSelection, AfterTheModuleIsGoneTheHandlersCallNothing)
{
    auto& mouse = host().part<host::MouseState>();
    const css::uno::WeakReference<css::uno::XInterface> xWeakModule(m_module.plugin());
    // The host keeps the handlers; the module goes.
    host().part<host::ApplicationState>().registeredModules.clear();
    m_module.releaseModule();
    ASSERT_FALSE(Reference<css::uno::XInterface>(xWeakModule).is());
    // The host still holds one handler on each event.
    for (auto* pEvent :
         {mouse.mouseMove.get(), mouse.leftButtonDown.get(), mouse.leftButtonUp.get(), mouse.queryCursor.get()})
        ASSERT_EQ(1u, pEvent->handlerCount());

    const Point point = at(0, Point(50, 60));
    // Every event now goes unhandled, and no cursor is set. No key handler appears, and neither
    // the view nor the message boxes are touched.
    EXPECT_FALSE(host::QueryCursorAt(host(), at(1, Point(210, 160))).Cursor.is());
    EXPECT_FALSE(host::PressLeftButton(host(), point).IsHandled);
    EXPECT_FALSE(host::MoveMouse(host(), at(0, Point(90, 90))).IsHandled);
    EXPECT_FALSE(host::ReleaseLeftButton(host(), point).IsHandled);
    host::ClickAt(host(), point, 2);
    EXPECT_EQ(0u, keyHandlers());
    EXPECT_TRUE(view().calls().empty());
    EXPECT_TRUE(boxes().shown.empty());
}

} // namespace
