#include "elf_section.h"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace platform::detail {
namespace {

class FileReader
{
public:
    explicit FileReader(const std::string& path) : in_(path, std::ios::binary)
    {
        if (in_)
        {
            in_.seekg(0, std::ios::end);
            const auto end = in_.tellg();
            if (end >= 0)
                size_ = uint64_t(end);
            else
                in_.setstate(std::ios::failbit);
        }
    }

    bool isOpen() const { return bool(in_); }
    uint64_t size() const { return size_; }

    bool contains(uint64_t offset, uint64_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }

    std::optional<std::vector<uint8_t>> read(uint64_t offset, uint64_t length)
    {
        if (!contains(offset, length)) return std::nullopt;
        std::vector<uint8_t> bytes(length);
        in_.clear();
        in_.seekg(std::streamoff(offset));
        in_.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(length));
        if (!in_) return std::nullopt;
        return bytes;
    }

    template <typename T>
    std::optional<T> readStruct(uint64_t offset)
    {
        auto bytes = read(offset, sizeof(T));
        if (!bytes) return std::nullopt;
        T value;
        std::memcpy(&value, bytes->data(), sizeof(T));
        return value;
    }

private:
    std::ifstream in_;
    uint64_t size_ = 0;
};

struct Elf32
{
    using Ehdr = Elf32_Ehdr;
    using Shdr = Elf32_Shdr;
};
struct Elf64
{
    using Ehdr = Elf64_Ehdr;
    using Shdr = Elf64_Shdr;
};

std::nullopt_t fail(std::string* error, const std::string& path, const char* why)
{
    if (error) *error = path + ": " + why;
    return std::nullopt;
}

template <typename Elf>
std::optional<std::vector<uint8_t>> findSection(FileReader& file, const std::string& path,
                                                const std::string& name, std::string* error)
{
    using Shdr = typename Elf::Shdr;
    const auto header = file.readStruct<typename Elf::Ehdr>(0);
    if (!header) return fail(error, path, "truncated ELF header");
    if (header->e_shoff == 0) return fail(error, path, "no section headers");
    if (header->e_shentsize < sizeof(Shdr)) return fail(error, path, "bad section header size");

    const uint64_t stride = header->e_shentsize;
    const auto sectionHeader = [&](uint64_t index) {
        return file.readStruct<Shdr>(header->e_shoff + index * stride);
    };
    // Files with many sections keep the true count and string table
    // index in the first section header.
    const auto first = sectionHeader(0);
    if (!first) return fail(error, path, "section headers outside the file");
    uint64_t count = header->e_shnum;
    if (count == 0) count = first->sh_size;
    uint64_t namesIndex = header->e_shstrndx;
    if (namesIndex == SHN_XINDEX) namesIndex = first->sh_link;
    if (header->e_shoff > file.size() || count > (file.size() - header->e_shoff) / stride)
        return fail(error, path, "section headers outside the file");
    if (namesIndex == SHN_UNDEF || namesIndex >= count)
        return fail(error, path, "bad section name table index");

    const auto namesHeader = sectionHeader(namesIndex);
    if (!namesHeader || namesHeader->sh_type == SHT_NOBITS)
        return fail(error, path, "bad section name table");
    const auto names = file.read(namesHeader->sh_offset, namesHeader->sh_size);
    if (!names) return fail(error, path, "section name table outside the file");

    for (uint64_t i = 0; i < count; ++i)
    {
        const auto section = sectionHeader(i);
        if (!section) return fail(error, path, "section headers outside the file");
        const uint64_t at = section->sh_name;
        if (at >= names->size()) continue;
        const char* start = reinterpret_cast<const char*>(names->data()) + at;
        const size_t room = names->size() - at;
        const size_t length = strnlen(start, room);
        if (length == room || name.compare(0, std::string::npos, start, length) != 0) continue;
        if (section->sh_type == SHT_NOBITS) return fail(error, path, "section has no file data");
        auto bytes = file.read(section->sh_offset, section->sh_size);
        if (!bytes) return fail(error, path, "section data outside the file");
        return bytes;
    }
    return fail(error, path, ("no " + name + " section").c_str());
}

}  // namespace

std::optional<std::vector<uint8_t>> readElfSection(const std::string& path, const std::string& name,
                                                   std::string* error)
{
    FileReader file(path);
    if (!file.isOpen()) return fail(error, path, "cannot open file");
    const auto ident = file.read(0, EI_NIDENT);
    if (!ident || std::memcmp(ident->data(), ELFMAG, SELFMAG) != 0)
        return fail(error, path, "not an ELF file");
    constexpr unsigned char kOwnOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if ((*ident)[EI_DATA] != kOwnOrder) return fail(error, path, "ELF file of another byte order");
    switch ((*ident)[EI_CLASS])
    {
        case ELFCLASS32: return findSection<Elf32>(file, path, name, error);
        case ELFCLASS64: return findSection<Elf64>(file, path, name, error);
        default: return fail(error, path, "unknown ELF class");
    }
}

}  // namespace platform::detail
