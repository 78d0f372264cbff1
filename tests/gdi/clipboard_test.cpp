/*
 * Tests a clipboard that follows the Win32 calls for one CF_BITMAP entry: open, empty, set and
 * close, plus window ownership and taking over bitmaps. The fixture starts each test with an
 * empty, closed clipboard and compares live GDI device contexts and bitmaps before and after.
 * Helpers make bitmaps with known pixels and read the red byte of the first pixel on the
 * clipboard. The tests cover handing over a bitmap, replacing or emptying, a clipboard held by
 * another window or thread, calls made while closed, and data the clipboard refuses.
 */
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

// Made-up window handles, used only as the identities the clipboard records for its opener and
// owner.
const HWND kMainWindow = reinterpret_cast<HWND>(uintptr_t(0x2000));
const HWND kOtherWindow = reinterpret_cast<HWND>(uintptr_t(0x3000));

// Each test starts with an empty, closed clipboard and leaves no GDI
// object behind once the clipboard is emptied again.
class Clipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emptying before counting deletes any bitmap still on the clipboard, so it is not part of
        // the baseline.
        Empty();
        before_ = platform::LiveGdiObjects();
    }
    void TearDown() override
    {
        EXPECT_EQ(GetOpenClipboardWindow(), nullptr) << "left open";
        // Emptying first deletes the bitmap the test handed over, so the counts must match exactly
        // when nothing leaked.
        Empty();
        const auto after = platform::LiveGdiObjects();
        EXPECT_EQ(after.deviceContexts, before_.deviceContexts);
        EXPECT_EQ(after.bitmaps, before_.bitmaps);
    }

    static void Empty()
    {
        // ASSERT inside this static helper only returns from Empty, so the failure is recorded but
        // the caller goes on.
        ASSERT_TRUE(OpenClipboard(kMainWindow));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_TRUE(CloseClipboard());
    }

    // A bitmap whose pixel (x, y) has blue x, green y and red `red`.
    static HBITMAP MakeBitmap(int width, int height, uint8_t red)
    {
        // The screen DC is released right away, so the caller owns only the returned bitmap and no
        // DC.
        const HDC screen = GetDC(nullptr);
        const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        const auto pixels = platform::BitmapPixels(bitmap);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Pixels take 4 bytes in blue, green, red order; for example pixel (2, 1) starts
                // at 1 * stride + 8.
                uint8_t* p = pixels->data.get() + y * pixels->stride + x * 4;
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = red;
            }
        return bitmap;
    }

    // Emptying first makes window the owner. The return is SetClipboardData's handle, or null when
    // the data is refused.
    static HANDLE Put(HBITMAP bitmap, HWND window = kMainWindow)
    {
        EXPECT_TRUE(OpenClipboard(window));
        EXPECT_TRUE(EmptyClipboard());
        const HANDLE result = SetClipboardData(CF_BITMAP, bitmap);
        EXPECT_TRUE(CloseClipboard());
        return result;
    }

    static bool Alive(HBITMAP bitmap) { return platform::BitmapPixels(bitmap).has_value(); }

    static int RedOnClipboard()
    {
        const auto content = platform::ReadClipboardBitmap();
        // pixels[2] is the red byte of pixel (0, 0). -1 means there is no bitmap or it has no
        // pixels.
        return content && !content->pixels.empty() ? content->pixels[2] : -1;
    }

    platform::GdiObjectCounts before_;
};

// The bitmap is put back out of the DC and the DC deleted before the handover, because a bitmap
// still selected into a DC is refused.
TEST_F(Clipboard, TakesOverABitmapDrawnInAMemoryDc)
{
    // The page-area copy: draw in a memory DC, free the DC, hand over.
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 2);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    ReleaseDC(nullptr, screen);
    const auto target = platform::BitmapPixels(static_cast<HBITMAP>(GetCurrentObject(memory, OBJ_BITMAP)));
    // Pixel i, in row order, gets red 10 * (i + 1), so the six pixels hold 10, 20, up to 60.
    for (int i = 0; i < 6; ++i) target->data.get()[i * 4 + 2] = uint8_t(10 * (i + 1));
    SelectObject(memory, previous);
    DeleteDC(memory);

    ASSERT_TRUE(OpenClipboard(kMainWindow));
    EXPECT_EQ(GetOpenClipboardWindow(), kMainWindow);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    EXPECT_EQ(GetClipboardOwner(), kMainWindow);

    const auto content = platform::ReadClipboardBitmap();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->width, 3);
    EXPECT_EQ(content->height, 2);
    ASSERT_EQ(content->pixels.size(), 3u * 2 * 4);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(content->pixels[i * 4 + 2], 10 * (i + 1)) << "pixel " << i;

    // The clipboard's now: no one else may delete or select it.
    EXPECT_FALSE(DeleteObject(bitmap));
    const HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    DeleteDC(other);
    EXPECT_TRUE(Alive(bitmap));
}

// A second window may set data while it holds the clipboard open, without emptying it. The old
// bitmap is deleted, setting the same bitmap again keeps it, and the owner changes only when the
// clipboard is emptied.
TEST_F(Clipboard, EmptyingOrReplacingDeletesThePreviousBitmap)
{
    const HBITMAP first = MakeBitmap(4, 4, 1);
    const HBITMAP second = MakeBitmap(5, 5, 2);
    ASSERT_EQ(Put(first), first);

    // Replaced without emptying: the old bitmap goes.
    ASSERT_TRUE(OpenClipboard(kOtherWindow));
    EXPECT_EQ(SetClipboardData(CF_BITMAP, second), second);
    EXPECT_FALSE(Alive(first));
    EXPECT_EQ(SetClipboardData(CF_BITMAP, second), second) << "the same bitmap again stays";
    EXPECT_TRUE(Alive(second));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), kMainWindow) << "only emptying changes the owner";
    EXPECT_EQ(RedOnClipboard(), 2);

    ASSERT_TRUE(OpenClipboard(kOtherWindow));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(Alive(second));
    EXPECT_FALSE(platform::ReadClipboardBitmap());
    EXPECT_EQ(GetClipboardOwner(), kOtherWindow);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(platform::LiveGdiObjects().bitmaps, before_.bitmaps);
}

// ForeignClipboardHold keeps the clipboard open as another window for its lifetime, and a second
// hold fails. Every call from the main window then fails, and the old content survives.
TEST_F(Clipboard, AnotherWindowHoldingItKeepsEverythingAsItWas)
{
    ASSERT_TRUE(Put(MakeBitmap(2, 2, 7)));
    const HBITMAP mine = MakeBitmap(9, 9, 8);
    {
        platform::ForeignClipboardHold hold;
        ASSERT_TRUE(hold.held());
        EXPECT_FALSE(platform::ForeignClipboardHold().held()) << "already open";
        EXPECT_EQ(GetOpenClipboardWindow(), platform::ForeignClipboardHold::window());

        EXPECT_FALSE(OpenClipboard(kMainWindow));
        EXPECT_FALSE(EmptyClipboard());
        EXPECT_EQ(SetClipboardData(CF_BITMAP, mine), nullptr);
        EXPECT_FALSE(CloseClipboard());
        EXPECT_EQ(GetOpenClipboardWindow(), platform::ForeignClipboardHold::window());
    }
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    EXPECT_EQ(RedOnClipboard(), 7);
    EXPECT_TRUE(DeleteObject(mine)) << "the refused bitmap is still the caller's";
}

// The window that holds the clipboard may open it again, but another window or another thread may
// not. Once one close releases it, another thread can open it.
TEST_F(Clipboard, OpenedByOneWindowOnOneThread)
{
    ASSERT_TRUE(OpenClipboard(kMainWindow));
    EXPECT_TRUE(OpenClipboard(kMainWindow)) << "the holder may open it again";
    EXPECT_FALSE(OpenClipboard(kOtherWindow));

    std::thread([] {
        EXPECT_FALSE(OpenClipboard(kMainWindow));
        EXPECT_FALSE(EmptyClipboard());
        EXPECT_FALSE(CloseClipboard());
    }).join();

    EXPECT_TRUE(CloseClipboard()) << "one close undoes both opens";
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);

    std::thread([] {
        EXPECT_TRUE(OpenClipboard(kOtherWindow));
        EXPECT_TRUE(CloseClipboard());
    }).join();
}

// Each call fails while the clipboard is closed, so the bitmap stays the caller's to delete.
TEST_F(Clipboard, CallsWhileClosedFail)
{
    const HBITMAP bitmap = MakeBitmap(2, 2, 3);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), nullptr);
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(platform::ReadClipboardBitmap());
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(Clipboard, RefusedDataLeavesClipboardAndBitmapAlone)
{
    ASSERT_TRUE(Put(MakeBitmap(2, 2, 5)));

    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP selected = MakeBitmap(2, 2, 6);
    // stock is the bitmap the new DC held before selected replaced it.
    const HGDIOBJ stock = SelectObject(memory, selected);
    const HBITMAP dead = MakeBitmap(1, 1, 0);
    DeleteObject(dead);
    const HBITMAP free = MakeBitmap(3, 3, 9);

    const struct
    {
        const char* what;
        HWND window;
        UINT format;
        HANDLE data;
    } cases[] = {
        {"a format other than CF_BITMAP", kMainWindow, 8, free},
        {"no data", kMainWindow, CF_BITMAP, nullptr},
        {"a bitmap selected into a DC", kMainWindow, CF_BITMAP, selected},
        {"the stock bitmap", kMainWindow, CF_BITMAP, stock},
        {"a deleted bitmap", kMainWindow, CF_BITMAP, dead},
        {"a device context", kMainWindow, CF_BITMAP, memory},
        {"a clipboard opened without a window", nullptr, CF_BITMAP, free},
    };
    // Each case opens the clipboard, is refused, and closes it again; the red byte 5 from the
    // first Put must remain.
    for (const auto& c : cases)
    {
        ASSERT_TRUE(OpenClipboard(c.window));
        EXPECT_EQ(SetClipboardData(c.format, c.data), nullptr) << c.what;
        EXPECT_TRUE(CloseClipboard());
        EXPECT_EQ(RedOnClipboard(), 5) << c.what;
    }

    EXPECT_TRUE(Alive(selected));
    // The DC gets its original bitmap back before it is deleted, so selected is no longer in a DC
    // and deleting it is expected to succeed.
    SelectObject(memory, stock);
    DeleteDC(memory);
    EXPECT_TRUE(DeleteObject(selected));
    EXPECT_TRUE(DeleteObject(free));
}

}  // namespace
