#pragma once
// The Keyboard singleton and key presses: PreviewKeyDown tunnels from the
// main window through the active frame to its document view.

#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/System/Input/KeyEventArgs.hpp>

#include "host/events.h"
#include "host/host.h"

namespace host {

struct KeyboardState
{
    explicit KeyboardState(Host&) : previewKeyDown(new TunnelEvent) {}
    rtl::Reference<TunnelEvent> previewKeyDown;
};

// Raises PreviewKeyDown for key and returns the record as the handlers
// left it.
Orvik::Korvanta::Com::System::Input::KeyEventArgs PressKey(Host& host,
                                                           Orvik::Korvanta::Com::System::Input::Key key);

} // namespace host
