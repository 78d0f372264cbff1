// The shell's "open" of a URL: handed to a replaceable handler, and by
// default to xdg-open with the URL as one argument, in a process that is
// not ours to wait for.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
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
// writes to its standard output and error, waits until the test lets it go
// on, then writes down its arguments, its parent, its session, its
// blocked and ignored signals and its TMPDIR.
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
echo 'the browser says hello'
echo 'the browser complains' >&2
i=0
while [ ! -e "$dir/go" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
if [ -e "$dir/go" ]; then
  { echo "$#"; printf '%s\n' "$1"; cut -d' ' -f4,6 /proc/$$/stat; grep -E '^Sig(Blk|Ign):' /proc/$$/status;
    echo "TMPDIR=${TMPDIR-(unset)}"; } \
    > "$dir/record.part"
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
    ASSERT_EQ(lines.size(), 6u) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], U8(std::u16string(url)));
    std::istringstream stat(lines[2]);
    pid_t parent = 0, session = 0;
    stat >> parent >> session;
    EXPECT_NE(parent, getpid());
    EXPECT_NE(session, getsid(0));
}

// As `orvik-host run --open | cat`: the reader of the caller's output
// sees its end once the call has returned, though the browser lives on;
// and the browser gets none of the caller's blocked or ignored signals.
TEST_F(DefaultBrowser, KeepsNoneOfTheCallersOutputAndSignals)
{
    int ends[2];
    ASSERT_EQ(0, pipe2(ends, O_CLOEXEC));
    sigset_t usr1;
    sigset_t callersMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    struct sigaction ignore {};
    struct sigaction callersUsr2 {};
    ignore.sa_handler = SIG_IGN;
    std::cout.flush();
    std::fflush(nullptr);
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);

    pthread_sigmask(SIG_BLOCK, &usr1, &callersMask);
    sigaction(SIGUSR2, &ignore, &callersUsr2);
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    const HINSTANCE result = ShellExecuteW(nullptr, u"open", u"iexplore.exe", u"https://h/p", nullptr, 3);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    sigaction(SIGUSR2, &callersUsr2, nullptr);
    pthread_sigmask(SIG_SETMASK, &callersMask, nullptr);
    close(savedOut);
    close(savedErr);
    close(ends[1]);
    EXPECT_TRUE(Started(result));

    // The end of the pipe, or the first thing the browser wrote to it.
    std::string written;
    bool ended = false;
    pollfd reader{ends[0], POLLIN, 0};
    if (poll(&reader, 1, 10000) == 1)
    {
        char buffer[256];
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        ended = got == 0;
        if (got > 0)
            written.assign(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    EXPECT_TRUE(ended) << written;

    const auto lines = record();
    ASSERT_EQ(lines.size(), 6u) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[3], "SigBlk:\t0000000000000000");
    EXPECT_EQ(lines[4], "SigIgn:\t0000000000000000");
}

// A descriptor the caller left open without close-on-exec (one it was
// started with, or a library's) does not reach the browser: the reader at
// the other end of a pipe sees its end once the caller has closed its own,
// though the browser lives on.
TEST_F(DefaultBrowser, KeepsNoneOfTheCallersDescriptors)
{
    int ends[2];
    ASSERT_EQ(0, pipe2(ends, O_CLOEXEC));
    const int leftOpen = fcntl(ends[1], F_DUPFD, 10);
    close(ends[1]);
    ASSERT_GE(leftOpen, 10);
    ASSERT_EQ(0, fcntl(leftOpen, F_GETFD) & FD_CLOEXEC);

    EXPECT_TRUE(Started(ShellExecuteW(nullptr, u"open", u"iexplore.exe", u"https://h/p", nullptr, 3)));
    close(leftOpen);

    pollfd reader{ends[0], POLLIN, 0};
    char byte;
    EXPECT_TRUE(poll(&reader, 1, 10000) == 1 && read(ends[0], &byte, 1) == 0) << "the browser holds the pipe";
    close(ends[0]);
    EXPECT_EQ(record().size(), 6u);
}

// The browser outlives the caller's temporary folder: it is started with
// the one it is given, or none, while the caller's own environment, which
// other threads may be reading, stays as it was.
TEST_F(DefaultBrowser, StartsWithTheEnvironmentChangesItIsGiven)
{
    ScopedEnv callers("TMPDIR", "/tmp/the caller's own");
    const platform::ShellExecuteCall call{nullptr, u"open", u"iexplore.exe", u"https://h/p", u"", SW_SHOW};
    const struct
    {
        std::optional<std::string> tmpDir;
        std::string seen;
    } cases[] = {{"/home/user/tëmp", "TMPDIR=/home/user/tëmp"}, {std::nullopt, "TMPDIR=(unset)"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seen);
        std::filesystem::remove(m_go);
        std::filesystem::remove(m_record);
        EXPECT_TRUE(Started(platform::ShellExecuteDefault(call, {{"TMPDIR", c.tmpDir}})));
        EXPECT_STREQ(getenv("TMPDIR"), "/tmp/the caller's own");
        const auto lines = record();
        ASSERT_EQ(lines.size(), 6u) << (lines.empty() ? "" : lines[0]);
        EXPECT_EQ(lines[5], c.seen);
    }
    // Without changes, the caller's environment.
    std::filesystem::remove(m_go);
    std::filesystem::remove(m_record);
    EXPECT_TRUE(Started(platform::ShellExecuteDefault(call)));
    const auto lines = record();
    ASSERT_EQ(lines.size(), 6u) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[5], "TMPDIR=/tmp/the caller's own");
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
