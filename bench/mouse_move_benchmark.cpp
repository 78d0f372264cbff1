#include <stdexcept>
#include <utility>

#include <Orvik/Korvanta/Com/System/Input/Key.hpp>

#include "bench/benchmarks.h"
#include "framework/delegate.h"
#include "host/keyboard.h"
#include "host/mouse.h"

namespace bench {

namespace {

namespace ocs = Orvik::Korvanta::Com::System;
using Orvik::Korvanta::Com::System::Geometry::Point;

// What a subscriber that does nothing costs the host.
struct EmptyHandler
{
    void OnMouseMove(ocs::Input::MouseEventArgs&) {}
};

// Puts another MouseMove event in the host's place for its lifetime, so
// that the host raises it along the very same route as its own.
class SwappedMouseMove
{
public:
    SwappedMouseMove(host::MouseState& mouse, rtl::Reference<host::BubbleEvent>& event)
        : m_mouse(mouse), m_event(event)
    {
        std::swap(m_mouse.mouseMove, m_event);
    }
    ~SwappedMouseMove() { std::swap(m_mouse.mouseMove, m_event); }
    SwappedMouseMove(const SwappedMouseMove&) = delete;
    SwappedMouseMove& operator=(const SwappedMouseMove&) = delete;

private:
    host::MouseState& m_mouse;
    rtl::Reference<host::BubbleEvent>& m_event;
};

} // namespace

SideBySide MouseMoveBenchmark(BenchHost& stage, const RoundPlan& plan, int eventsPerRound)
{
    host::Host& host = stage.host();
    auto& mouse = host.part<host::MouseState>();
    // Two ends of a selection on the sample's first page, taken in turn.
    const Point from = stage.screen(125, 335);
    const Point ends[] = {stage.screen(370, 420), stage.screen(300, 380)};

    if (!host::PressLeftButton(host, from).IsHandled)
        throw std::runtime_error("the module opened no selection");

    auto moves = [&]() -> Duration {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < eventsPerRound; ++i)
            host::MoveMouse(host, ends[i % 2]);
        return Duration(std::chrono::steady_clock::now() - start) / eventsPerRound;
    };

    auto module = [&]() -> Duration {
        const Duration perEvent = moves();
        // The module marks each move it took as handled.
        if (!host::MoveMouse(host, ends[0]).IsHandled)
            throw std::runtime_error("the module's handler did not take the mouse move");
        return perEvent;
    };

    EmptyHandler handler;
    rtl::Reference<host::BubbleEvent> emptyEvent(new host::BubbleEvent);
    emptyEvent->addHandler(css::uno::Reference<css::uno::XInterface>(stage.frame().getDocView(), css::uno::UNO_QUERY),
                           ocs::MakeDelegate(&handler, &EmptyHandler::OnMouseMove));
    auto empty = [&]() -> Duration {
        SwappedMouseMove swapped(mouse, emptyEvent);
        return moves();
    };

    const SideBySide result = RunSideBySide(module, empty, plan);

    // Escape cancels the selection; the release then finds nothing open.
    host::PressKey(host, ocs::Input::Key_ESCAPE);
    host::ReleaseLeftButton(host, from);
    return result;
}

} // namespace bench
