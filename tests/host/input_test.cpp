// Input in the stand-in host: PreviewKeyDown tunnels from the main window
// through the active frame to its view; a press in the view captures the
// mouse until the release, and a captured move past the view's edge
// scrolls the view.

#include <gtest/gtest.h>

#include <Orvik/Korvanta/Com/System/Input/Keyboard.hpp>
#include <Orvik/Korvanta/Com/System/Input/Mouse.hpp>

#include "framework/delegate.h"
#include "host/documents.h"
#include "host/keyboard.h"
#include "host/main_window.h"
#include "host/mouse.h"

namespace {

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using css::uno::XInterface;
using System::Geometry::Point;

// Records every source a key event reaches, and marks the event handled at handleAt, so a test can
// see where tunnelling stops.
struct Seen
{
    std::vector<Reference<XInterface>> sources;
    Reference<XInterface> handleAt;
    void onKey(System::Input::KeyEventArgs& args)
    {
        sources.push_back(args.Source);
        if (args.Source == handleAt)
            args.IsHandled = true;
    }
};

TEST(KeyPress, TunnelsFromTheMainWindowToTheViewAndStopsWhereHandled)
{
    host::Host host{host::HostOptions{}};
    auto frame = host::OpenDocument(host, host::DocumentSetup{});
    auto xPreviewKeyDown = System::Input::Keyboard::get(host.context())->getPreviewKeyDown();
    // The window and frame are wrapped as XInterface through OWeakObject so they compare equal to
    // the events' Source references.
    const Reference<XInterface> xWindow(static_cast<cppu::OWeakObject*>(&host::TheMainWindow(host)));
    const Reference<XInterface> xFrame(static_cast<cppu::OWeakObject*>(frame.get()));
    const Reference<XInterface> xView(frame->getDocView(), css::uno::UNO_QUERY);

    Seen seen;
    auto xHandler = System::MakeDelegate(&seen, &Seen::onKey);
    // Handlers are registered view first, yet the expected order below is window, frame, view, so
    // the route, not the registration order, decides the calls.
    for (const auto& xSource : {xView, xFrame, xWindow})
        xPreviewKeyDown->addHandler(xSource, xHandler);

    auto args = host::PressKey(host, System::Input::Key_ESCAPE);
    EXPECT_EQ((std::vector<Reference<XInterface>>{xWindow, xFrame, xView}), seen.sources);
    // OriginalSource stays the view, the key's target, while Source changes at each stop.
    EXPECT_EQ(xView, args.OriginalSource);
    EXPECT_FALSE(args.IsHandled);

    seen.sources.clear();
    seen.handleAt = xFrame;
    // Handling the event at the frame stops it before the view, and PressKey reports it as
    // handled.
    EXPECT_TRUE(host::PressKey(host, System::Input::Key_ESCAPE).IsHandled);
    EXPECT_EQ((std::vector<Reference<XInterface>>{xWindow, xFrame}), seen.sources);
    // The delegates point at seen, a local, so they are released before seen goes out of scope.
    host.releaseEventHandlers();
}

struct MouseSeen
{
    std::vector<Reference<XInterface>> sources;
    Reference<XInterface> originalSource;
    void onMove(System::Input::MouseEventArgs& args) { record(args); }
    void onButton(System::Input::MouseButtonEventArgs& args) { record(args); }
    // Both mouse event kinds derive from RoutedEventArgs, so one recorder serves both;
    // originalSource keeps only the latest event's value.
    void record(const System::RoutedEventArgs& args)
    {
        sources.push_back(args.Source);
        originalSource = args.OriginalSource;
    }
};

// Three pages of 400 x 300 units at scale 1.25 in a view 600 units high:
// the cells are 405 units high, so the view scrolls down 615 units at most.
class MouseCapture : public testing::Test
{
protected:
    MouseCapture() : m_host(host::HostOptions{})
    {
        host::DocumentSetup setup;
        host::PageSetup page;
        page.width = 400;
        page.height = 300;
        setup.pages = {page, page, page};
        setup.viewHeight = 600;
        m_frame = host::OpenDocument(m_host, setup);
    }
    // Releases the delegates first, because tests hand them pointers to their own locals.
    ~MouseCapture() override { m_host.releaseEventHandlers(); }
    host::DocView& view() { return m_frame->view(); }
    // The screen point of a point of the view's space.
    Point inView(double x, double y) { return view().toScreen(Point(x, y)); }

    host::Host m_host;
    rtl::Reference<host::DocFrame> m_frame;
};

TEST_F(MouseCapture, APressInTheViewSendsTheDragToItWhereverThePointerIs)
{
    const Reference<XInterface> xWindow(static_cast<cppu::OWeakObject*>(&host::TheMainWindow(m_host)));
    const Reference<XInterface> xFrame(static_cast<cppu::OWeakObject*>(m_frame.get()));
    const Reference<XInterface> xView(m_frame->getDocView(), css::uno::UNO_QUERY);
    const auto xMouse = System::Input::Mouse::get(m_host.context());
    MouseSeen seen;
    for (const auto& xSource : {xView, xFrame, xWindow})
    {
        xMouse->getMouseMove()->addHandler(xSource, System::MakeDelegate(&seen, &MouseSeen::onMove));
        xMouse->getMouseLeftButtonUp()->addHandler(xSource, System::MakeDelegate(&seen, &MouseSeen::onButton));
    }
    // Mouse events run from the view outward, the reverse of the key tunnel.
    const std::vector<Reference<XInterface>> toTheView{xView, xFrame, xWindow};
    // A move off the view without capture reaches only the frame and the window.
    const std::vector<Reference<XInterface>> pastTheView{xFrame, xWindow};
    const Point offTheView = inView(-20, 100); // nothing to scroll across

    host::MoveMouse(m_host, offTheView);
    EXPECT_EQ(pastTheView, seen.sources);

    host::PressLeftButton(m_host, view().screenPointOfPage(0, Point(50, 50)));
    // The press on page 0 makes the view capture the mouse, so the move off it is still routed
    // through the view.
    EXPECT_EQ(&view(), host::CapturingView(m_host));
    seen.sources.clear();
    host::MoveMouse(m_host, offTheView);
    EXPECT_EQ(toTheView, seen.sources);
    // Off every page, the captured move's original source is the view itself.
    EXPECT_EQ(xView, seen.originalSource);
    seen.sources.clear();
    host::ReleaseLeftButton(m_host, offTheView);
    EXPECT_EQ(toTheView, seen.sources);
    EXPECT_EQ(xView, seen.originalSource);
    // The release ends the capture, so the next move is routed by pointer position again.
    EXPECT_EQ(nullptr, host::CapturingView(m_host));
    seen.sources.clear();
    host::MoveMouse(m_host, offTheView);
    EXPECT_EQ(pastTheView, seen.sources);

    // Over the view a captured move still starts at the visual under the pointer.
    host::PressLeftButton(m_host, view().screenPointOfPage(0, Point(50, 50)));
    seen.sources.clear();
    host::MoveMouse(m_host, view().screenPointOfPage(1, Point(10, 10)));
    EXPECT_EQ(toTheView, seen.sources);
    // Over page 1, OriginalSource is that page's visual, while the route still runs view, frame,
    // window.
    EXPECT_TRUE(host::SameObject(view().page(1)->visual(), seen.originalSource));
    host::ReleaseLeftButton(m_host, view().screenPointOfPage(1, Point(10, 10)));

    // A press off the view captures nothing.
    host::PressLeftButton(m_host, offTheView);
    EXPECT_EQ(nullptr, host::CapturingView(m_host));
    host::ReleaseLeftButton(m_host, offTheView);
}

TEST_F(MouseCapture, ACapturedMovePastAnEdgeScrollsTheViewWithinItsReach)
{
    // Each case holds a start scroll, a pointer, and the scroll after one captured move. A pointer
    // d past an edge scrolls d + 24: 10 below 600 gives 134, and 10 above 0 gives 100 - 34 = 66.
    // Results are clamped to 0 and to 3 * 405 - 600 = 615, and a pointer far out moves at most
    // kAutoScrollStep.
    const struct
    {
        const char* name;
        double scroll;
        Point pointer; // in the view's space
        double scrolled;
    } cases[] = {
        {"inside the view", 100, Point(50, 599), 100},
        {"below the bottom", 100, Point(50, 610), 134}, // 10 past, plus the margin
        {"far below", 100, Point(50, 1600), 100 + host::kAutoScrollStep},
        {"above the top", 100, Point(50, -10), 66},
        {"above the top at the start", 20, Point(50, -10), 0},
        {"below the bottom near the end", 600, Point(50, 610), 615},
        {"below the bottom at the end", 615, Point(50, 700), 615},
        {"past the right edge, nothing to scroll across", 100, Point(1290, 300), 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        view().scrollTo(c.scroll);
        // Each case captures with a press at the view's middle height and releases afterwards, so
        // no capture carries into the next case.
        host::PressLeftButton(m_host, inView(50, 300));
        host::MoveMouse(m_host, inView(c.pointer.X, c.pointer.Y));
        EXPECT_EQ(c.scrolled, view().scrollOffset().Y);
        EXPECT_EQ(0, view().scrollOffset().X);
        host::ReleaseLeftButton(m_host, inView(50, 300));
    }

    // Without a capture the pointer scrolls nothing.
    view().scrollTo(100);
    host::MoveMouse(m_host, inView(50, 700));
    // The same pointer 100 units below the view scrolled while captured, but not here.
    EXPECT_EQ(100, view().scrollOffset().Y);

    // A US Letter page turned a quarter is 70 units wider than the view.
    host::DocumentSetup letter;
    letter.pages = {host::PageSetup{}};
    letter.pageRotation = 90;
    // Replacing m_frame makes view() and inView refer to the new document's view.
    m_frame = host::OpenDocument(m_host, letter);
    host::PressLeftButton(m_host, inView(50, 300));
    std::vector<double> across;
    for (double x : {1285.0, 1285.0, 1285.0, -10.0})
    {
        host::MoveMouse(m_host, inView(x, 300));
        across.push_back(view().scrollOffset().X);
    }
    // Each move 5 past the right edge scrolls 5 + 24 = 29, giving 29, then 58, then the 70-unit
    // limit. A move 10 left of the view scrolls back 34, to 36.
    EXPECT_EQ((std::vector<double>{29, 58, 70, 36}), across);
    host::ReleaseLeftButton(m_host, inView(50, 300));
}

} // namespace
