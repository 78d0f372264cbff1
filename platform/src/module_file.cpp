/*
 * Decides whether a file on disk is whole enough to load as a module. After ElfClass accepts the
 * file, SegmentsWithin checks that the program header table, the file bytes of each loadable
 * segment, and the section header table all lie within the file's size. Each refusal sets error
 * through detail::Fail, with a message naming the file as cut short where a range runs past its
 * end.
 */
#include "platform/module_file.h"

#include "elf_file.h"

namespace platform {

namespace {

using detail::Elf32;
using detail::Elf64;
using detail::ElfFile;

template <typename Elf> bool SegmentsWithin(const ElfFile& file, const std::string& path, std::string* error)
{
    // Adapts Fail, which yields nullopt, to the bool this check returns.
    const auto fail = [&](const std::string& why) {
        detail::Fail(error, path, why);
        return false;
    };
    const auto header = file.readStruct<typename Elf::Ehdr>(0);
    if (!header)
        return fail("truncated ELF header");
    if (header->e_phnum == 0)
        return fail("no program headers");
    // As with section headers, a larger stored entry size is used as the stride and a smaller one
    // is refused.
    if (header->e_phentsize < sizeof(typename Elf::Phdr))
        return fail("bad program header size");
    const uint64_t stride = header->e_phentsize;
    // The whole table is checked before the loop, so a cut-off table is reported as such rather
    // than as an unreadable entry.
    if (!file.contains(header->e_phoff, stride * header->e_phnum))
        return fail("program headers outside the file: the file is cut short");
    for (uint64_t i = 0; i < header->e_phnum; ++i)
    {
        const auto segment = file.readStruct<typename Elf::Phdr>(header->e_phoff + i * stride);
        if (!segment)
            return fail("program headers cannot be read");
        // Only PT_LOAD segments are checked, and only p_filesz, since memory beyond the file size
        // has no bytes in the file.
        if (segment->p_type == PT_LOAD && !file.contains(segment->p_offset, segment->p_filesz))
            return fail("a loadable segment runs past the end of the file (" + std::to_string(file.size()) +
                        " bytes): the file is cut short");
    }
    // The section headers come last: a copy cut anywhere past the segments
    // lacks them, and with them the module's resources and version.
    if (header->e_shoff != 0 && !file.contains(header->e_shoff, uint64_t(header->e_shentsize) * header->e_shnum))
        return fail("section headers outside the file: the file is cut short");
    return true;
}

} // namespace

bool IsLoadableModuleFile(const std::string& path, std::string* error)
{
    const ElfFile file(path);
    const auto elfClass = detail::ElfClass(file, path, error);
    if (!elfClass)
        return false;
    // Both layouts share one template, chosen by the class ElfClass returned.
    return *elfClass == ELFCLASS32 ? SegmentsWithin<Elf32>(file, path, error)
                                   : SegmentsWithin<Elf64>(file, path, error);
}

} // namespace platform
