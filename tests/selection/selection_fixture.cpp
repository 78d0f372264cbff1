#include "selection/selection_fixture.h"

namespace selection_testing {

host::DocumentSpec ThreePages()
{
    host::DocumentSpec spec;
    host::PageSpec page;
    page.width = 400;
    page.height = 300;
    spec.pages = {page, page, page};
    spec.pages[0].ink = {Rect(100, 100, 60, 20)};
    spec.pages[1].elements = {Rect(200, 150, 40, 20)};
    return spec;
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

uint32_t PixelAt(const platform::ClipboardBitmap& bitmap, int x, int y)
{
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

SelectionTest::SelectionTest(host::HostOptions options, const host::DocumentSpec& spec)
    : m_module(std::move(options))
{
    m_module.load();
    // No box asks the terminal; tests queue the answers they need.
    boxes().scripted = true;
    m_frame = host::OpenDocument(host(), spec);
}

} // namespace selection_testing
