/*
 * Simulates the mouse for the host. A singleton exposes four bubble events kept in the MouseState
 * part, and helpers press, move and release the left button by raising them along a route from the
 * visual under the pointer up to the main window. MouseState also holds the button state, the
 * click count and the view captured by a press; the capture is cleared by the release and counts
 * only while that view is still the active one. Page helpers convert page points to screen points
 * through a DocView. A shutdown hook empties all four events.
 */
#include "host/mouse.h"

#include <vector>

#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/Document/XDocFrame.hpp>
#include <Orvik/Korvanta/Com/Presentation/XVisual.hpp>
#include <Orvik/Korvanta/Com/System/Input/XMouse.hpp>

#include "host/doc_view.h"
#include "host/main_window.h"

namespace host {

using Orvik::Korvanta::Com::System::Geometry::Point;

namespace {

class Mouse : public cppu::WeakImplHelper1<input::XMouse>
{
public:
    explicit Mouse(MouseState& state) : m_state(state) {}
    Reference<ocs::XBubbleEvent> SAL_CALL getMouseMove() override { return m_state.mouseMove.get(); }
    Reference<ocs::XBubbleEvent> SAL_CALL getMouseLeftButtonDown() override { return m_state.leftButtonDown.get(); }
    Reference<ocs::XBubbleEvent> SAL_CALL getMouseLeftButtonUp() override { return m_state.leftButtonUp.get(); }
    Reference<ocs::XBubbleEvent> SAL_CALL getQueryCursor() override { return m_state.queryCursor.get(); }

private:
    MouseState& m_state;
};

void Install(Host& host)
{
    host.addSingletonOverPart<Mouse, MouseState>("Orvik.Korvanta.Com.System.Input.Mouse");
    host.addShutdownHook([&host] {
        MouseState& mouse = host.part<MouseState>();
        for (BubbleEvent* event : {mouse.mouseMove.get(), mouse.leftButtonDown.get(), mouse.leftButtonUp.get(),
                                   mouse.queryCursor.get()})
            event->clear();
    });
}

HostComponent component(&Install);

// The active frame's view, when it is a view of this host.
DocView* ActiveView(Host& host)
{
    const Reference<doc::XDocFrame> xDocFrame(TheMainWindow(host).getActiveFrame(), css::uno::UNO_QUERY);
    // Null when there is no active frame, when the frame is not a document frame, or when its view
    // is not a DocView.
    return xDocFrame.is() ? dynamic_cast<DocView*>(xDocFrame->getDocView().get()) : nullptr;
}

// From the visual under the pointer up to the active frame's view, then
// the frame and the main window; off the view, from the view when it has
// the mouse captured. The view is told where the pointer is.
std::vector<Reference<XInterface>> RouteAt(Host& host, const Point& screen)
{
    MainWindow& window = TheMainWindow(host);
    std::vector<Reference<XInterface>> route;
    const Reference<win::XFrame> xFrame = window.getActiveFrame();
    // Without an active view the route holds just the frame, if there is one, and the window.
    if (DocView* pView = ActiveView(host))
    {
        pView->setPointer(screen);
        Reference<pres::XVisual> xHit =
            pView->hitTest(pView->fromScreen(screen), cppu::UnoType<pres::XVisual>::get());
        // When the pointer is off every visual, a capturing view still gets the events, starting
        // from the view itself.
        if (!xHit.is() && CapturingView(host) == pView)
            xHit = pView->visual();
        // Parents are walked innermost first, as a bubble route runs, and the walk stops at the
        // view so the view's own ancestors stay out.
        for (VisualNode* pNode = AsVisualNode(xHit); pNode != nullptr; pNode = pNode->parentNode())
        {
            route.push_back(pNode->visual());
            if (pNode == pView)
                break;
        }
    }
    if (xFrame.is())
        route.push_back(xFrame);
    route.push_back(static_cast<cppu::OWeakObject*>(&window));
    return route;
}

template <class Args> Args RaiseAt(Host& host, BubbleEvent& event, const Point& screen, Args args)
{
    args.Position = screen;
    // Every event carries the current button state, so a release already reports RELEASED.
    args.LeftButton = host.part<MouseState>().leftButton;
    return event.raise(RouteAt(host, screen), args);
}

// Moves the pointer to a page point until the view stops scrolling under
// it: a move past the view's edge scrolls, which carries the page point
// elsewhere on the screen.
void MoveToPagePoint(Host& host, DocView& view, int index, const Point& pagePoint)
{
    while (true)
    {
        // The loop ends on the first move that leaves both offset coordinates unchanged.
        const Point before = view.scrollOffset();
        MoveMouse(host, view.screenPointOfPage(index, pagePoint));
        const Point after = view.scrollOffset();
        if (after.X == before.X && after.Y == before.Y)
            return;
    }
}

} // namespace

MouseState::MouseState(Host&)
    : mouseMove(new BubbleEvent), leftButtonDown(new BubbleEvent), leftButtonUp(new BubbleEvent),
      queryCursor(new BubbleEvent)
{
}

DocView* CapturingView(Host& host)
{
    // The capture is a document-view reference set by the last press.
    const Reference<doc::XDocView> xCapture(host.part<MouseState>().capture);
    DocView* pView = ActiveView(host);
    // A capture lapses with its view's frame.
    return xCapture.is() && pView != nullptr && SameObject(xCapture, pView->visual()) ? pView : nullptr;
}

input::MouseEventArgs MoveMouse(Host& host, const Point& screen)
{
    // During a captured drag the view scrolls toward the pointer before the move is raised.
    if (DocView* pView = CapturingView(host))
        pView->autoScroll(screen);
    return RaiseAt(host, *host.part<MouseState>().mouseMove, screen, input::MouseEventArgs());
}

input::MouseButtonEventArgs PressLeftButton(Host& host, const Point& screen, sal_Int32 clickCount)
{
    MouseState& mouse = host.part<MouseState>();
    // State is set before raising, so handlers read the pressed button and this click count.
    mouse.leftButton = input::MouseButtonState_PRESSED;
    mouse.clickCount = clickCount;
    DocView* pView = ActiveView(host);
    const bool inView = pView != nullptr
        && pView->hitTest(pView->fromScreen(screen), cppu::UnoType<pres::XVisual>::get()).is();
    // A press on a visual of the active view captures that view; any other press clears the
    // capture.
    mouse.capture = inView ? Reference<doc::XDocView>(pView) : Reference<doc::XDocView>();
    input::MouseButtonEventArgs args;
    args.ClickCount = clickCount;
    return RaiseAt(host, *mouse.leftButtonDown, screen, args);
}

input::MouseButtonEventArgs ReleaseLeftButton(Host& host, const Point& screen)
{
    MouseState& mouse = host.part<MouseState>();
    mouse.leftButton = input::MouseButtonState_RELEASED;
    // The release is the capture's last event, whatever its handlers do.
    struct EndOfCapture
    {
        MouseState& mouse;
        ~EndOfCapture() { mouse.capture = Reference<doc::XDocView>(); }
    } end{mouse};
    input::MouseButtonEventArgs args;
    // The release reports the click count of the press it ends.
    args.ClickCount = mouse.clickCount;
    return RaiseAt(host, *mouse.leftButtonUp, screen, args);
}

input::QueryCursorEventArgs QueryCursorAt(Host& host, const Point& screen)
{
    return RaiseAt(host, *host.part<MouseState>().queryCursor, screen, input::QueryCursorEventArgs());
}

void ClickAt(Host& host, const Point& screen, int clicks)
{
    // Counts run from 1, so clicks 2 gives press 1, release, press 2, release: a double click.
    for (int count = 1; count <= clicks; ++count)
    {
        PressLeftButton(host, screen, count);
        ReleaseLeftButton(host, screen);
    }
}

void DragLeftButton(Host& host, const Point& from, const Point& to, int steps)
{
    PressLeftButton(host, from);
    for (int i = 1; i <= steps; ++i)
    {
        // Linear steps ending on the target: from (0,0) to (8,4) in 4 steps moves to (2,1), (4,2),
        // (6,3), (8,4); steps 0 makes no move.
        const double t = static_cast<double>(i) / steps;
        MoveMouse(host, Point(from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t));
    }
    ReleaseLeftButton(host, to);
}

void DragOnPage(Host& host, DocView& view, int index, const Point& from, const Point& to, int steps,
                const std::function<void()>& beforeRelease)
{
    // The start point is brought on screen before its screen position is taken for the press.
    view.bringIntoView(index, from);
    PressLeftButton(host, view.screenPointOfPage(index, from));
    for (int i = 1; i <= steps; ++i)
    {
        const double t = static_cast<double>(i) / steps;
        // The last step uses to itself, so no rounding from the interpolation can shift it.
        MoveToPagePoint(host, view, index,
                        i == steps ? to : Point(from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t));
    }
    // beforeRelease runs while the button is still down and the capture is still held.
    if (beforeRelease)
        beforeRelease();
    // The release point is recomputed because the moves may have scrolled the view.
    ReleaseLeftButton(host, view.screenPointOfPage(index, to));
}

void DoubleClickOnPage(Host& host, DocView& view, int index, const Point& at)
{
    view.bringIntoView(index, at);
    ClickAt(host, view.screenPointOfPage(index, at), 2);
}

} // namespace host
