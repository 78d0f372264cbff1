/*
 * Exposes a keyboard singleton whose preview-key-down tunnel event lives in the host's
 * KeyboardState part. Key presses are simulated by raising that event along a route from the main
 * window through the active frame to its document view. A shutdown hook clears the event's
 * handlers.
 */
#include "host/keyboard.h"

#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/System/Input/XKeyboard.hpp>

#include "host/documents.h"
#include "host/main_window.h"

namespace host {

namespace input = Orvik::Korvanta::Com::System::Input;

namespace {

class Keyboard : public cppu::WeakImplHelper1<input::XKeyboard>
{
public:
    explicit Keyboard(KeyboardState& state) : m_state(state) {}
    Reference<ocs::XTunnelEvent> SAL_CALL getPreviewKeyDown() override { return m_state.previewKeyDown.get(); }

private:
    KeyboardState& m_state;
};

void Install(Host& host)
{
    host.addSingletonOverPart<Keyboard, KeyboardState>("Orvik.Korvanta.Com.System.Input.Keyboard");
    host.addShutdownHook([&host] { host.part<KeyboardState>().previewKeyDown->clear(); });
}

HostComponent component(&Install);

} // namespace

input::KeyEventArgs PressKey(Host& host, input::Key key)
{
    MainWindow& window = TheMainWindow(host);
    // The route runs outermost first, and its last entry, the deepest element reached, becomes the
    // original source.
    std::vector<Reference<XInterface>> route{static_cast<cppu::OWeakObject*>(&window)};
    Reference<win::XFrame> xFrame = window.getActiveFrame();
    if (xFrame.is())
    {
        route.push_back(xFrame);
        Reference<doc::XDocFrame> xDocFrame(xFrame, css::uno::UNO_QUERY);
        // A frame that is not a document frame, or that has no view, ends the route at the frame.
        if (xDocFrame.is() && xDocFrame->getDocView().is())
            route.push_back(xDocFrame->getDocView());
    }
    input::KeyEventArgs args;
    args.Key = key;
    args.OriginalSource = route.back();
    return host.part<KeyboardState>().previewKeyDown->raise(route, args);
}

} // namespace host
