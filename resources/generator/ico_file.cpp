/*
 * Serialises images into the little-endian ICO and CUR layout. colourDib and monoDib each build
 * one DIB: an info header, pixel rows bottom-up, then 1-bit planes. container puts the directory
 * before those DIBs and points at each by byte offset. Size and hot-spot checks throw
 * std::invalid_argument before any bytes are built. writeFile reports failure only through its
 * return value.
 */
#include "ico_file.h"

#include <fstream>
#include <stdexcept>

namespace images {
namespace {

constexpr uint16_t kTypeIcon = 1;
constexpr uint16_t kTypeCursor = 2;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kDirHeaderSize = 6;
constexpr uint32_t kDirEntrySize = 16;

// Low byte first: 0x1234 gives 34 12; bits above 16 are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Rows pad to whole 32-bit words: width 24 gives (24 + 31) / 32 = 1 word, 4 bytes; width 33 gives
// 8 bytes.
uint32_t maskRowBytes(int width)
{
    return ((width + 31) / 32) * 4;
}

void putInfoHeader(std::vector<uint8_t>& out, int width, int height, int bpp, uint32_t imageSize,
                   uint32_t coloursUsed)
{
    put32(out, kInfoHeaderSize);
    put32(out, width);
    put32(out, 2 * height);  // colour bitmap and AND mask stacked
    put16(out, 1);
    put16(out, bpp);
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, 0);
    put32(out, 0);
    put32(out, coloursUsed);
    put32(out, 0);
}

// Rows bottom-up, as a DIB stores them.
void putMask(std::vector<uint8_t>& out, int width, int height, const std::vector<bool>& bits)
{
    for (int y = height - 1; y >= 0; --y)
    {
        std::vector<uint8_t> row(maskRowBytes(width), 0);
        for (int x = 0; x < width; ++x)
            if (bits[y * width + x]) row[x / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }
}

std::vector<uint8_t> colourDib(const ColourImage& img)
{
    // 256 is the limit because the directory keeps each side in one byte, with 256 written as 0.
    if (img.width <= 0 || img.width > 256 || img.height <= 0 || img.height > 256 ||
        img.bgra.size() != size_t(img.width) * img.height * 4)
        throw std::invalid_argument("icon image has a bad size");
    // For 24 x 24: 2304 colour bytes plus 4 * 24 = 96 mask bytes give an image size of 2400.
    const uint32_t colourBytes = img.width * img.height * 4;
    const uint32_t maskBytes = maskRowBytes(img.width) * img.height;
    std::vector<uint8_t> dib;
    putInfoHeader(dib, img.width, img.height, 32, colourBytes + maskBytes, 0);
    for (int y = img.height - 1; y >= 0; --y)
    {
        auto row = img.bgra.begin() + size_t(y) * img.width * 4;
        dib.insert(dib.end(), row, row + img.width * 4);
    }
    std::vector<bool> transparent(img.width * img.height);
    // Alpha is the fourth byte of each BGRA pixel; a pixel is masked only at alpha 0.
    for (int i = 0; i < img.width * img.height; ++i) transparent[i] = img.bgra[i * 4 + 3] == 0;
    putMask(dib, img.width, img.height, transparent);
    return dib;
}

std::vector<uint8_t> monoDib(const MonoImage& img)
{
    const size_t pixels = size_t(img.width) * img.height;
    if (img.width <= 0 || img.width > 256 || img.height <= 0 || img.height > 256 ||
        img.andMask.size() != pixels || img.white.size() != pixels)
        throw std::invalid_argument("cursor image has a bad size");
    const uint32_t planeBytes = maskRowBytes(img.width) * img.height;
    std::vector<uint8_t> dib;
    // Two colours and two equal planes; the palette follows the header directly.
    putInfoHeader(dib, img.width, img.height, 1, 2 * planeBytes, 2);
    put32(dib, 0x00000000);  // palette 0: black
    put32(dib, 0x00FFFFFF);  // palette 1: white
    // The white plane comes first, where a set bit picks palette entry 1, then the AND mask.
    putMask(dib, img.width, img.height, img.white);
    putMask(dib, img.width, img.height, img.andMask);
    return dib;
}

// `field1`/`field2` are planes and bit count for an icon, the hot spot
// for a cursor.
std::vector<uint8_t> container(uint16_t type, const std::vector<std::vector<uint8_t>>& dibs,
                               const std::vector<std::pair<int, int>>& sizes, uint8_t colourCount,
                               uint16_t field1, uint16_t field2)
{
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, type);
    put16(out, dibs.size());
    // The first DIB starts after the header and every entry: two images give 6 + 2 * 16 = 38.
    uint32_t offset = kDirHeaderSize + kDirEntrySize * dibs.size();
    for (size_t i = 0; i < dibs.size(); ++i)
    {
        out.push_back(sizes[i].first == 256 ? 0 : sizes[i].first);
        out.push_back(sizes[i].second == 256 ? 0 : sizes[i].second);
        // Icons pass 0, as 32 bpp has no palette; the cursor passes 2.
        out.push_back(colourCount);
        out.push_back(0);
        put16(out, field1);
        put16(out, field2);
        put32(out, dibs[i].size());
        put32(out, offset);
        offset += dibs[i].size();
    }
    for (const auto& dib : dibs) out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

}  // namespace

std::vector<uint8_t> iconFile(const std::vector<ColourImage>& images)
{
    std::vector<std::vector<uint8_t>> dibs;
    std::vector<std::pair<int, int>> sizes;
    for (const auto& img : images)
    {
        dibs.push_back(colourDib(img));
        sizes.emplace_back(img.width, img.height);
    }
    // Every icon entry gets 1 plane and 32 bpp.
    return container(kTypeIcon, dibs, sizes, 0, 1, 32);
}

std::vector<uint8_t> cursorFile(const MonoImage& image, int hotX, int hotY)
{
    // The hot spot has to lie inside the image; it goes into the entry's two 16-bit fields.
    if (hotX < 0 || hotX >= image.width || hotY < 0 || hotY >= image.height)
        throw std::invalid_argument("hot spot outside the cursor");
    return container(kTypeCursor, {monoDib(image)}, {{image.width, image.height}}, 2, hotX, hotY);
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    out.close();
    // The stream state is read after close, so a failed open, write or close gives false.
    return bool(out);
}

}  // namespace images
