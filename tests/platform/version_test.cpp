// The version functions on a module that embeds Tarvenix.rc, reached by a
// UTF-16 path through a folder with a space and non-ASCII letters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "fixtures.h"
#include "platform/version.h"

namespace {

// Widens each char to one char16_t unit, which keeps the text unchanged only for ASCII input.
std::u16string widen(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

class ModuleVersion : public testing::Test
{
protected:
    void SetUp() override
    {
        // A folder name with a space and non-ASCII letters, which the UTF-16 path must carry
        // through to the file.
        const auto folder = dir_.path() / u8"Prüfung 文件";
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(ORVIK_TEST_MODULE, folder / "Tarvenix.api");
        // The temporary folder's own name is ASCII.
        path_ = widen(dir_.path().string()) + u"/Prüfung 文件/Tarvenix.api";
    }

    std::vector<uint8_t> versionBlock()
    {
        // Starts at 99 so that the check below shows the size call writes zero into it.
        DWORD handle = 99;
        const DWORD size = GetFileVersionInfoSizeW(path_.c_str(), &handle);
        EXPECT_EQ(handle, 0u);
        EXPECT_GT(size, 0u);
        std::vector<uint8_t> block(size);
        EXPECT_EQ(GetFileVersionInfoW(path_.c_str(), handle, size, block.data()), TRUE);
        return block;
    }

    fixtures::TempDir dir_;
    std::u16string path_;
};

TEST_F(ModuleVersion, RootBlockGivesTheModuleVersion)
{
    const auto block = versionBlock();
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_EQ(VerQueryValueW(block.data(), u"\\", &value, &length), TRUE);
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    ASSERT_NE(value, nullptr);
    const auto* start = static_cast<const uint8_t*>(value);
    ASSERT_TRUE(start >= block.data() && start + length <= block.data() + block.size());
    VS_FIXEDFILEINFO info;
    // Copied out rather than read in place, since a pointer into a byte vector need not be aligned
    // for the struct.
    std::memcpy(&info, value, sizeof info);
    EXPECT_EQ(info.dwSignature, VS_FFI_SIGNATURE);
    // Both product and file version must read 4.5.6.2111, most significant word first.
    for (auto [ms, ls] : {std::pair{info.dwProductVersionMS, info.dwProductVersionLS},
                          std::pair{info.dwFileVersionMS, info.dwFileVersionLS}})
    {
        EXPECT_EQ(HIWORD(ms), 4);
        EXPECT_EQ(LOWORD(ms), 5);
        EXPECT_EQ(HIWORD(ls), 6);
        EXPECT_EQ(LOWORD(ls), 2111);
    }
}

// The value of a String entry: its key, then the value, DWORD-aligned
// within the block.
std::u16string stringValue(const std::vector<uint8_t>& block, const std::u16string& key)
{
    // The key and its terminating null as 16-bit units, low byte first, the same order in which
    // the value is read below.
    std::vector<uint8_t> pattern;
    for (char16_t c : key + u'\0') fixtures::put16(pattern, c);
    auto at = std::search(block.begin(), block.end(), pattern.begin(), pattern.end());
    if (at == block.end()) return u"<no such key>";
    size_t pos = size_t(at - block.begin()) + pattern.size();
    // Rounds up to a multiple of 4: a key ending at byte 38 puts the value at 40, one ending at 40
    // leaves it there.
    pos = (pos + 3) & ~size_t(3);
    std::u16string value;
    // Reads little-endian units until a zero unit, or until fewer than two bytes remain.
    for (; pos + 1 < block.size() && (block[pos] | block[pos + 1]); pos += 2)
        value += char16_t(block[pos] | (block[pos + 1] << 8));
    return value;
}

TEST_F(ModuleVersion, StringTableNamesTheModule)
{
    const auto block = versionBlock();
    const std::pair<std::u16string, std::u16string> expected[] = {
        {u"FileDescription", u"Orvik Tarvenix"}, {u"InternalName", u"Orvik Tarvenix"},
        {u"ProductName", u"Orvik Tarvenix"},     {u"OriginalFilename", u"Tarvenix.api"},
        {u"FileVersion", u"4, 5, 6, 2111"},      {u"ProductVersion", u"4, 5, 6, 2111"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(stringValue(block, key), value) << std::string(key.begin(), key.end());
}

// A buffer smaller than the information gets its beginning, and a query
// on it stays inside the buffer.
TEST_F(ModuleVersion, ShortBufferIsCutWithoutOverrun)
{
    constexpr uint8_t kGuard = 0xA5;
    // 60 bytes for the call plus 16 guard bytes that must stay untouched.
    std::vector<uint8_t> buffer(60 + 16, kGuard);
    ASSERT_EQ(GetFileVersionInfoW(path_.c_str(), 0, 60, buffer.data()), TRUE);
    for (size_t i = 60; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuard) << i;
    // Non-null and nonzero on purpose, so the checks below show that a failing query clears both.
    LPVOID value = &buffer;
    UINT length = 5;
    // 60 bytes cover the 6-byte header and the key padded to 40, but the 52-byte fixed information
    // reaches byte 92, so the root query fails.
    EXPECT_EQ(VerQueryValueW(buffer.data(), u"\\", &value, &length), FALSE);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(value, nullptr);

    EXPECT_EQ(GetFileVersionInfoW(path_.c_str(), 0, 4, buffer.data()), FALSE);
    EXPECT_EQ(GetFileVersionInfoW(path_.c_str(), 0, 100, nullptr), FALSE);
}

TEST(Version, FilesWithoutVersionGiveZero)
{
    fixtures::TempDir dir;
    // A path ending in a lone high surrogate, which has no UTF-8 form.
    const std::u16string noSurrogatePair = widen(ORVIK_TEST_MODULE) + u"\xD800";
    const std::u16string paths[] = {
        widen(ORVIK_TEST_NO_RSRC),                           // no .rsrc section
        widen(ORVIK_TEST_GARBLED),                           // a garbled one
        widen(fixtures::pluginFile("TarvenixRes_CHS.dll")),  // resources, no version
        widen((dir.path() / "missing.api").string()),
        noSurrogatePair,
    };
    std::vector<uint8_t> buffer(4096);
    for (const auto& path : paths)
    {
        const std::string shown(path.begin(), path.end());
        // Nonzero beforehand, so a zero afterward shows each failing size call still sets it.
        DWORD handle = 3;
        EXPECT_EQ(GetFileVersionInfoSizeW(path.c_str(), &handle), 0u) << shown;
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(GetFileVersionInfoW(path.c_str(), 0, DWORD(buffer.size()), buffer.data()), FALSE) << shown;
    }
    EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, nullptr), 0u);
}

// Blocks that are not a root version block with fixed information.
TEST(Version, QueryRefusesBlocksWithoutFixedInfo)
{
    // Builds a minimal root block: length, value length and type, the null-terminated key, padding
    // to 4 bytes, then a VS_FIXEDFILEINFO that starts with the given signature and is zeroed after
    // it.
    auto rootBlock = [](const std::u16string& key, WORD valueLength, DWORD signature) {
        std::vector<uint8_t> b;
        fixtures::put16(b, 0), fixtures::put16(b, valueLength), fixtures::put16(b, 0);
        for (char16_t c : key + u'\0') fixtures::put16(b, c);
        while (b.size() % 4) b.push_back(0);
        fixtures::put32(b, signature);
        b.resize(b.size() + sizeof(VS_FIXEDFILEINFO) - 4, 0);
        // Only the low byte takes the length: for this key it is 40 + 52 = 92, which fits.
        b[0] = uint8_t(b.size());
        return b;
    };
    // 52 is sizeof(VS_FIXEDFILEINFO), the value length a root block declares.
    const auto good = rootBlock(u"VS_VERSION_INFO", 52, VS_FFI_SIGNATURE);
    LPVOID value;
    UINT length;
    ASSERT_EQ(VerQueryValueW(good.data(), u"\\", &value, &length), TRUE);
    EXPECT_EQ(VerQueryValueW(good.data(), u"\\StringFileInfo", &value, &length), FALSE);

    // Each block spoils one thing: the key, the value length or the signature.
    const std::vector<uint8_t> bad[] = {
        rootBlock(u"VS_VERSION_INFX", 52, VS_FFI_SIGNATURE),
        rootBlock(u"VS_VERSION_INFO", 0, VS_FFI_SIGNATURE),
        rootBlock(u"VS_VERSION_INFO", 52, 0xFEEF04BC),
    };
    for (const auto& block : bad)
    {
        EXPECT_EQ(VerQueryValueW(block.data(), u"\\", &value, &length), FALSE);
        EXPECT_EQ(length, 0u);
    }
    auto shortBlock = good;
    // Declaring 91 of the 92 bytes leaves the fixed information running past the block's stated
    // end.
    shortBlock[0] = uint8_t(good.size() - 1);
    EXPECT_EQ(VerQueryValueW(shortBlock.data(), u"\\", &value, &length), FALSE);
    EXPECT_EQ(VerQueryValueW(good.data(), nullptr, &value, &length), FALSE);
}

}  // namespace
