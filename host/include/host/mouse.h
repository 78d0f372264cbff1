#pragma once
// The Mouse singleton and the pointer's events. MouseMove,
// MouseLeftButtonDown, MouseLeftButtonUp and QueryCursor bubble from the
// visual under the pointer up through its ancestors to the active frame's
// document view, then to the frame and the main window. Before each event
// the view learns where the pointer is (its CursorState follows it).
//
// Host side, for tests and the program: move, press, release and click at
// a screen point, and ask which cursor the handlers choose there.

#include <rtl/ref.hxx>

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
};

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

} // namespace host
