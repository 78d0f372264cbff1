// The utilities on the UNO runtime's file functions: temporary names,
// file checks, file URLs, and the time stamp with its formatting.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <regex>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/utilities.h"
#include "search/test_files.h"
#include "utilities/failing_allocations.h"

namespace {

using namespace search_testing;
using rtl::OUString;

class TempFilePath : public ::testing::Test
{
protected:
    // The folder that holds a temporary path, which must be a new folder,
    // empty, private to the user, directly inside the temporary folder.
    std::string privateFolderOf(const OUString& strPath)
    {
        const std::filesystem::path folder = std::filesystem::path(U8(strPath)).parent_path();
        EXPECT_EQ(folder.parent_path().string(), m_temp.path());
        struct stat status {};
        EXPECT_EQ(lstat(folder.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the name's file was left behind";
        return folder.string();
    }

    // A folder name with a space, non-ASCII letters and a dot.
    TempFolder m_temp{"t\xC3\xA9mp \xE6\x95\xB0.d"};
    ScopedEnv m_tmpdir{"TMPDIR", m_temp.path()};
};

TEST_F(TempFilePath, GivesAFreeNameInANewPrivateFolderWithTheExtension)
{
    OUString strPath;
    ASSERT_TRUE(MakeTempFilePath(strPath, "json"));

    privateFolderOf(strPath);
    const std::filesystem::path path(U8(strPath));
    EXPECT_EQ(path.extension().string(), ".json");
    EXPECT_FALSE(path.stem().string().empty());
    EXPECT_THAT(path.stem().string(), ::testing::Not(::testing::HasSubstr(".")));

    RemoveTempFolder(strPath);
    EXPECT_TRUE(m_temp.entries().empty());
}

TEST_F(TempFilePath, NamesAndFoldersDiffer)
{
    std::set<std::string> names;
    std::set<std::string> folders;
    for (int i = 0; i < 20; ++i)
    {
        OUString strPath;
        ASSERT_TRUE(MakeTempFilePath(strPath, "png"));
        names.insert(U8(strPath));
        folders.insert(privateFolderOf(strPath));
        RemoveTempFolder(strPath);
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(folders.size(), 20u);
    EXPECT_TRUE(m_temp.entries().empty());
}

TEST_F(TempFilePath, TmpInAnyCaseKeepsTheRuntimesName)
{
    for (const char* extension : {"tmp", "TMP", "Tmp"})
    {
        OUString strPath;
        ASSERT_TRUE(MakeTempFilePath(strPath, OUString::createFromAscii(extension)));
        privateFolderOf(strPath);
        const std::filesystem::path path(U8(strPath));
        EXPECT_NE(path.extension().string(), std::string(".") + extension) << "the runtime's name was changed";
        RemoveTempFolder(strPath);
    }
    EXPECT_TRUE(m_temp.entries().empty());
}

TEST_F(TempFilePath, TheFolderGoesWithTheFile)
{
    OUString strPath;
    ASSERT_TRUE(MakeTempFilePath(strPath, "json"));
    const std::string path = U8(strPath);
    WriteFile(path, "x");

    // A file in it keeps the folder.
    RemoveTempFolder(strPath);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));

    DeleteTempFile(strPath);
    EXPECT_TRUE(m_temp.entries().empty());

    // A path that MakeTempFilePath did not make leaves its folder, however
    // empty, alone; the temporary folder itself is one.
    DeleteTempFile(OU(m_temp.path() + "/x.json"));
    DeleteTempFile(OUString());
    EXPECT_TRUE(std::filesystem::is_directory(m_temp.path()));
}

TEST_F(TempFilePath, TheHolderDeletesTheFileAndOnlyItsOwnFolder)
{
    OUString strPath;
    ASSERT_TRUE(MakeTempFilePath(strPath, "png"));
    WriteFile(U8(strPath), "x");
    const std::string foreign = m_temp.path() + "/x.png";
    WriteFile(foreign, "x");
    {
        const TempFileHolder made(strPath);
        const TempFileHolder other(OU(foreign));
        const TempFileHolder nothing{OUString()};
    }
    EXPECT_TRUE(m_temp.entries().empty());
    EXPECT_TRUE(std::filesystem::is_directory(m_temp.path()));

    ASSERT_TRUE(MakeTempFilePath(strPath, "png"));
    WriteFile(U8(strPath), "x");
    TempFileHolder(strPath).release();
    EXPECT_TRUE(std::filesystem::is_regular_file(U8(strPath)));
    DeleteTempFile(strPath);
}

// The holder's deletion runs while a std::bad_alloc unwinds, when memory
// is short: a second throw there would end the process.
TEST_F(TempFilePath, TheHolderDeletesWhileAllocationsFail)
{
    OUString strPath;
    ASSERT_TRUE(MakeTempFilePath(strPath, "png"));
    WriteFile(U8(strPath), "x");

    utilities_testing::FailingAllocations failing;
    bool bThrown = false;
    try
    {
        const TempFileHolder holder(strPath);
        failing.arm();
        ::operator delete(::operator new(64));
    }
    catch (const std::bad_alloc&)
    {
        bThrown = true;
    }
    failing.disarm();

    EXPECT_TRUE(bThrown);
    EXPECT_EQ(1u, failing.refused()) << "the holder allocated while it deleted";
    EXPECT_TRUE(m_temp.entries().empty());
}

TEST_F(TempFilePath, FailureLeavesThePathAsItWas)
{
    ScopedEnv missing("TMPDIR", m_temp.path() + "/missing");
    OUString strPath = "unchanged";

    EXPECT_FALSE(MakeTempFilePath(strPath, "json"));
    EXPECT_EQ(U8(strPath), "unchanged");
}

TEST(FileExists, OnlyForARegularFileThatOpensForReading)
{
    TempFolder folder;
    const std::string path = folder.path() + "/\xE5\x9B\xBE 1.png";
    const std::string link = folder.path() + "/link.png";
    const std::string fifo = folder.path() + "/fifo.png";
    WriteFile(path, "x");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_FALSE(FileExists(OUString()));
    EXPECT_FALSE(FileExists(OU(folder.path() + "/missing.png")));
    EXPECT_FALSE(FileExists("relative.png"));
    EXPECT_FALSE(FileExists(OU(folder.path()))) << "a folder is no file, though open(2) reads it here";
    // No writer will ever come: a blocking open would never return.
    EXPECT_FALSE(FileExists(OU(fifo)));
    EXPECT_TRUE(FileExists(OU(path)));
    EXPECT_TRUE(FileExists(OU(link)));
}

TEST(FileExists, LeavesTheFileClosed)
{
    TempFolder folder;
    const std::string path = folder.path() + "/file";
    WriteFile(path, "x");
    auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto before = openFiles();

    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(FileExists(OU(path)));

    EXPECT_EQ(openFiles(), before);
}

TEST(SystemPathToFileUrl, EscapesWhatAUrlMust)
{
    EXPECT_EQ(U8(SystemPathToFileUrl(OU("/tmp/a b/\xC3\xA4.png"))), "file:///tmp/a%20b/%C3%A4.png");
}

std::string Format(const char16_t* format, int a, int b, int c, int d, int e, int f)
{
    sal_Unicode buffer[kFormatBufferSize];
    for (auto& unit : buffer)
        unit = 'x';
    FormatString(buffer, reinterpret_cast<const sal_Unicode*>(format), a, b, c, d, e, f);
    return U8(OUString(buffer));
}

TEST(FormatString, WritesTheFormatIntoTheBuffer)
{
    EXPECT_EQ(Format(u"%04d-%02d-%02d %02d:%02d:%02d", 2026, 1, 2, 3, 4, 5), "2026-01-02 03:04:05");
    EXPECT_EQ(Format(u"\u5E74 %d \U0001D11E%d%d%d%d%d", 1, 2, 3, 4, 5, 6), "\xE5\xB9\xB4 1 \xF0\x9D\x84\x9E" "23456");
    EXPECT_EQ(Format(u"%%%i %u %x %X %#o %-3d|", 1, 2, 255, 255, 8, 7), "%1 2 ff FF 010 7  |");
    EXPECT_EQ(Format(u"%+.3d % 5i %08x%d%d%d", -4, 5, 0xbeef, 1, 2, 3), "-004     5 0000beef123");
}

// The C library would read a text argument as 32-bit wchar_t text and run
// past the end of the UTF-16; such a format writes nothing.
TEST(FormatString, AFormatThatTakesMoreThanIntsLeavesTheBufferEmpty)
{
    const sal_Unicode text[] = {'a', 'b', 0};
    for (const char16_t* format : {u"%ls", u"%s", u"%S", u"%c", u"%lc", u"%C", u"x %5.1ls y", u"%n", u"%p", u"%f",
                                   u"%*d", u"%ld", u"%lld", u"%hd", u"%zu", u"%1$d", u"%d %", u"%\u4E25"})
    {
        sal_Unicode buffer[kFormatBufferSize];
        for (auto& unit : buffer)
            unit = 'x';
        FormatString(buffer, reinterpret_cast<const sal_Unicode*>(format), text);
        EXPECT_EQ(buffer[0], 0) << U8(std::u16string(format));
    }
}

TEST(FormatString, ATextThatDoesNotFitLeavesTheBufferEmpty)
{
    const std::u16string fits(127 - 6, u'a');
    const std::u16string tooLong(128 - 6, u'a');
    EXPECT_EQ(Format((fits + u"%d%d%d%d%d%d").c_str(), 1, 2, 3, 4, 5, 6).size(), 127u);
    EXPECT_EQ(Format((tooLong + u"%d%d%d%d%d%d").c_str(), 1, 2, 3, 4, 5, 6), "");
}

// A POSIX zone in which the moment `now` reads hh:mm:ss on the clock; the
// hour is never UTC's, so a stamp in UTC would differ.
std::string ZoneShowing(time_t now, int hh, int mm, int ss)
{
    long target = hh * 3600L + mm * 60L + ss;
    const long utc = static_cast<long>(now % 86400);
    if (utc / 3600 == hh)
        target = (target + 4 * 3600L) % 86400;
    const long offset = utc - target; // POSIX: local time = UTC - offset
    const long magnitude = offset < 0 ? -offset : offset;
    char zone[32];
    std::snprintf(zone, sizeof zone, "ORV%c%02ld:%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                  magnitude / 60 % 60, magnitude % 60);
    return zone;
}

TEST(FormatLocalTime, IsTheLocalTimePadded)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const time_t now = time(nullptr);
        // Single-digit clock fields (03:04:05, or 07:04:05 when UTC's
        // hour is 3), which the stamp must pad.
        ScopedEnv zone("TZ", ZoneShowing(now, 3, 4, 5));
        tzset();
        const std::string stamp = U8(FormatLocalTime());
        if (time(nullptr) != now)
            continue; // the second turned meanwhile
        tm local{};
        localtime_r(&now, &local);
        char expected[32];
        strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
        EXPECT_EQ(stamp, expected);
        EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\d 0[37]:04:05)"))) << stamp;
        break;
    }
    tzset();
}

} // namespace
