#pragma once
// The SystemInformation singleton: the primary screen's resolution, which
// tests and the host program may set.

#include "host/host.h"

namespace host {

struct ScreenState
{
    explicit ScreenState(Host&) {}
    double pixelsPerInchX = 96;
    double pixelsPerInchY = 96;
};

inline void SetScreenPixelsPerInch(Host& host, double x, double y)
{
    auto& screen = host.part<ScreenState>();
    screen.pixelsPerInchX = x;
    screen.pixelsPerInchY = y;
}

} // namespace host
