#include "platform/resource_file.h"

#include "elf_section.h"
#include "le_bytes.h"

namespace platform {
namespace {

using detail::alignUp4;
using detail::le16;
using detail::le32;

constexpr char kSection[] = ".rsrc";

// DataSize, HeaderSize, TYPE and NAME as ordinals, DataVersion,
// MemoryFlags, LanguageId, Version, Characteristics.
constexpr size_t kMinHeaderSize = 32;
constexpr size_t kHeaderTailSize = 16;
constexpr uint16_t kOrdinalMark = 0xFFFF;

std::nullopt_t fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return std::nullopt;
}

// Reads a TYPE or NAME field at `pos` within [pos, end): an ordinal, or
// a NUL-terminated UTF-16 string (reported as no ordinal). Moves `pos`
// past the field; false when the field runs past `end`.
bool readNameField(const std::vector<uint8_t>& bytes, size_t& pos, size_t end,
                   std::optional<uint16_t>& ordinal)
{
    if (end - pos < 2) return false;
    if (le16(&bytes[pos]) == kOrdinalMark)
    {
        if (end - pos < 4) return false;
        ordinal = le16(&bytes[pos + 2]);
        pos += 4;
        return true;
    }
    ordinal.reset();
    for (; end - pos >= 2; pos += 2)
    {
        if (le16(&bytes[pos]) == 0)
        {
            pos += 2;
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<ResourceFile> ResourceFile::open(const std::string& path, std::string* error)
{
    auto section = detail::readElfSection(path, kSection, error);
    if (!section) return std::nullopt;
    std::string why;
    auto file = fromRes(std::move(*section), &why);
    if (!file) return fail(error, path + ": " + why);
    // An emptied section reads as a valid file with nothing in it: no
    // version, no strings, no icons, as if the file were another one.
    if (file->resources().empty()) return fail(error, path + ": the " + kSection + " section holds no resources");
    return file;
}

std::optional<ResourceFile> ResourceFile::fromRes(std::vector<uint8_t> bytes, std::string* error)
{
    std::vector<Resource> resources;
    size_t pos = 0;
    while (pos < bytes.size())
    {
        const size_t left = bytes.size() - pos;
        if (left < 8) return fail(error, "truncated resource entry");
        const size_t dataSize = le32(&bytes[pos]);
        const size_t headerSize = le32(&bytes[pos + 4]);
        if (headerSize < kMinHeaderSize || headerSize % 4 != 0 || headerSize > left)
            return fail(error, "bad resource header size");
        if (dataSize > left - headerSize) return fail(error, "resource data runs past the end");

        const size_t headerEnd = pos + headerSize;
        size_t field = pos + 8;
        std::optional<uint16_t> type, id;
        if (!readNameField(bytes, field, headerEnd, type) || !readNameField(bytes, field, headerEnd, id))
            return fail(error, "bad resource type or name");
        field = alignUp4(field);
        if (field > headerEnd || headerEnd - field < kHeaderTailSize)
            return fail(error, "truncated resource header");
        const uint16_t language = le16(&bytes[field + 6]);

        // Type 0 marks the empty entry that opens every .res file.
        if (type && id && *type != 0)
        {
            const auto data = bytes.begin() + std::ptrdiff_t(headerEnd);
            resources.push_back(
                {*type, *id, language, std::vector<uint8_t>(data, data + std::ptrdiff_t(dataSize))});
        }
        pos = alignUp4(headerEnd + dataSize);
    }
    return ResourceFile(std::move(resources));
}

const Resource* ResourceFile::find(WORD type, WORD id, WORD language) const
{
    for (const auto& r : resources_)
        if (r.type == type && r.id == id && r.language == language) return &r;
    return nullptr;
}

const Resource* ResourceFile::findAnyLanguage(WORD type, WORD id) const
{
    for (const auto& r : resources_)
        if (r.type == type && r.id == id) return &r;
    return nullptr;
}

std::vector<WORD> ResourceFile::languages(WORD type, WORD id) const
{
    std::vector<WORD> result;
    for (const auto& r : resources_)
        if (r.type == type && r.id == id) result.push_back(r.language);
    return result;
}

std::optional<std::u16string> ResourceFile::string(UINT id, WORD language) const
{
    // Block N holds the 16 strings from (N - 1) * 16, each a length and
    // that many UTF-16 units.
    if (id > 0xFFFF) return std::nullopt;
    const Resource* block = find(RT_STRING, WORD(id / 16 + 1), language);
    if (!block) return std::nullopt;
    const auto& d = block->data;
    size_t pos = 0;
    for (UINT index = 0;; ++index)
    {
        if (d.size() - pos < 2) return std::nullopt;
        const size_t length = le16(&d[pos]);
        pos += 2;
        if (length > (d.size() - pos) / 2) return std::nullopt;
        if (index == id % 16)
        {
            if (length == 0) return std::nullopt;
            std::u16string text(length, u'\0');
            for (size_t i = 0; i < length; ++i) text[i] = char16_t(le16(&d[pos + 2 * i]));
            return text;
        }
        pos += 2 * length;
    }
}

}  // namespace platform
