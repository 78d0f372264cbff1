// The module file's tool icon (group 101) and selection cursor (110), read
// back from a module that embeds Tarvenix.rc.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/resource_file.h"

namespace {

using platform::ResourceFile;

constexpr WORD kChineseSimplified = 2052;

// The module is opened once per process, through a function-local static. A failed open is
// reported once, and after that each call throws, so each test that uses the module fails instead
// of dereferencing an empty optional.
const ResourceFile& moduleFile()
{
    static const auto file = [] {
        std::string error;
        auto opened = ResourceFile::open(ORVIK_TEST_MODULE, &error);
        EXPECT_TRUE(opened) << error;
        return opened;
    }();
    if (!file) throw std::runtime_error("test module unreadable");
    return *file;
}

bool maskBit(const platform::IconImage& image, int x, int y)
{
    // Mask rows hold one bit per pixel, padded to four bytes: a width of 24 or 16 gives 4 bytes,
    // and 33 would give 8.
    const size_t row = (size_t(image.width) + 31) / 32 * 4;
    // DIB rows are stored bottom-up, so screen row y is row height-1-y from the mask start; bit 7
    // of each byte is the leftmost of its eight pixels.
    const size_t at = image.maskOffset + size_t(image.height - 1 - y) * row + size_t(x) / 8;
    return (image.dib.at(at) >> (7 - x % 8)) & 1;
}

TEST(ModuleImages, ToolIconHas24Then16PixelImagesOf32Bits)
{
    // Exactly one language copy of the icon group exists.
    EXPECT_EQ(moduleFile().languages(platform::RT_GROUP_ICON, 101), std::vector<WORD>{kChineseSimplified});
    const auto icon = moduleFile().iconGroup(101, kChineseSimplified);
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->size(), 2u);
    const int sides[] = {24, 16};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ((*icon)[i].width, sides[i]);
        EXPECT_EQ((*icon)[i].height, sides[i]);
        EXPECT_EQ((*icon)[i].bitsPerPixel, 32);
    }
}

// Readers that ignore alpha see the background through the AND mask, so
// it must match the alpha channel; the corners are background.
TEST(ModuleImages, ToolIconMaskMatchesItsTransparentPixels)
{
    const auto icon = moduleFile().iconGroup(101);
    ASSERT_TRUE(icon);
    for (const auto& image : *icon)
    {
        int opaque = 0;
        for (int y = 0; y < image.height; ++y)
        {
            for (int x = 0; x < image.width; ++x)
            {
                // 32-bit colour rows are 4 bytes per pixel with no padding, stored bottom-up like
                // the mask; alpha is the fourth byte.
                const size_t pixel =
                    image.colourOffset + (size_t(image.height - 1 - y) * image.width + x) * 4;
                const uint8_t alpha = image.dib.at(pixel + 3);
                EXPECT_EQ(maskBit(image, x, y), alpha == 0) << x << "," << y;
                opaque += alpha == 255;
            }
        }
        // Both top corners must be transparent in the mask.
        EXPECT_EQ(maskBit(image, 0, 0), true);
        EXPECT_EQ(maskBit(image, image.width - 1, 0), true);
        // More fully opaque pixels than two rows' worth.
        EXPECT_GT(opaque, image.width * 2) << "a frame and a glass, not an empty picture";
    }
}

// 'B' black, 'W' white, '.' transparent, from the cursor's description:
// arms on column 14 and row 15, black at their outer ends, alternating,
// three pixels off a black centre dot at the hot spot.
std::vector<std::string> expectedCross()
{
    // Every pixel is transparent except the arms and the centre dot.
    std::vector<std::string> rows(32, std::string(32, '.'));
    for (int y : {6, 8, 10, 20, 22, 24}) rows[y][14] = 'B';
    for (int y : {7, 9, 11, 19, 21, 23}) rows[y][14] = 'W';
    for (int x : {5, 7, 9, 19, 21, 23}) rows[15][x] = 'B';
    for (int x : {6, 8, 10, 18, 20, 22}) rows[15][x] = 'W';
    rows[15][14] = 'B';
    return rows;
}

TEST(ModuleImages, SelectionCursorIsADashedCrossAroundItsHotSpot)
{
    const auto cursor = moduleFile().cursorGroup(110);
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->size(), 1u);
    const auto& image = cursor->front();
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.bitsPerPixel, 1);
    EXPECT_EQ(image.hotSpotX, 14);
    EXPECT_EQ(image.hotSpotY, 15);
    // A 1-bit image has a palette of two 4-byte entries, so its colour bits start 8 bytes after
    // the palette.
    ASSERT_EQ(image.colourOffset - image.paletteOffset, 8u) << "two palette entries";

    auto paletteColour = [&](int index) {
        // Palette entries are stored in blue, green, red order, plus one unused byte.
        const uint8_t* bgr = &image.dib[image.paletteOffset + 4 * index];
        if (bgr[0] == 0 && bgr[1] == 0 && bgr[2] == 0) return 'B';
        if (bgr[0] == 0xFF && bgr[1] == 0xFF && bgr[2] == 0xFF) return 'W';
        return '?';
    };
    std::vector<std::string> rows(32, std::string(32, '?'));
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 32; ++x)
        {
            // A 32-pixel row at one bit per pixel is exactly 4 bytes, so it needs no padding; rows
            // are stored bottom-up.
            const uint8_t byte = image.dib.at(image.colourOffset + size_t(31 - y) * 4 + x / 8);
            const int index = (byte >> (7 - x % 8)) & 1;
            // Where the mask bit is set, colour index 0 leaves the screen as it is; where it is
            // clear, the palette colour is drawn.
            if (maskBit(image, x, y))
                rows[y][x] = index == 0 ? '.' : '!';  // '!' would invert the screen
            else
                rows[y][x] = paletteColour(index);
        }
    }
    // Whole-picture equality, so a failure prints both grids.
    EXPECT_EQ(rows, expectedCross());
}

}  // namespace
