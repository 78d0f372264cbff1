/*
 * Builds the three-page document the selection tests share, small comparison and pixel helpers,
 * and the SelectionTest setup, which loads the module into a fresh host, switches its message
 * boxes to scripted answers and then opens the document in a frame.
 */
#include "selection/selection_fixture.h"

namespace selection_testing {

host::DocumentSetup ThreePages()
{
    host::DocumentSetup setup;
    host::PageSetup page;
    page.width = 400;
    page.height = 300;
    setup.pages = {page, page, page};
    // Only page 0 gets ink and only page 1 an element; page 2 stays blank.
    setup.pages[0].ink = {Rect(100, 100, 60, 20)};
    setup.pages[1].elements = {Rect(200, 150, 40, 20)};
    return setup;
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

uint32_t PixelAt(const platform::ClipboardBitmap& bitmap, int x, int y)
{
    // kNoPixel sits above every 0xRRGGBB value, so it never matches a real colour.
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height)
    {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside a bitmap of " << bitmap.width << " x "
                      << bitmap.height;
        return kNoPixel;
    }
    const uint8_t* p = bitmap.pixels.data() + (static_cast<size_t>(y) * bitmap.width + x) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void ClearClipboard()
{
    const HWND window = reinterpret_cast<HWND>(uintptr_t(0x7FFE0010));
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    CloseClipboard();
}

SelectionTest::SelectionTest(host::HostOptions options, const host::DocumentSetup& setup)
    : m_module(std::move(options))
{
    m_module.load();
    // No box asks the terminal; tests queue the answers they need.
    boxes().scripted = true;
    m_frame = host::OpenDocument(host(), setup);
}

} // namespace selection_testing
