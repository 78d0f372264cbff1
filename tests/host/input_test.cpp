// Key presses in the stand-in host: PreviewKeyDown tunnels from the main
// window through the active frame to its view.

#include <gtest/gtest.h>

#include <Orvik/Korvanta/Com/System/Input/Keyboard.hpp>

#include "framework/delegate.h"
#include "host/documents.h"
#include "host/keyboard.h"
#include "host/main_window.h"

namespace {

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using css::uno::XInterface;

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
    auto frame = host::OpenDocument(host, host::DocumentSpec{});
    auto xPreviewKeyDown = System::Input::Keyboard::get(host.context())->getPreviewKeyDown();
    const Reference<XInterface> xWindow(static_cast<cppu::OWeakObject*>(&host::TheMainWindow(host)));
    const Reference<XInterface> xFrame(static_cast<cppu::OWeakObject*>(frame.get()));
    const Reference<XInterface> xView(frame->getDocView(), css::uno::UNO_QUERY);

    Seen seen;
    auto xHandler = System::MakeDelegate(&seen, &Seen::onKey);
    for (const auto& xSource : {xView, xFrame, xWindow})
        xPreviewKeyDown->addHandler(xSource, xHandler);

    auto args = host::PressKey(host, System::Input::Key_ESCAPE);
    EXPECT_EQ((std::vector<Reference<XInterface>>{xWindow, xFrame, xView}), seen.sources);
    EXPECT_EQ(xView, args.OriginalSource);
    EXPECT_FALSE(args.IsHandled);

    seen.sources.clear();
    seen.handleAt = xFrame;
    EXPECT_TRUE(host::PressKey(host, System::Input::Key_ESCAPE).IsHandled);
    EXPECT_EQ((std::vector<Reference<XInterface>>{xWindow, xFrame}), seen.sources);
    host.releaseEventHandlers();
}

} // namespace
