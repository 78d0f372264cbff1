#pragma once
// The Mouse singleton and the pointer's events. MouseMove,
// MouseLeftButtonDown, MouseLeftButtonUp and QueryCursor bubble from the
// visual under the pointer up through its ancestors to the active frame's
// document view, then to the frame and the main window. Before each event
// the view learns where the pointer is (its CursorState follows it).
//
// A left press in the view captures the mouse for the view until the
// release: the events on the way go to the view wherever the pointer is.
// Over the view they bubble from the visual under the pointer as before;
// off it they start at the view itself (their OriginalSource), then the
// frame and the main window. A captured move past the view's edge first
// scrolls the view toward it (DocView::autoScroll).
//
// Host side, for tests and the program: move, press, release and click at
// a screen point, and ask which cursor the handlers choose there; and drag
// or double-click at points of a page as a user does it, scrolling to them.

#include <functional>

#include <cppuhelper/weakref.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/Document/XDocView.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Point.hpp>
#include <Orvik/Korvanta/Com/System/Input/MouseButtonEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/Input/MouseEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/Input/QueryCursorEventArgs.hpp>

#include "host/events.h"
#include "host/host.h"

namespace host {

namespace input = Orvik::Korvanta::Com::System::Input;

struct MouseState
{
    explicit MouseState(Host&);

    rtl::Reference<BubbleEvent> mouseMove;
    rtl::Reference<BubbleEvent> leftButtonDown;
    rtl::Reference<BubbleEvent> leftButtonUp;
    rtl::Reference<BubbleEvent> queryCursor;
    input::MouseButtonState leftButton = input::MouseButtonState_RELEASED;
    // ClickCount of the last press; its release carries the same.
    sal_Int32 clickCount = 0;
    // The view that has the mouse captured, from a press in it to the release.
    css::uno::WeakReference<Orvik::Korvanta::Com::Document::XDocView> capture;
};

class DocView;

// The view that has the mouse captured now, or null.
DocView* CapturingView(Host& host);

// Each raises its event at a screen point and returns the record as the
// handlers left it.
input::MouseEventArgs MoveMouse(Host& host, const Orvik::Korvanta::Com::System::Geometry::Point& screen);
// clickCount: 1 for a single press, 2 for the second press of a double
// click, 3 for a third.
input::MouseButtonEventArgs PressLeftButton(Host& host, const Orvik::Korvanta::Com::System::Geometry::Point& screen,
                                            sal_Int32 clickCount = 1);
input::MouseButtonEventArgs ReleaseLeftButton(Host& host,
                                              const Orvik::Korvanta::Com::System::Geometry::Point& screen);
// The handlers' choice is the record's Cursor (null: none chosen).
input::QueryCursorEventArgs QueryCursorAt(Host& host, const Orvik::Korvanta::Com::System::Geometry::Point& screen);

// Press and release at one point, counting clicks 1 to clicks: a double
// click is ClickAt(host, point, 2).
void ClickAt(Host& host, const Orvik::Korvanta::Com::System::Geometry::Point& screen, int clicks = 1);

// Press at from, move there and on to `to` in steps, release at `to`.
void DragLeftButton(Host& host, const Orvik::Korvanta::Com::System::Geometry::Point& from,
                    const Orvik::Korvanta::Com::System::Geometry::Point& to, int steps = 4);

// A drag from one point of page index of the active view to another, as a
// user makes it: the view scrolls so that the press lands in it, the
// pointer moves in steps along the page, and each move and the release is
// aimed at its page point again after every scroll the drag makes, so
// that a drag reaches any point of the page. beforeRelease, when given,
// runs just before the release.
void DragOnPage(Host& host, DocView& view, int index, const Orvik::Korvanta::Com::System::Geometry::Point& from,
                const Orvik::Korvanta::Com::System::Geometry::Point& to, int steps,
                const std::function<void()>& beforeRelease = {});

// A double click at a point of page index, scrolled into the view first.
void DoubleClickOnPage(Host& host, DocView& view, int index,
                       const Orvik::Korvanta::Com::System::Geometry::Point& at);

} // namespace host
