/*
 * Tests a GDI-style layer of screen DCs, memory DCs and compatible bitmaps, with direct pixel
 * access through platform::BitmapPixels. The Gdi fixture records platform::LiveGdiObjects before
 * each test and compares the device-context and bitmap counts afterwards. Each test must therefore
 * free everything it creates, in an order the layer accepts: a bitmap selected into a DC must be
 * deselected, or its DC deleted, before DeleteObject succeeds. The failure cases expect null, zero
 * or false from dead, unknown, null and wrong-kind handles. The last test runs the full create,
 * select, restore and delete cycle on four threads at once.
 */
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Every test leaves as many live objects as it found.
class Gdi : public ::testing::Test
{
protected:
    // Only this test's own balance matters, because the counts are taken fresh before each body
    // runs.
    void SetUp() override { before_ = platform::LiveGdiObjects(); }
    void TearDown() override
    {
        const auto after = platform::LiveGdiObjects();
        EXPECT_EQ(after.deviceContexts, before_.deviceContexts) << "device contexts leaked";
        EXPECT_EQ(after.bitmaps, before_.bitmaps) << "bitmaps leaked";
    }

    static BITMAP Info(HGDIOBJ object)
    {
        BITMAP info{};
        // GetObject returns the number of bytes it wrote. A dead handle or a short buffer fails
        // the calling test, and the zero-initialised struct is still returned, so callers then
        // read 0 fields.
        EXPECT_EQ(GetObject(object, sizeof info, &info), int(sizeof info));
        return info;
    }

    platform::GdiObjectCounts before_;
};

TEST_F(Gdi, ScreenDcMakesCompatibleBitmapsWithZeroedPixels)
{
    const HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    // At 32 bits per pixel, a width of 199 gives 199 * 4 = 796 bytes per row, and the checks below
    // require exactly that, with no row padding.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 199, 99);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(platform::LiveGdiObjects().bitmaps, before_.bitmaps + 1);

    const BITMAP info = Info(bitmap);
    EXPECT_EQ(info.bmWidth, 199);
    EXPECT_EQ(info.bmHeight, 99);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmWidthBytes, 199 * 4);
    // With a null buffer, GetObject reports the size it needs instead of failing.
    EXPECT_EQ(GetObject(bitmap, 0, nullptr), int(sizeof(BITMAP)));

    const auto pixels = platform::BitmapPixels(bitmap);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 199);
    EXPECT_EQ(pixels->height, 99);
    EXPECT_EQ(pixels->stride, 199 * 4);
    // Compares all 796 * 99 = 78,804 bytes, so every row must start zeroed.
    const std::vector<uint8_t> zeros(size_t(pixels->stride) * 99, 0);
    EXPECT_EQ(std::vector<uint8_t>(pixels->data.get(), pixels->data.get() + zeros.size()), zeros);

    // The screen DC goes back with ReleaseDC, once; the bitmap outlives it.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    EXPECT_EQ(Info(bitmap).bmWidth, 199);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(Gdi, ScreenDcIsNoMemoryDc)
{
    // A non-null window handle yields no DC; only the null window gives the screen DC.
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t(0x2000))), nullptr) << "there are no windows to draw on";
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    // The screen DC holds no selectable bitmap, and DeleteDC refuses it because it must be
    // released instead.
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr);
    EXPECT_EQ(GetCurrentObject(screen, OBJ_BITMAP), nullptr);
    EXPECT_FALSE(DeleteDC(screen));

    // A memory DC is the reverse case: ReleaseDC refuses it, and only DeleteDC frees it.
    const HDC memory = CreateCompatibleDC(screen);
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(bitmap));
    // The screen DC is released last, yet the memory DC and the bitmap made from it did not need
    // it to stay alive.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(Gdi, MemoryDcStartsWithTheSharedStockBitmap)
{
    const HDC first = CreateCompatibleDC(nullptr);
    // A memory DC can also be created from another memory DC.
    const HDC second = CreateCompatibleDC(first);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const HGDIOBJ stock = GetCurrentObject(first, OBJ_BITMAP);
    ASSERT_NE(stock, nullptr);
    // Both DCs report the same handle, so the 1 x 1 stock bitmap is one shared object rather than
    // one per DC.
    EXPECT_EQ(GetCurrentObject(second, OBJ_BITMAP), stock);
    EXPECT_EQ(Info(stock).bmWidth, 1);
    EXPECT_EQ(Info(stock).bmHeight, 1);

    // Deleting a stock object is harmless and does nothing.
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_EQ(Info(stock).bmWidth, 1);

    const HBITMAP bitmap = CreateCompatibleBitmap(first, 8, 2);
    // SelectObject returns the bitmap it replaced, and keeping that value is how a caller later
    // restores the stock bitmap.
    EXPECT_EQ(SelectObject(first, bitmap), stock);
    EXPECT_EQ(GetCurrentObject(first, OBJ_BITMAP), bitmap);
    EXPECT_EQ(SelectObject(first, bitmap), bitmap) << "selecting it again changes nothing";
    // Restoring the stock bitmap frees bitmap, so the DeleteObject below can succeed.
    EXPECT_EQ(SelectObject(first, stock), bitmap);

    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteDC(second));
}

TEST_F(Gdi, SelectedBitmapCannotBeDeletedNorSelectedElsewhere)
{
    const HDC first = CreateCompatibleDC(nullptr);
    const HDC second = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(first, 10, 10);
    const HGDIOBJ previous = SelectObject(first, bitmap);
    ASSERT_NE(previous, nullptr);

    // DeleteObject refuses a bitmap while it is selected into a DC.
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(Info(bitmap).bmWidth, 10) << "a failed delete leaves the bitmap whole";
    // A bitmap can sit in only one DC at a time, so second keeps its own stock bitmap.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_NE(GetCurrentObject(second, OBJ_BITMAP), bitmap);

    // Deselected, it is free again.
    EXPECT_EQ(SelectObject(first, previous), bitmap);
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    // Now second holds it, so deletion is refused until second restores previous.
    EXPECT_FALSE(DeleteObject(bitmap));
    SelectObject(second, previous);
    EXPECT_TRUE(DeleteObject(bitmap));
    // Once deleted, even the size query fails.
    EXPECT_EQ(GetObject(bitmap, sizeof(BITMAP), nullptr), 0) << "the handle is dead";

    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteDC(second));
}

TEST_F(Gdi, DeletedDcLeavesItsBitmapAliveAndFree)
{
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(memory, 3, 5);
    SelectObject(memory, bitmap);
    // Deleting a DC that holds a bitmap succeeds and releases the bitmap. The second DeleteDC
    // fails because that handle is now dead.
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(memory));
    EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), nullptr);

    EXPECT_EQ(Info(bitmap).bmHeight, 5);
    const HDC other = CreateCompatibleDC(nullptr);
    const HGDIOBJ stock = SelectObject(other, bitmap);
    EXPECT_NE(stock, nullptr) << "no longer tied to the deleted DC";
    EXPECT_TRUE(DeleteDC(other));
    // Deleting other released the bitmap, so DeleteObject succeeds.
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(Gdi, DrawingThroughTheSelectedBitmapsPixels)
{
    // What the host's surface does: find the DC's bitmap, draw into it.
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(memory, 2, 2);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    // BitmapPixels takes an HBITMAP, so the current object is cast from HGDIOBJ. The result
    // carries width, height, stride and a shared data buffer.
    const auto target = platform::BitmapPixels(static_cast<HBITMAP>(GetCurrentObject(memory, OBJ_BITMAP)));
    ASSERT_TRUE(target);
    target->data.get()[target->stride + 4] = 0xAB;  // pixel (1, 1), blue

    SelectObject(memory, previous);
    DeleteDC(memory);
    // A fresh view sees the byte written through target, so both views share one pixel buffer.
    const auto again = platform::BitmapPixels(bitmap);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data.get()[again->stride + 4], 0xAB);

    // A surface that outlives the bitmap still has memory to draw into.
    EXPECT_TRUE(DeleteObject(bitmap));
    // The deleted handle is refused, but target's buffer stays usable because ownership of it is
    // shared.
    EXPECT_FALSE(platform::BitmapPixels(bitmap));
    target->data.get()[0] = 1;
    // The two owners left are target and again; the deleted bitmap no longer holds a share.
    EXPECT_EQ(target->data.use_count(), 2);
}

TEST_F(Gdi, BitmapsOfNoPositiveSizeOrTooBigAreRefused)
{
    const HDC screen = GetDC(nullptr);
    const struct
    {
        int width, height;
    } cases[] = {{0, 10}, {10, 0}, {-1, 10}, {10, -5}, {INT_MAX, 1}, {INT_MAX / 4, INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(CreateCompatibleBitmap(screen, c.width, c.height), nullptr) << c.width << " x " << c.height;
    // CreateCompatibleBitmap refuses a null DC, although CreateCompatibleDC accepts one.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 10, 10), nullptr) << "no DC";
    ReleaseDC(nullptr, screen);
}

TEST_F(Gdi, DeadUnknownAndWrongKindsOfHandlesFailCleanly)
{
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP live = CreateCompatibleBitmap(memory, 2, 2);
    const HDC deadDc = CreateCompatibleDC(nullptr);
    DeleteDC(deadDc);
    const HDC releasedScreen = GetDC(nullptr);
    ReleaseDC(nullptr, releasedScreen);
    const HBITMAP deadBitmap = CreateCompatibleBitmap(memory, 1, 1);
    DeleteObject(deadBitmap);

    // The bad DCs are null, deleted, released screen, an unknown value, and a live bitmap used as
    // a DC.
    const HDC dcs[] = {nullptr, deadDc, releasedScreen, reinterpret_cast<HDC>(uintptr_t(0x12345)),
                       reinterpret_cast<HDC>(live)};
    // The bad bitmaps are null, deleted, an unknown value, and a live memory DC used as a bitmap.
    const HBITMAP bitmaps[] = {nullptr, deadBitmap, reinterpret_cast<HBITMAP>(uintptr_t(0x54321)),
                               reinterpret_cast<HBITMAP>(memory)};
    BITMAP info{};
    for (const HDC dc : dcs)
    {
        EXPECT_FALSE(DeleteDC(dc));
        EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), nullptr);
        EXPECT_EQ(CreateCompatibleBitmap(dc, 5, 5), nullptr);
        EXPECT_EQ(SelectObject(dc, live), nullptr);
        // CreateCompatibleDC(nullptr) is valid and would make a real DC, so the null case is
        // skipped here.
        if (dc)
        {
            EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
        }
    }
    for (const HBITMAP bitmap : bitmaps)
    {
        EXPECT_EQ(SelectObject(memory, bitmap), nullptr);
        EXPECT_FALSE(DeleteObject(bitmap));
        EXPECT_EQ(GetObject(bitmap, sizeof info, &info), 0);
        EXPECT_EQ(GetObject(bitmap, 0, nullptr), 0);
        EXPECT_FALSE(platform::BitmapPixels(bitmap));
    }
    EXPECT_EQ(GetObject(live, sizeof info - 1, &info), 0) << "buffer too small";
    EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP + 1), nullptr) << "only bitmaps are known";

    // The valid objects came through unharmed.
    EXPECT_NE(SelectObject(memory, live), nullptr);
    EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), live);
    // Deleting memory releases live, so DeleteObject succeeds.
    DeleteDC(memory);
    EXPECT_TRUE(DeleteObject(live));
}

TEST_F(Gdi, HandlesSurviveTheHostsSignExtended32BitForm)
{
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(memory, 1, 1);
    for (const void* handle : {static_cast<const void*>(memory), static_cast<const void*>(bitmap)})
    {
        // Cuts each handle to 32 bits and sign-extends it back to 64. Equality requires every
        // handle value to survive that round trip.
        const auto wide = uint64_t(int64_t(int32_t(reinterpret_cast<uintptr_t>(handle))));
        EXPECT_EQ(reinterpret_cast<const void*>(uintptr_t(wide)), handle);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
}

TEST_F(Gdi, ThreadsMakeAndDeleteObjectsSideBySide)
{
    std::vector<std::thread> threads;
    // Runs four threads of 500 rounds each. TearDown's count check then catches any object lost to
    // interleaving.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i)
            {
                const HDC screen = GetDC(nullptr);
                const HDC memory = CreateCompatibleDC(screen);
                const HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
                // The screen DC is released before the bitmap is selected into memory, so neither
                // object may depend on it.
                ReleaseDC(nullptr, screen);
                const HGDIOBJ previous = SelectObject(memory, bitmap);
                EXPECT_NE(previous, nullptr);
                SelectObject(memory, previous);
                EXPECT_TRUE(DeleteDC(memory));
                EXPECT_TRUE(DeleteObject(bitmap));
            }
        });
    for (auto& thread : threads) thread.join();
}

}  // namespace
