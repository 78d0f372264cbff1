/*
 * Wraps a read-only descriptor of a regular file together with its size taken at open, so every
 * later read is checked against that size before pread is called. ElfClass reads the
 * identification bytes through it and accepts only ELF files of this machine's byte order and of
 * class 32 or 64. A failed open is kept as a message in the object rather than thrown, and the
 * destructor closes the descriptor.
 */
#include "elf_file.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::detail {

ElfFile::ElfFile(const std::string& path)
{
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        m_why = std::strerror(errno);
        return;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0)
        m_why = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        m_why = "not a regular file";
    else
    {
        // Only a regular file keeps its descriptor; every other path closes it and leaves m_fd at
        // -1, so isOpen() is false.
        m_fd = fd;
        m_size = static_cast<uint64_t>(info.st_size);
        return;
    }
    ::close(fd);
}

ElfFile::~ElfFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<std::vector<uint8_t>> ElfFile::read(uint64_t offset, uint64_t length) const
{
    // contains compares length with size minus offset instead of adding them, so no sum can wrap:
    // with size 100, offset 90 and length 20, 20 > 10 and the read is refused.
    if (!isOpen() || !contains(offset, length))
        return std::nullopt;
    std::vector<uint8_t> bytes(length);
    for (uint64_t done = 0; done < length;)
    {
        // pread may return fewer bytes than asked, so the loop goes on from `done`; a call cut
        // short by a signal is retried.
        const ssize_t n = ::pread(m_fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A file that shrank since it was opened is read no further.
        if (n <= 0)
            return std::nullopt;
        done += static_cast<uint64_t>(n);
    }
    return bytes;
}

std::nullopt_t Fail(std::string* error, const std::string& path, const std::string& why)
{
    if (error)
        *error = path + ": " + why;
    return std::nullopt;
}

std::optional<unsigned char> ElfClass(const ElfFile& file, const std::string& path, std::string* error)
{
    if (!file.isOpen())
        return Fail(error, path, "cannot open file: " + file.why());
    const auto ident = file.read(0, EI_NIDENT);
    if (!ident || std::memcmp(ident->data(), ELFMAG, SELFMAG) != 0)
        return Fail(error, path, "not an ELF file");
    // The headers are later copied byte for byte into native structs, which is only right when the
    // file's byte order is the machine's own.
    constexpr unsigned char kOwnOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if ((*ident)[EI_DATA] != kOwnOrder)
        return Fail(error, path, "ELF file of another byte order");
    const unsigned char elfClass = (*ident)[EI_CLASS];
    if (elfClass != ELFCLASS32 && elfClass != ELFCLASS64)
        return Fail(error, path, "unknown ELF class");
    return elfClass;
}

} // namespace platform::detail
