#pragma once
// An ELF file on disk, read with every offset checked against its size.

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace platform::detail {

class ElfFile
{
public:
    // Opens path for reading when it is a regular file, without waiting on
    // a FIFO or a device; else isOpen() is false and why() says why.
    explicit ElfFile(const std::string& path);
    ~ElfFile();
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    const std::string& why() const { return m_why; }
    uint64_t size() const { return m_size; }

    bool contains(uint64_t offset, uint64_t length) const { return offset <= m_size && length <= m_size - offset; }

    // The bytes at offset, or nothing when they lie outside the file or
    // cannot be read.
    std::optional<std::vector<uint8_t>> read(uint64_t offset, uint64_t length) const;

    template <typename T> std::optional<T> readStruct(uint64_t offset) const
    {
        auto bytes = read(offset, sizeof(T));
        if (!bytes)
            return std::nullopt;
        T value;
        std::memcpy(&value, bytes->data(), sizeof(T));
        return value;
    }

private:
    int m_fd = -1;
    uint64_t m_size = 0;
    std::string m_why;
};

// The headers of each ELF class, for code written once for both.
struct Elf32
{
    using Ehdr = Elf32_Ehdr;
    using Shdr = Elf32_Shdr;
    using Phdr = Elf32_Phdr;
};
struct Elf64
{
    using Ehdr = Elf64_Ehdr;
    using Shdr = Elf64_Shdr;
    using Phdr = Elf64_Phdr;
};

// Sets error, when given, to "PATH: why", for a file refused.
std::nullopt_t Fail(std::string* error, const std::string& path, const std::string& why);

// The ELF class (ELFCLASS32 or ELFCLASS64) of a file of this machine's
// byte order; nothing, with error set to "PATH: why", for another file.
std::optional<unsigned char> ElfClass(const ElfFile& file, const std::string& path, std::string* error);

} // namespace platform::detail
