/*
 * Turns icon and cursor group resources into lists of checked images. The group directory lists
 * the ids of its images; each image is looked up in the group's language, falling back to any
 * language, and its DIB header is checked so that the palette, colour and mask offsets all lie
 * inside its bytes. A group fails as a whole when any image is missing or malformed. A cursor
 * image carries a 4-byte hot spot before its DIB, and that point must fall inside the image.
 */
#include "platform/resource_file.h"

#include "le_bytes.h"

namespace platform {
namespace {

using detail::le16;
using detail::le32;
using detail::le32s;

constexpr WORD kGroupTypeIcon = 1;
constexpr WORD kGroupTypeCursor = 2;
constexpr size_t kGroupHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;
constexpr size_t kGroupEntryIdOffset = 12;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHotSpotSize = 4;
constexpr uint32_t kBiRgb = 0;
constexpr int kMaxSide = 256;

size_t rowBytes(size_t width, size_t bitsPerPixel)
{
    // Each DIB row is padded to a multiple of 32 bits: width 5 at 1 bit gives (5 + 31) / 32 * 4 =
    // 4 bytes, and at 24 bits (120 + 31) / 32 * 4 = 16 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// Checks the layout of an uncompressed icon DIB, so that readers of the
// pixels stay inside it.
std::optional<IconImage> parseDib(std::vector<uint8_t> dib)
{
    if (dib.size() < kInfoHeaderSize) return std::nullopt;
    const size_t headerSize = le32(&dib[0]);
    const int32_t width = le32s(&dib[4]);
    // The stored height covers the colour image and the mask stacked together, so it must be even:
    // 64 for a 32x32 icon.
    const int32_t doubledHeight = le32s(&dib[8]);
    const uint16_t bitsPerPixel = le16(&dib[14]);
    const uint32_t compression = le32(&dib[16]);
    const uint32_t coloursUsed = le32(&dib[32]);
    if (headerSize < kInfoHeaderSize || headerSize > dib.size()) return std::nullopt;
    // Capping each side at 256 keeps every offset small: at most 1024 bytes a row times 256 rows
    // for the colour part.
    if (width <= 0 || width > kMaxSide || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > kMaxSide)
        return std::nullopt;
    switch (bitsPerPixel)
    {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: break;
        default: return std::nullopt;
    }
    if (compression != kBiRgb) return std::nullopt;
    size_t paletteEntries = 0;
    if (bitsPerPixel <= 8)
    {
        // A colour count of 0 means a full palette: 4 bits per pixel gives 16 entries, 64 bytes.
        const uint32_t full = 1u << bitsPerPixel;
        if (coloursUsed > full) return std::nullopt;
        paletteEntries = coloursUsed ? coloursUsed : full;
    }

    IconImage image;
    image.width = width;
    image.height = doubledHeight / 2;
    image.bitsPerPixel = bitsPerPixel;
    // The palette follows the header at its stated size, which may exceed 40 bytes.
    image.paletteOffset = headerSize;
    image.colourOffset = headerSize + 4 * paletteEntries;
    image.maskOffset = image.colourOffset + rowBytes(width, bitsPerPixel) * image.height;
    // Example: a 32x32 icon at 4 bits with a 40-byte header has its colour rows at 40 + 64 = 104,
    // its mask at 104 + 16 * 32 = 616, and its end at 616 + 4 * 32 = 744, which must not pass the
    // DIB's size.
    const size_t end = image.maskOffset + rowBytes(width, 1) * image.height;
    if (end > dib.size()) return std::nullopt;
    image.dib = std::move(dib);
    return image;
}

// The image ids of a group, in their stored order.
std::optional<std::vector<WORD>> groupImageIds(const std::vector<uint8_t>& d, WORD groupType)
{
    // The directory opens with a reserved 0, the group type (1 icon, 2 cursor) and the entry
    // count.
    if (d.size() < kGroupHeaderSize || le16(&d[0]) != 0 || le16(&d[2]) != groupType) return std::nullopt;
    const size_t count = le16(&d[4]);
    // Dividing the room instead of multiplying the count avoids overflow: 34 bytes leave (34 - 6)
    // / 14 = 2 entries at most.
    if (count == 0 || count > (d.size() - kGroupHeaderSize) / kGroupEntrySize) return std::nullopt;
    std::vector<WORD> ids;
    for (size_t i = 0; i < count; ++i)
        ids.push_back(le16(&d[kGroupHeaderSize + i * kGroupEntrySize + kGroupEntryIdOffset]));
    return ids;
}

}  // namespace

const Resource* ResourceFile::group(WORD type, WORD id, std::optional<WORD> language) const
{
    // A given language must match exactly; without one, the first group with that id in any
    // language is taken.
    return language ? find(type, id, *language) : findAnyLanguage(type, id);
}

const Resource* ResourceFile::groupImage(WORD type, WORD id, WORD language) const
{
    const Resource* found = find(type, id, language);
    // An image missing in the group's language is taken from any language that has it.
    return found ? found : findAnyLanguage(type, id);
}

std::optional<std::vector<IconImage>> ResourceFile::iconGroup(WORD id, std::optional<WORD> language) const
{
    const Resource* dir = group(RT_GROUP_ICON, id, language);
    if (!dir) return std::nullopt;
    const auto ids = groupImageIds(dir->data, kGroupTypeIcon);
    if (!ids) return std::nullopt;
    std::vector<IconImage> images;
    for (WORD imageId : *ids)
    {
        // The language used is the one of the group actually found, not the one asked for.
        const Resource* icon = groupImage(RT_ICON, imageId, dir->language);
        if (!icon) return std::nullopt;
        auto parsed = parseDib(icon->data);
        if (!parsed) return std::nullopt;
        images.push_back(std::move(*parsed));
    }
    return images;
}

std::optional<std::vector<CursorImage>> ResourceFile::cursorGroup(WORD id, std::optional<WORD> language) const
{
    const Resource* dir = group(RT_GROUP_CURSOR, id, language);
    if (!dir) return std::nullopt;
    const auto ids = groupImageIds(dir->data, kGroupTypeCursor);
    if (!ids) return std::nullopt;
    std::vector<CursorImage> images;
    for (WORD imageId : *ids)
    {
        const Resource* cursor = groupImage(RT_CURSOR, imageId, dir->language);
        if (!cursor || cursor->data.size() < kHotSpotSize) return std::nullopt;
        // A cursor image is its hot spot, then the DIB.
        auto parsed = parseDib(std::vector<uint8_t>(cursor->data.begin() + kHotSpotSize, cursor->data.end()));
        if (!parsed) return std::nullopt;
        CursorImage picture{std::move(*parsed)};
        picture.hotSpotX = le16(&cursor->data[0]);
        picture.hotSpotY = le16(&cursor->data[2]);
        // A hot spot outside the image refuses the whole group.
        if (picture.hotSpotX >= picture.width || picture.hotSpotY >= picture.height) return std::nullopt;
        images.push_back(std::move(picture));
    }
    return images;
}

}  // namespace platform
