// Reading resources: lookups by type, id and language, and refusal of
// files and sections that are truncated or garbled.

#include <elf.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

#include "fixtures.h"
#include "platform/resource_file.h"
#include "platform/version.h"

namespace {

using fixtures::put16;
using fixtures::put32;
using fixtures::ResBuilder;
using platform::ResourceFile;

// Bytes of a C string, without its terminating zero.
std::vector<uint8_t> bytesOf(const char* text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

TEST(ResourceFile, FindsByTypeIdAndLanguage)
{
    ResBuilder res;
    // Two language copies of icon 7, an icon with a string name, and a cursor that shares id 7, so
    // a lookup must match the type as well as the id.
    res.add(platform::RT_ICON, 7, 1033, bytesOf("en"))
        .addNamed(platform::RT_ICON, u"SEVEN", 1033, bytesOf("named"))
        .add(platform::RT_ICON, 7, 2052, bytesOf("zh!"))
        .add(platform::RT_CURSOR, 7, 2052, bytesOf("cursor"));
    std::string error;
    const auto file = ResourceFile::fromRes(res.bytes(), &error);
    ASSERT_TRUE(file) << error;

    // Four adds give three resources, so neither the string-named entry nor the builder's opening
    // entry is listed.
    EXPECT_EQ(file->resources().size(), 3u) << "the string-named entry is left out";
    const auto* zh = file->find(platform::RT_ICON, 7, 2052);
    ASSERT_NE(zh, nullptr);
    EXPECT_EQ(zh->data, bytesOf("zh!"));
    // Changing any one of language, id or type gives nullptr.
    EXPECT_EQ(file->find(platform::RT_ICON, 7, 1041), nullptr);
    EXPECT_EQ(file->find(platform::RT_ICON, 8, 2052), nullptr);
    EXPECT_EQ(file->find(platform::RT_STRING, 7, 2052), nullptr);
    ASSERT_NE(file->findAnyLanguage(platform::RT_ICON, 7), nullptr);
    // Of the two copies, findAnyLanguage returns the 1033 one, which was added first and has the
    // lower language number.
    EXPECT_EQ(file->findAnyLanguage(platform::RT_ICON, 7)->language, 1033);
    // Both language copies are listed, in ascending order.
    EXPECT_EQ(file->languages(platform::RT_ICON, 7), (std::vector<WORD>{1033, 2052}));
    // A type that is absent gives an empty list, not an error.
    EXPECT_TRUE(file->languages(platform::RT_VERSION, 1).empty());
}

TEST(ResourceFile, ReadsStringsByTheirSlotInABlock)
{
    // Block 2 holds ids 16-31: "A" at 16, nothing at 17, "xyz" at 18,
    // then a length that runs past the block.
    std::vector<uint8_t> block;
    // Each slot is a 16-bit length in units followed by that many UTF-16 units; the comma operator
    // keeps a slot on one line.
    put16(block, 1), put16(block, u'A');
    put16(block, 0);
    put16(block, 3), put16(block, u'x'), put16(block, u'y'), put16(block, u'z');
    // Slot 19 claims 40 units, but only one unit follows before the block ends.
    put16(block, 40), put16(block, u'!');
    // Block 2 under language 9; the whole file parses even though one slot is bad.
    const auto file = ResourceFile::fromRes(ResBuilder().add(platform::RT_STRING, 2, 9, block).bytes());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->string(16, 9), u"A");
    // A zero length is reported as absent, not as an empty string.
    EXPECT_EQ(file->string(17, 9), std::nullopt) << "an empty slot is a missing string";
    EXPECT_EQ(file->string(18, 9), u"xyz");
    EXPECT_EQ(file->string(19, 9), std::nullopt) << "the length runs past the block";
    // The block holds only four slots, so id 20 has no slot.
    EXPECT_EQ(file->string(20, 9), std::nullopt) << "past the end of the block";
    EXPECT_EQ(file->string(16, 10), std::nullopt);
    // Id 1 lies in block 1, which the file does not have.
    EXPECT_EQ(file->string(1, 9), std::nullopt);
}

// The last string of a block against the block's end, to the unit.
TEST(ResourceFile, AStringEndsAtTheLatestWithItsBlock)
{
    const struct
    {
        const char* what;
        uint32_t length;
        std::optional<std::u16string> text;
    } cases[] = {
        {"ending exactly at the block's end", 2, u"xy"},
        {"one unit too long", 3, std::nullopt},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> block;
        put16(block, 1), put16(block, u'A');
        // After "A" the second slot holds its length and then exactly two units: length 2 ends on
        // the block's last byte, while length 3 needs one unit more.
        put16(block, c.length), put16(block, u'x'), put16(block, u'y');
        const auto file = ResourceFile::fromRes(ResBuilder().add(platform::RT_STRING, 2, 9, block).bytes());
        ASSERT_TRUE(file) << c.what;
        EXPECT_EQ(file->string(17, 9), c.text) << c.what;
    }
}

TEST(ResourceFile, RefusesMalformedResourceData)
{
    const std::vector<uint8_t> valid = ResBuilder().add(platform::RT_ICON, 1, 0, bytesOf("abcd")).bytes();
    // The opening entry is a 32-byte header with no data, so the icon entry's data size is at 32
    // and its header size at 36, both little-endian.
    const size_t second = 32;  // where the entry after the opening one starts
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    };
    // Every offset is taken from second. At +6 the cut falls inside the header-size field, and at
    // +20 it falls inside a 32-byte header. Writing 0xF0 and 0x7F into the first and last bytes of
    // a size gives 0x7F0000F0. A header size of 28 is four short of the 32 taken by two ordinals
    // and the fixed fields, and 33 is not a multiple of four. Filling every byte after the size
    // fields with 'a' leaves the type string without a zero unit. Two trailing zero bytes are too
    // few for another entry's size fields.
    const Case cases[] = {
        {"cut inside an entry's sizes", [](auto& b) { b.resize(second + 6); }, "truncated"},
        {"cut inside an entry's header", [](auto& b) { b.resize(second + 20); }, "header size"},
        {"cut inside the data", [](auto& b) { b.resize(b.size() - 2); }, "past the end"},
        {"data size past the end", [](auto& b) { b[second] = 0xF0, b[second + 3] = 0x7F; }, "past the end"},
        {"header size past the end", [](auto& b) { b[second + 4] = 0xF0, b[second + 7] = 0x7F; },
         "header size"},
        {"header size below the minimum", [](auto& b) { b[second + 4] = 28; }, "header size"},
        {"header size not a multiple of four", [](auto& b) { b[second + 4] = 33; }, "header size"},
        {"type name without its end",
         [](auto& b) {
             // A 32-byte header whose type is a string of non-zero units.
             for (size_t i = second + 8; i < second + 32; ++i) b[i] = 'a';
         },
         "type or name"},
        {"stray bytes after the last entry", [](auto& b) { b.push_back(0), b.push_back(0); }, "truncated"},
    };
    // The undamaged bytes must parse, or each case would be refused for the wrong reason.
    ASSERT_TRUE(ResourceFile::fromRes(valid));
    for (const Case& c : cases)
    {
        // Each case damages its own copy of the valid bytes.
        auto bytes = valid;
        c.damage(bytes);
        std::string error;
        EXPECT_FALSE(ResourceFile::fromRes(bytes, &error)) << c.what;
        // The error text must name the specific cause, not just report a failure.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// Group 5 naming image 9, with `group` and `image` as given.
std::optional<ResourceFile> iconFile(const std::vector<uint8_t>& group, const std::vector<uint8_t>& image)
{
    // Group 5 comes first and image 9 second, both in language 0.
    return ResourceFile::fromRes(
        ResBuilder().add(platform::RT_GROUP_ICON, 5, 0, group).add(platform::RT_ICON, 9, 0, image).bytes());
}

// An icon directory header (reserved 0, type, count) followed by count 14-byte entries. Each entry
// describes a 2x2 image with no palette, 1 plane and 32 bits, has a byte size of 0, and ends with
// the 16-bit id of its image.
std::vector<uint8_t> iconDirectory(WORD type, WORD count, WORD imageId)
{
    std::vector<uint8_t> d;
    put16(d, 0), put16(d, type), put16(d, count);
    for (WORD i = 0; i < count; ++i)
    {
        d.insert(d.end(), {2, 2, 0, 0});
        put16(d, 1), put16(d, 32), put32(d, 0), put16(d, imageId);
    }
    return d;
}

// A 2 x 2 icon of 32 bits per pixel: header, 16 colour bytes, 8 mask bytes.
std::vector<uint8_t> tinyDib()
{
    std::vector<uint8_t> d;
    // A BITMAPINFOHEADER of 40 bytes with width 2 and height 4, because the stored height covers
    // both the colour rows and the mask rows. It has 1 plane and 32 bits, then six zero fields
    // starting with compression.
    put32(d, 40), put32(d, 2), put32(d, 4), put16(d, 1), put16(d, 32);
    for (int i = 0; i < 6; ++i) put32(d, 0);
    // 2x2 pixels at 4 bytes each give 16 colour bytes; the 2 mask rows, each padded to 4 bytes,
    // give 8.
    d.resize(40 + 16 + 8, 0);
    return d;
}

TEST(ResourceFile, RefusesBrokenIconGroups)
{
    const auto good = iconFile(iconDirectory(1, 1, 9), tinyDib());
    ASSERT_TRUE(good);
    const auto images = good->iconGroup(5);
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 1u);
    EXPECT_EQ((*images)[0].width, 2);
    EXPECT_EQ((*images)[0].height, 2);
    // The mask starts after the 40-byte header and 16 colour bytes.
    EXPECT_EQ((*images)[0].maskOffset, 56u);

    auto withCount = [](std::vector<uint8_t> group, uint8_t count) {
        // Byte 4 is the low byte of the directory's count field.
        group[4] = count;
        return group;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> group;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // In the directory cases, id 10 names no image, type 2 marks a cursor directory, and a count
    // of 0 or 2 disagrees with the one entry present. In the DIB cases, pop_back removes one mask
    // byte, and byte 8 set to 3 makes the stored height odd. Byte 7 is the top byte of the width,
    // so 0xFF makes the width negative. Byte 16 is the low byte of compression, and byte 0 set to
    // 0xFF claims a 255-byte header inside a 64-byte image.
    const Case cases[] = {
        {"image missing", iconDirectory(1, 1, 10), [](auto&) {}},
        {"cursor directory", iconDirectory(2, 1, 9), [](auto&) {}},
        {"no images", iconDirectory(1, 0, 9), [](auto&) {}},
        {"more entries than the group holds", withCount(iconDirectory(1, 1, 9), 2), [](auto&) {}},
        {"mask cut short", iconDirectory(1, 1, 9), [](auto& d) { d.pop_back(); }},
        {"odd doubled height", iconDirectory(1, 1, 9), [](auto& d) { d[8] = 3; }},
        {"negative width", iconDirectory(1, 1, 9), [](auto& d) { d[7] = 0xFF; }},
        {"compressed", iconDirectory(1, 1, 9), [](auto& d) { d[16] = 4; }},
        {"header size past the image", iconDirectory(1, 1, 9), [](auto& d) { d[0] = 0xFF; }},
    };
    for (const Case& c : cases)
    {
        // A fresh DIB for each case; the damage touches only the image, while the group comes from
        // the case.
        auto dib = tinyDib();
        c.damage(dib);
        const auto file = iconFile(c.group, dib);
        ASSERT_TRUE(file) << c.what;
        // The file itself parses; only resolving the group must fail.
        EXPECT_FALSE(file->iconGroup(5)) << c.what;
    }
}

TEST(ResourceFile, RefusesCursorWithHotSpotOutsideIt)
{
    std::vector<uint8_t> directory = iconDirectory(2, 1, 9);
    // Cursor image data is the hot spot, as two 16-bit values, followed by the DIB.
    auto cursor = [&](WORD x, WORD y) {
        std::vector<uint8_t> data;
        put16(data, x), put16(data, y);
        const auto dib = tinyDib();
        data.insert(data.end(), dib.begin(), dib.end());
        return ResourceFile::fromRes(ResBuilder()
                                         .add(platform::RT_GROUP_CURSOR, 5, 0, directory)
                                         .add(platform::RT_CURSOR, 9, 0, data)
                                         .bytes());
    };
    const auto inside = cursor(1, 1);
    ASSERT_TRUE(inside && inside->cursorGroup(5));
    EXPECT_EQ(inside->cursorGroup(5)->front().hotSpotY, 1);
    // The 2x2 image has rows 0 and 1, so y=2 lies outside it.
    const auto outside = cursor(1, 2);
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->cursorGroup(5));
}

// ELF files: the test module mutated in one field at a time.
class DamagedModule : public testing::Test
{
protected:
    // Records the file offset of the .rsrc section header so the cases can damage its fields, and
    // confirms that the undamaged module opens.
    void SetUp() override
    {
        original_ = fixtures::readBytes(ORVIK_TEST_MODULE);
        ASSERT_GE(original_.size(), sizeof(Elf64_Ehdr));
        std::memcpy(&header_, original_.data(), sizeof header_);
        ASSERT_EQ(header_.e_ident[EI_CLASS], ELFCLASS64);
        for (unsigned i = 0; i < header_.e_shnum; ++i)
        {
            Elf64_Shdr section;
            // Section header i lies at e_shoff + i * e_shentsize; each section's name is read from
            // the section-name table's data at offset sh_name.
            std::memcpy(&section, &original_[header_.e_shoff + i * header_.e_shentsize], sizeof section);
            Elf64_Shdr names;
            std::memcpy(&names, &original_[header_.e_shoff + header_.e_shstrndx * header_.e_shentsize],
                        sizeof names);
            if (std::strcmp(reinterpret_cast<const char*>(&original_[names.sh_offset + section.sh_name]),
                            ".rsrc") == 0)
                rsrcHeader_ = header_.e_shoff + i * header_.e_shentsize;
        }
        // A zero offset means no section was named .rsrc, since offset 0 holds the ELF header.
        ASSERT_NE(rsrcHeader_, 0u) << "test module without .rsrc";
        ASSERT_TRUE(ResourceFile::open(ORVIK_TEST_MODULE));
    }

    template <typename T>
    static void poke(std::vector<uint8_t>& bytes, size_t at, T value)
    {
        // memcpy allows unaligned offsets and writes the value in the host's byte order.
        std::memcpy(&bytes[at], &value, sizeof value);
    }

    std::vector<uint8_t> original_;
    Elf64_Ehdr header_{};
    size_t rsrcHeader_ = 0;
};

TEST_F(DamagedModule, IsRefusedWithoutHarm)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    };
    const size_t shOff = offsetof(Elf64_Ehdr, e_shoff), shNum = offsetof(Elf64_Ehdr, e_shnum),
                 shStrNdx = offsetof(Elf64_Ehdr, e_shstrndx), shEntSize = offsetof(Elf64_Ehdr, e_shentsize);
    const size_t rsrcOffset = rsrcHeader_ + offsetof(Elf64_Shdr, sh_offset),
                 rsrcSize = rsrcHeader_ + offsetof(Elf64_Shdr, sh_size),
                 rsrcType = rsrcHeader_ + offsetof(Elf64_Shdr, sh_type);
    // Header cases change one ELF header field: a section-header offset of 0, an offset near the
    // top of the range, 0xFFFE headers, an entry size of 8, and a name-table index one past the
    // last header. The .rsrc cases move the section data to start at the file's end, give it the
    // largest size, mark it SHT_NOBITS or give it size 0. Earlier cases cut the file or change its
    // identification bytes, so each expected error names a different check.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "not an ELF file"},
        {"cut in the identification", [](auto& b) { b.resize(10); }, "not an ELF file"},
        {"cut in the ELF header", [](auto& b) { b.resize(sizeof(Elf64_Ehdr) - 1); }, "truncated ELF header"},
        {"cut in the section headers", [](auto& b) { b.resize(b.size() - 10); }, "section headers outside"},
        {"not ELF", [](auto& b) { b[1] = 'X'; }, "not an ELF file"},
        {"unknown class", [](auto& b) { b[EI_CLASS] = 7; }, "unknown ELF class"},
        {"other byte order", [](auto& b) { b[EI_DATA] = ELFDATA2MSB; }, "another byte order"},
        {"no section headers", [&](auto& b) { poke<Elf64_Off>(b, shOff, 0); }, "no section headers"},
        {"section headers past the end", [&](auto& b) { poke<Elf64_Off>(b, shOff, ~Elf64_Off(0) - 8); },
         "section headers outside"},
        {"too many section headers", [&](auto& b) { poke<Elf64_Half>(b, shNum, 0xFFFE); },
         "section headers outside"},
        {"section header size too small", [&](auto& b) { poke<Elf64_Half>(b, shEntSize, 8); },
         "section header size"},
        {"name table index past the headers",
         [&](auto& b) { poke<Elf64_Half>(b, shStrNdx, header_.e_shnum); }, "name table index"},
        {".rsrc data past the end", [&](auto& b) { poke<Elf64_Off>(b, rsrcOffset, b.size()); },
         "section data outside"},
        {".rsrc size past the end", [&](auto& b) { poke<Elf64_Xword>(b, rsrcSize, ~Elf64_Xword(0)); },
         "section data outside"},
        {".rsrc without file data", [&](auto& b) { poke<Elf64_Word>(b, rsrcType, SHT_NOBITS); },
         "no file data"},
        {".rsrc emptied", [&](auto& b) { poke<Elf64_Xword>(b, rsrcSize, 0); }, "holds no resources"},
        {".rsrc cut in half",
         [&](auto& b) {
             // Half the size plus two keeps the section inside the file but ends its resource data
             // partway through.
             Elf64_Xword size;
             std::memcpy(&size, &b[rsrcSize], sizeof size);
             poke<Elf64_Xword>(b, rsrcSize, size / 2 + 2);
         },
         "past the end"},
    };
    // Each damaged copy is written to the same file, because open and GetFileVersionInfoSizeW both
    // take a path.
    fixtures::TempDir dir;
    const std::string path = (dir.path() / "damaged.api").string();
    // Widening byte by byte is only correct for an ASCII path.
    std::u16string widePath(path.begin(), path.end());  // ASCII temporary folder
    for (const Case& c : cases)
    {
        auto bytes = original_;
        c.damage(bytes);
        fixtures::writeBytes(path, bytes);
        std::string error;
        EXPECT_FALSE(ResourceFile::open(path, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // Seeded with 7 so the next check shows that a failed call sets the handle to 0.
        DWORD handle = 7;
        // The version-info call on the same damaged file must refuse it as well.
        EXPECT_EQ(GetFileVersionInfoSizeW(widePath.c_str(), &handle), 0u) << c.what;
        EXPECT_EQ(handle, 0u);
    }
}

TEST(ResourceFile, RefusesFilesWithoutResources)
{
    fixtures::TempDir dir;
    const std::string text = (dir.path() / "notes.txt").string();
    fixtures::writeBytes(text, bytesOf("plain text, long enough to hold an ELF header if it were one"));
    // A file that is not ELF, a path that does not exist, and a folder join the two prepared
    // modules.
    const std::string cases[] = {
        ORVIK_TEST_NO_RSRC,  // a shared object without a .rsrc section
        ORVIK_TEST_GARBLED,  // a .rsrc section that is no resource data
        text,
        (dir.path() / "missing.api").string(),
        dir.path().string(),
    };
    for (const auto& path : cases)
    {
        std::string error;
        EXPECT_FALSE(ResourceFile::open(path, &error)) << path;
        // Every refusal names the path it was given.
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

}  // namespace
