#pragma once
// The Windows resources of a module file. The build compiles a module's
// .rc into the binary resource format (.res) and places it in the ELF
// section `.rsrc`; this reads them back the way the Windows resource
// functions find them: by type, numeric name and language.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win_types.h"

namespace platform {

// Resource types, as the Windows RT_* values.
constexpr WORD RT_CURSOR = 1;
constexpr WORD RT_ICON = 3;
constexpr WORD RT_STRING = 6;
constexpr WORD RT_GROUP_CURSOR = 12;
constexpr WORD RT_GROUP_ICON = 14;
constexpr WORD RT_VERSION = 16;

struct Resource
{
    WORD type = 0;
    WORD id = 0;
    WORD language = 0;
    std::vector<uint8_t> data;
};

// One image of an icon or cursor group: a DIB whose height is doubled,
// with the colour bits (after the palette) and then the 1-bit AND mask,
// both bottom-up with rows padded to 32 bits. The offsets point into
// `dib` and have been checked to lie inside it.
struct IconImage
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<uint8_t> dib;
    size_t paletteOffset = 0;
    size_t colourOffset = 0;
    size_t maskOffset = 0;
};

struct CursorImage : IconImage
{
    int hotSpotX = 0;
    int hotSpotY = 0;
};

class ResourceFile
{
public:
    // Reads the `.rsrc` section of the file at `path` (UTF-8). Nothing for
    // a file that cannot be read, is no ELF file, has no such section, or
    // whose section is truncated or garbled; `error` then says why, after
    // the path and a colon ("PATH: cannot open file").
    static std::optional<ResourceFile> open(const std::string& path, std::string* error = nullptr);

    // The same from the bytes of a .res file.
    static std::optional<ResourceFile> fromRes(std::vector<uint8_t> bytes, std::string* error = nullptr);

    // Entries named by a string instead of a number are left out: the
    // system names every resource by number.
    const std::vector<Resource>& resources() const { return resources_; }

    // Null when there is no such resource. The pointer lives as long as
    // this object.
    const Resource* find(WORD type, WORD id, WORD language) const;
    // The first resource of that type and id in the file, whatever its
    // language.
    const Resource* findAnyLanguage(WORD type, WORD id) const;
    // The languages in which the file has that resource, in file order.
    std::vector<WORD> languages(WORD type, WORD id) const;

    // String `id` of the string table in `language`; nothing when the
    // table lacks it (an empty string counts as missing, as with
    // LoadString) or is malformed.
    std::optional<std::u16string> string(UINT id, WORD language) const;

    // The images of an icon or cursor group in their stored order; the
    // group in `language`, or without one the first in any language.
    // The images are looked up in the group's language first, then in
    // any. Nothing when the group is missing, names a missing image, or
    // an image is malformed.
    std::optional<std::vector<IconImage>> iconGroup(WORD id,
                                                    std::optional<WORD> language = std::nullopt) const;
    std::optional<std::vector<CursorImage>> cursorGroup(WORD id,
                                                        std::optional<WORD> language = std::nullopt) const;

private:
    explicit ResourceFile(std::vector<Resource> resources) : resources_(std::move(resources)) {}
    const Resource* group(WORD type, WORD id, std::optional<WORD> language) const;
    const Resource* groupImage(WORD type, WORD id, WORD language) const;

    std::vector<Resource> resources_;
};

}  // namespace platform
