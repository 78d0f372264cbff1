// The shell's "open" of a URL: handed to a replaceable handler, and by
// default to xdg-open with the URL as one argument, in a process that is
// not ours to wait for.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <platform/shell.h>

#include "search/test_files.h"

namespace {

using namespace search_testing;

bool Started(HINSTANCE result) { return reinterpret_cast<intptr_t>(result) > 32; }

// Puts back whatever handler was there.
class ScopedHandler
{
public:
    explicit ScopedHandler(platform::ShellExecuteHandler handler)
        : m_previous(platform::SetShellExecuteHandler(std::move(handler)))
    {
    }
    ~ScopedHandler() { platform::SetShellExecuteHandler(std::move(m_previous)); }

private:
    platform::ShellExecuteHandler m_previous;
};

TEST(ShellExecute, AHandlerReceivesTheWholeCall)
{
    std::vector<platform::ShellExecuteCall> calls;
    ScopedHandler recorder([&](const platform::ShellExecuteCall& call) {
        calls.push_back(call);
        return platform::ShellExecuteError(SE_ERR_NOASSOC);
    });
    int owner = 0;

    EXPECT_FALSE(Started(ShellExecuteW(&owner, u"open", u"iexplore.exe", u"https://h/p?q='a b'", nullptr, 3)));
    ShellExecuteW(nullptr, nullptr, u"f", nullptr, u"/d", SW_SHOW);

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].owner, &owner);
    EXPECT_EQ(calls[0].operation, u"open");
    EXPECT_EQ(calls[0].file, u"iexplore.exe");
    EXPECT_EQ(calls[0].parameters, u"https://h/p?q='a b'");
    EXPECT_EQ(calls[0].directory, u"");
    EXPECT_EQ(calls[0].showCommand, SW_SHOWMAXIMIZED);
    EXPECT_EQ(calls[1].operation, u"");
    EXPECT_EQ(calls[1].parameters, u"");
    EXPECT_EQ(calls[1].directory, u"/d");
}

TEST(ShellExecute, SettingAHandlerGivesBackThePreviousOne)
{
    int first = 0;
    ScopedHandler outer([&](const platform::ShellExecuteCall&) {
        ++first;
        return platform::ShellExecuteStarted();
    });
    platform::ShellExecuteHandler previous = platform::SetShellExecuteHandler(
        [](const platform::ShellExecuteCall&) { return platform::ShellExecuteError(2); });
    ASSERT_TRUE(previous);
    platform::SetShellExecuteHandler(std::move(previous));

    EXPECT_TRUE(Started(ShellExecuteW(nullptr, u"open", u"iexplore.exe", u"u", nullptr, 3)));
    EXPECT_EQ(first, 1);
}

// The default handler, with a stand-in xdg-open first on the PATH that
// waits until the test lets it go on, then writes down its arguments, its
// parent and its session.
class DefaultBrowser : public ::testing::Test
{
protected:
    DefaultBrowser() : m_path("PATH", m_bin.path() + ":" + (getenv("PATH") ? getenv("PATH") : ""))
    {
        m_record = m_bin.path() + "/record";
        m_go = m_bin.path() + "/go";
        const std::string script = m_bin.path() + "/xdg-open";
        WriteFile(script, R"(#!/bin/sh
dir="${0%/*}"
i=0
while [ ! -e "$dir/go" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
if [ -e "$dir/go" ]; then
  { echo "$#"; printf '%s\n' "$1"; cut -d' ' -f4,6 /proc/$$/stat; } > "$dir/record.part"
else
  echo 'never let go' > "$dir/record.part"
fi
mv "$dir/record.part" "$dir/record"
)");
        chmod(script.c_str(), 0755);
    }

    // Lets the stand-in go on, and gives what it wrote once it has; empty
    // if it never ran.
    std::vector<std::string> record()
    {
        WriteFile(m_go, "");
        for (int i = 0; i < 600 && !std::filesystem::exists(m_record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::istringstream lines(ReadFile(m_record));
        std::vector<std::string> result;
        for (std::string line; std::getline(lines, line);)
            result.push_back(line);
        return result;
    }

    TempFolder m_bin{"bin \xC3\xA9"};
    ScopedEnv m_path;
    std::string m_record;
    std::string m_go;
};

// The stand-in only goes on once ShellExecuteW has returned: a call that
// waited for the browser would find it gone without doing its work.
TEST_F(DefaultBrowser, OpensTheUrlAsOneArgumentInADetachedProcessWithoutWaitingForIt)
{
    const char16_t* url = u"https://127.0.0.1:8443/Home/Search?latex='a b;$(x)'&pageIndex=1";

    EXPECT_TRUE(Started(ShellExecuteW(nullptr, u"open", u"iexplore.exe", url, nullptr, SW_SHOWMAXIMIZED)));

    const auto lines = record();
    ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], U8(std::u16string(url)));
    std::istringstream stat(lines[2]);
    pid_t parent = 0, session = 0;
    stat >> parent >> session;
    EXPECT_NE(parent, getpid());
    EXPECT_NE(session, getsid(0));
}

TEST_F(DefaultBrowser, OtherVerbsAndFilesAreNotOpened)
{
    EXPECT_EQ(ShellExecuteW(nullptr, u"edit", u"iexplore.exe", u"u", nullptr, 3),
              platform::ShellExecuteError(SE_ERR_NOASSOC));
    EXPECT_EQ(ShellExecuteW(nullptr, u"open", u"notepad.exe", u"u", nullptr, 3),
              platform::ShellExecuteError(SE_ERR_NOASSOC));
    EXPECT_EQ(ShellExecuteW(nullptr, u"open", u"iexplore.exe", u"", nullptr, 3),
              platform::ShellExecuteError(SE_ERR_NOASSOC));
    EXPECT_FALSE(std::filesystem::exists(m_record));
}

// When xdg-open cannot be started the call says so, and errno says why.
TEST(ShellExecuteBrowserNotStarted, ReportsTheFailureAndItsCause)
{
    const std::string kUrl = "https://127.0.0.1:8443/Home/Search?latex='x'&pageIndex=1";
    struct Case
    {
        const char* what;
        const char* xdgOpen; // the stand-in's content; null for none on the PATH
        std::string url;
        int error;
    } cases[] = {
        {"no xdg-open", nullptr, kUrl, ENOENT},
        {"a URL too long for one argument", "#!/bin/sh\nexit 0\n",
         "https://127.0.0.1:8443/Home/Search?latex='" + std::string(200000, 'x') + "'&pageIndex=1", E2BIG},
        {"an xdg-open without a #! line", "exit 0\n", kUrl, ENOEXEC},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder bin;
        const std::string xdgOpen = bin.path() + "/xdg-open";
        if (c.xdgOpen)
        {
            WriteFile(xdgOpen, c.xdgOpen);
            chmod(xdgOpen.c_str(), 0755);
        }
        ScopedEnv path("PATH", bin.path());
        errno = 0;
        EXPECT_EQ(ShellExecuteW(nullptr, u"open", u"IEXPLORE.EXE", U16(c.url).c_str(), nullptr, 3),
                  platform::ShellExecuteError(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(errno, c.error);
    }
}

} // namespace
