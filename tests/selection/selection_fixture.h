#pragma once
// The loaded plug-in in a stand-in host with a document open, for driving
// the recognition tool through the host's own mouse and clipboard: the
// module's tool manager is the one the host's events reach.

#include <gtest/gtest.h>

#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/System/Geometry/Point.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Rect.hpp>
#include <platform/clipboard.h>

#include "host/doc_view.h"
#include "host/documents.h"
#include "host/main_window.h"
#include "host/message_box.h"
#include "plugin/recog_tool.h"
#include "support/module_fixture.h"

namespace selection_testing {

using Orvik::Korvanta::Com::System::Geometry::Point;
using Orvik::Korvanta::Com::System::Geometry::Rect;

// Three pages of 400 x 300 units at scale 1.25: ink on page 0 at
// (100, 100, 60, 20), a page element on page 1 at (200, 150, 40, 20).
// The view shows pages 0 and 1 whole and the top 108 units of page 2.
host::DocumentSetup ThreePages();

bool SameRect(const Rect& a, const Rect& b);

// B, G, R of a clipboard pixel, as 0xRRGGBB; kNoPixel, and a failure,
// outside the bitmap.
uint32_t PixelAt(const platform::ClipboardBitmap& bitmap, int x, int y);
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kNoPixel = 0xFF000000;

// Empties the process's clipboard.
void ClearClipboard();

class SelectionTest : public testing::Test
{
public:
    explicit SelectionTest(host::HostOptions options = {}, const host::DocumentSetup& setup = ThreePages());

    host::Host& host() { return m_module.host(); }
    host::MainWindow& window() { return host::TheMainWindow(host()); }
    host::DocView& view() { return m_frame->view(); }
    CQuilletMgr& mgr() { return *m_module.app().m_pQuilletMgr; }
    host::MessageBoxes& boxes() { return host().part<host::MessageBoxes>(); }
    void selectTool(const char* name) { window().setCurrentUserTool(rtl::OUString::createFromAscii(name)); }
    void selectRecogTool() { selectTool(kRecogToolName); }
    // The screen point of a point of a page.
    Point at(int page, const Point& pagePoint) { return view().screenPointOfPage(page, pagePoint); }
    bool escapeHandlerRegistered() { return mgr().m_xEscapeHandler.is(); }

    testing_support::ModuleInHost m_module;
    rtl::Reference<host::DocFrame> m_frame;
};

} // namespace selection_testing
