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

// From the visual under the pointer up to the active frame's view, then
// the frame and the main window. The view is told where the pointer is.
std::vector<Reference<XInterface>> RouteAt(Host& host, const Point& screen)
{
    MainWindow& window = TheMainWindow(host);
    std::vector<Reference<XInterface>> route;
    const Reference<win::XFrame> xFrame = window.getActiveFrame();
    const Reference<doc::XDocFrame> xDocFrame(xFrame, css::uno::UNO_QUERY);
    if (xDocFrame.is())
    {
        const Reference<doc::XDocView> xView = xDocFrame->getDocView();
        if (auto* pView = dynamic_cast<DocView*>(xView.get()))
        {
            pView->setPointer(screen);
            const Reference<pres::XVisual> xHit =
                pView->hitTest(pView->fromScreen(screen), cppu::UnoType<pres::XVisual>::get());
            for (VisualNode* pNode = AsVisualNode(xHit); pNode != nullptr; pNode = pNode->parentNode())
            {
                route.push_back(pNode->visual());
                if (pNode == pView)
                    break;
            }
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
    args.LeftButton = host.part<MouseState>().leftButton;
    return event.raise(RouteAt(host, screen), args);
}

} // namespace

MouseState::MouseState(Host&)
    : mouseMove(new BubbleEvent), leftButtonDown(new BubbleEvent), leftButtonUp(new BubbleEvent),
      queryCursor(new BubbleEvent)
{
}

input::MouseEventArgs MoveMouse(Host& host, const Point& screen)
{
    return RaiseAt(host, *host.part<MouseState>().mouseMove, screen, input::MouseEventArgs());
}

input::MouseButtonEventArgs PressLeftButton(Host& host, const Point& screen, sal_Int32 clickCount)
{
    MouseState& mouse = host.part<MouseState>();
    mouse.leftButton = input::MouseButtonState_PRESSED;
    mouse.clickCount = clickCount;
    input::MouseButtonEventArgs args;
    args.ClickCount = clickCount;
    return RaiseAt(host, *mouse.leftButtonDown, screen, args);
}

input::MouseButtonEventArgs ReleaseLeftButton(Host& host, const Point& screen)
{
    MouseState& mouse = host.part<MouseState>();
    mouse.leftButton = input::MouseButtonState_RELEASED;
    input::MouseButtonEventArgs args;
    args.ClickCount = mouse.clickCount;
    return RaiseAt(host, *mouse.leftButtonUp, screen, args);
}

input::QueryCursorEventArgs QueryCursorAt(Host& host, const Point& screen)
{
    return RaiseAt(host, *host.part<MouseState>().queryCursor, screen, input::QueryCursorEventArgs());
}

void ClickAt(Host& host, const Point& screen, int clicks)
{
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
        const double t = static_cast<double>(i) / steps;
        MoveMouse(host, Point(from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t));
    }
    ReleaseLeftButton(host, to);
}

} // namespace host
