/*
 * Finds a named section by reading the ELF header, the section header table and the section name
 * string table, each through ElfFile so that every offset is checked against the file's size.
 * readElfSection opens the file, lets ElfClass pick the 32- or 64-bit layout, and runs the same
 * findSection template for both. Each refusal goes through Fail, which sets error to "PATH: why"
 * and yields nullopt.
 */
#include "elf_section.h"

#include <cstring>

#include "elf_file.h"

namespace platform::detail {
namespace {

template <typename Elf>
std::optional<std::vector<uint8_t>> findSection(const ElfFile& file, const std::string& path,
                                                const std::string& name, std::string* error)
{
    using Shdr = typename Elf::Shdr;
    const auto header = file.readStruct<typename Elf::Ehdr>(0);
    if (!header) return Fail(error, path, "truncated ELF header");
    if (header->e_shoff == 0) return Fail(error, path, "no section headers");
    // A larger stored entry size is allowed and used as the stride, so extra bytes per entry are
    // skipped; a smaller one would make each struct read run into the next entry.
    if (header->e_shentsize < sizeof(Shdr)) return Fail(error, path, "bad section header size");

    const uint64_t stride = header->e_shentsize;
    const auto sectionHeader = [&](uint64_t index) {
        return file.readStruct<Shdr>(header->e_shoff + index * stride);
    };
    // Files with many sections keep the true count and string table
    // index in the first section header.
    const auto first = sectionHeader(0);
    if (!first) return Fail(error, path, "section headers outside the file");
    uint64_t count = header->e_shnum;
    // When e_shnum is 0 the count is taken from the first header's sh_size; SHN_XINDEX in
    // e_shstrndx likewise sends the index to its sh_link.
    if (count == 0) count = first->sh_size;
    uint64_t namesIndex = header->e_shstrndx;
    if (namesIndex == SHN_XINDEX) namesIndex = first->sh_link;
    // Dividing the room left instead of multiplying count by stride keeps the check from
    // overflowing: with size 1000, e_shoff 936 and stride 64, (1000 - 936) / 64 = 1, so at most
    // one header fits.
    if (header->e_shoff > file.size() || count > (file.size() - header->e_shoff) / stride)
        return Fail(error, path, "section headers outside the file");
    // Index 0 is the null section, so it cannot hold the names.
    if (namesIndex == SHN_UNDEF || namesIndex >= count)
        return Fail(error, path, "bad section name table index");

    const auto namesHeader = sectionHeader(namesIndex);
    // A SHT_NOBITS section has no bytes in the file, so its offset and size say nothing about file
    // data.
    if (!namesHeader || namesHeader->sh_type == SHT_NOBITS)
        return Fail(error, path, "bad section name table");
    const auto names = file.read(namesHeader->sh_offset, namesHeader->sh_size);
    if (!names) return Fail(error, path, "section name table outside the file");

    for (uint64_t i = 0; i < count; ++i)
    {
        const auto section = sectionHeader(i);
        if (!section) return Fail(error, path, "section headers outside the file");
        const uint64_t at = section->sh_name;
        // A name offset past the table is passed over rather than refusing the whole file.
        if (at >= names->size()) continue;
        const char* start = reinterpret_cast<const char*>(names->data()) + at;
        const size_t room = names->size() - at;
        const size_t length = strnlen(start, room);
        // length == room means no NUL follows in the table, so that name is skipped; the compare
        // succeeds only when the stored name equals `name` exactly, not when one is a prefix of
        // the other.
        if (length == room || name.compare(0, std::string::npos, start, length) != 0) continue;
        if (section->sh_type == SHT_NOBITS) return Fail(error, path, "section has no file data");
        auto bytes = file.read(section->sh_offset, section->sh_size);
        if (!bytes) return Fail(error, path, "section data outside the file");
        // The first matching section wins; later ones with the same name are never looked at.
        return bytes;
    }
    return Fail(error, path, ("no " + name + " section").c_str());
}

}  // namespace

std::optional<std::vector<uint8_t>> readElfSection(const std::string& path, const std::string& name,
                                                   std::string* error)
{
    const ElfFile file(path);
    const auto elfClass = ElfClass(file, path, error);
    if (!elfClass) return std::nullopt;
    return *elfClass == ELFCLASS32 ? findSection<Elf32>(file, path, name, error)
                                   : findSection<Elf64>(file, path, name, error);
}

}  // namespace platform::detail
