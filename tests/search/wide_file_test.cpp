// Wide-path file open and delete: UTF-8 names on disk, the C modes, and
// the exclusive create that never goes through what is already there.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <platform/wide_file.h>

#include "search/test_files.h"

namespace {

using namespace search_testing;
using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Converts path to UTF-16, calls _wfopen_s and returns the stream owned by a unique_ptr that
// closes it with fclose. raw starts as a non-null value so the check below can show that _wfopen_s
// itself sets the output to null when it fails.
File Open(const std::string& path, const char16_t* mode, errno_t* error)
{
    FILE* raw = reinterpret_cast<FILE*>(1);
    *error = _wfopen_s(&raw, U16(path).c_str(), mode);
    if (*error != 0)
    {
        EXPECT_EQ(raw, nullptr);
    }
    // On error the returned pointer is null, and unique_ptr never calls fclose on a null pointer.
    return File(*error == 0 ? raw : nullptr, &std::fclose);
}

class WideFile : public ::testing::Test
{
protected:
    TempFolder m_folder;
    std::string m_path = m_folder.path() + "/\xE7\xAD\x94\xE6\xA1\x88 a.json"; // "答案 a.json"
};

TEST_F(WideFile, WritesAndReadsUnderTheUtf8Name)
{
    errno_t error = 0;
    {
        File file = Open(m_path, u"w", &error);
        ASSERT_EQ(error, 0);
        // The inner scope closes the file, flushing "answer" to disk before ReadFile reads it.
        std::fputs("answer", file.get());
    }
    EXPECT_EQ(ReadFile(m_path), "answer");

    File file = Open(m_path, u"rb", &error);
    ASSERT_EQ(error, 0);
    char back[16] = {};
    // Asking for 16 bytes and getting 6 shows the read stops at the end of the six-byte file.
    EXPECT_EQ(std::fread(back, 1, sizeof back, file.get()), 6u);
}

TEST_F(WideFile, PlainWriteTruncates)
{
    WriteFile(m_path, "old contents");
    errno_t error = 0;
    // The returned File is a temporary, so the stream is closed at the end of this statement,
    // before the file is read back.
    Open(m_path, u"wt", &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadFile(m_path), "");
}

TEST_F(WideFile, ExclusiveCreateRefusesWhatIsThere)
{
    errno_t error = 0;
    // The comma expression opens and closes the file, then yields the error code.
    ASSERT_EQ((Open(m_path, u"wx", &error), error), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(m_path));

    WriteFile(m_path, "planted");
    Open(m_path, u"wx", &error);
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(ReadFile(m_path), "planted");
}

TEST_F(WideFile, ExclusiveCreateDoesNotFollowLinks)
{
    const std::string target = m_folder.path() + "/target";
    const std::string dangling = m_folder.path() + "/nothing";
    WriteFile(target, "target");
    for (const std::string& pointsTo : {target, dangling})
    {
        std::filesystem::remove(m_path);
        ASSERT_EQ(symlink(pointsTo.c_str(), m_path.c_str()), 0);
        errno_t error = 0;
        Open(m_path, u"wx", &error);
        EXPECT_EQ(error, EEXIST) << pointsTo;
    }
    EXPECT_EQ(ReadFile(target), "target");
    EXPECT_FALSE(std::filesystem::exists(dangling));
}

TEST_F(WideFile, BadModesAndPathsAreRefused)
{
    errno_t error = 0;
    // Each mode is malformed: empty, an unknown letter, x with a read mode, a repeated w, a
    // repeated plus, a repeated b.
    for (const char16_t* mode : {u"", u"q", u"rx", u"ww", u"r++", u"wbb"})
    {
        Open(m_path, mode, &error);
        EXPECT_EQ(error, EINVAL) << U8(std::u16string(mode));
    }
    // A lone low surrogate has no UTF-8 form, so the path is refused with EINVAL.
    const char16_t unpaired[] = {u'a', char16_t(0xDC00), 0};
    FILE* raw = nullptr;
    EXPECT_EQ(_wfopen_s(&raw, unpaired, u"w"), EINVAL);
    EXPECT_EQ(_wfopen_s(nullptr, U16(m_path).c_str(), u"w"), EINVAL);
    Open(m_folder.path() + "/missing/x", u"rb", &error);
    EXPECT_EQ(error, ENOENT);
}

TEST_F(WideFile, DeleteRemovesTheFileOrTheLinkOnly)
{
    const std::string target = m_folder.path() + "/target";
    WriteFile(target, "target");
    ASSERT_EQ(symlink(target.c_str(), m_path.c_str()), 0);

    // Deleting the link removes only the link; the target keeps its contents.
    EXPECT_TRUE(DeleteFileW(U16(m_path).c_str()));
    EXPECT_FALSE(std::filesystem::is_symlink(m_path));
    EXPECT_EQ(ReadFile(target), "target");

    EXPECT_TRUE(DeleteFileW(U16(target).c_str()));
    // A second delete of the same path fails because nothing is left there.
    EXPECT_FALSE(DeleteFileW(U16(target).c_str()));
}

} // namespace
