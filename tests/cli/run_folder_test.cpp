// The run's private folder: where it is made, that it goes however the run
// ends, and that a signal ends the run by that same signal without racing
// the work it cleans up after.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <cli/run_folder.h>
#include <cli/safe_output.h>

#include "cli_fixture.h"

namespace {

using namespace cli_testing;
using Names = std::vector<std::string>;

// TMPDIR as the test found it, put back afterwards.
class TmpDirTest : public FolderTest
{
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        if (const char* value = ::getenv("TMPDIR"))
            m_saved = value;
    }
    void TearDown() override
    {
        if (m_saved)
            ::setenv("TMPDIR", m_saved->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        FolderTest::TearDown();
    }

    static void setTmpDir(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv("TMPDIR", value->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> m_saved;
};

TEST_F(TmpDirTest, IsReadAsGlibcReadsIt)
{
    char current[PATH_MAX];
    ASSERT_NE(::getcwd(current, sizeof current), nullptr);
    const struct
    {
        std::optional<std::string> tmpDir;
        std::optional<std::string> folder;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"/var/tmp", "/var/tmp"},
        {"my tmp", std::string(current) + "/my tmp"},
    };
    for (const auto& c : cases)
    {
        setTmpDir(c.tmpDir);
        EXPECT_EQ(cli::UserTemporaryFolder(), c.folder) << c.tmpDir.value_or("(unset)");
    }
}

TEST_F(TmpDirTest, TheRunsFolderIsPrivateAndGoesWithAllInIt)
{
    for (const std::optional<std::string>& tmpDir : {std::optional<std::string>(m_folder), std::optional<std::string>()})
    {
        setTmpDir(tmpDir);
        std::string made;
        {
            cli::RunFolder folder("cli-test-");
            made = folder.path();
            EXPECT_EQ(made.rfind(tmpDir.value_or("/tmp") + "/cli-test-", 0), 0u) << made;
            EXPECT_EQ(folder.userTemporaryFolder(), tmpDir);
            ASSERT_NE(::getenv("TMPDIR"), nullptr);
            EXPECT_EQ(::getenv("TMPDIR"), made);
            struct stat info;
            ASSERT_EQ(::stat(made.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0700u);
            ASSERT_EQ(::mkdir((made + "/private").c_str(), 0700), 0);
            ASSERT_EQ(::mkdir((made + "/private/deeper").c_str(), 0700), 0);
            WriteFile(made + "/private/deeper/answer.json", "{}");
            WriteFile(made + "/key.pem", "key");
        }
        EXPECT_FALSE(std::filesystem::exists(made)) << made;
        if (tmpDir)
            EXPECT_EQ(::getenv("TMPDIR"), *tmpDir);
        else
            EXPECT_EQ(::getenv("TMPDIR"), nullptr);
    }
}

// The run is stopped in the middle of writing an output: the signal's
// cleanup must neither let it finish nor leave its half-written file.
TEST_F(TmpDirTest, ASignalWhileAnOutputIsWrittenKeepsTheOldFile)
{
    WriteFile(path("out.png"), "old content");
    ASSERT_EQ(::mkdir(path("tmp").c_str(), 0700), 0);
    setTmpDir(path("tmp"));
    const std::string target = path("out.png");
    EXPECT_EXIT(
        {
            cli::RunFolder folder("cli-test-");
            WriteFile(folder.path() + "/work.png", "work");
            std::string error;
            auto output = cli::SafeOutput::Open(target, error);
            output->commit(
                [](int fd) {
                    const char half[] = "new cont";
                    (void)!::write(fd, half, sizeof half - 1);
                    ::raise(SIGTERM);
                    // Stopped in here; the rest would make the file whole.
                    ::sleep(10);
                    const char rest[] = "ent";
                    return ::write(fd, rest, sizeof rest - 1) == 3;
                },
                error);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(ReadFile(path("out.png")), "old content");
    EXPECT_EQ(names(), (Names{"out.png", "tmp"}));
    EXPECT_TRUE(names(path("tmp")).empty());
}

// Ended by the signal itself, with its default action, so that a shell
// sees 128 + its number and a script around the program stops as well;
// those whose default dumps a core (SIGQUIT, SIGXCPU, SIGXFSZ) without
// one, also where cores are allowed (one would be left in the test's
// folder). Every signal that would end the process cleans up first: a
// timer's, a limit's, a user's, a real-time one.
TEST_F(TmpDirTest, ASignalEndsTheRunByItself)
{
    setTmpDir(m_folder);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF,
                             SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 4, SIGRTMIN + 6, SIGRTMAX})
    {
        EXPECT_EXIT(
            {
                struct rlimit core;
                if (::getrlimit(RLIMIT_CORE, &core) == 0)
                {
                    core.rlim_cur = core.rlim_max;
                    ::setrlimit(RLIMIT_CORE, &core);
                }
                if (::chdir(m_folder.c_str()) != 0)
                    std::_Exit(2);
                cli::RunFolder folder("cli-test-");
                WriteFile(folder.path() + "/key.pem", "key");
                ::raise(signal);
                ::sleep(10);
                std::_Exit(0);
            },
            [signal](int status) { return WIFSIGNALED(status) && WTERMSIG(status) == signal && !WCOREDUMP(status); },
            "")
            << strsignal(signal);
        EXPECT_TRUE(names().empty()) << strsignal(signal);
    }
}

// The work goes on in the folder until it is stopped: a cleanup that ran
// beside it would find new files in each pass and leave the folder, or see
// it made again. So also when the program started with the real-time
// signals blocked, among them the one that stops the work.
TEST_F(TmpDirTest, TheWorkIsStoppedBeforeTheCleanup)
{
    setTmpDir(m_folder);
    for (const bool realTimeBlocked : {false, true})
    {
        EXPECT_EXIT(
            {
                if (realTimeBlocked)
                {
                    sigset_t realTime;
                    sigemptyset(&realTime);
                    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
                        sigaddset(&realTime, signal);
                    ::pthread_sigmask(SIG_BLOCK, &realTime, nullptr);
                }
                cli::RunFolder folder("cli-test-");
                const std::string work = folder.path();
                ::raise(SIGHUP);
                for (unsigned n = 0;; n = (n + 1) % 10000)
                {
                    ::mkdir(work.c_str(), 0700);
                    const int fd = ::open((work + "/" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT, 0600);
                    if (fd >= 0)
                        ::close(fd);
                }
            },
            testing::KilledBySignal(SIGHUP), "")
            << (realTimeBlocked ? "started with the real-time signals blocked" : "started as usual");
        EXPECT_TRUE(names().empty()) << (realTimeBlocked ? "started with the real-time signals blocked"
                                                         : "started as usual");
    }
}

// Work that cannot be stopped (it holds every real-time signal back) is
// waited for a short while, not for ever: the run still ends and cleans up.
TEST_F(TmpDirTest, WorkThatDoesNotStopIsNotWaitedForLong)
{
    setTmpDir(m_folder);
    EXPECT_EXIT(
        {
            cli::RunFolder folder("cli-test-");
            WriteFile(folder.path() + "/key.pem", "key");
            sigset_t realTime;
            sigemptyset(&realTime);
            for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
                sigaddset(&realTime, signal);
            ::pthread_sigmask(SIG_BLOCK, &realTime, nullptr);
            ::raise(SIGTERM);
            ::sleep(20);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(names().empty());
}

// Started with standard output and error closed, the run's own pipes and
// files must not take their numbers: what the program prints there would
// be read as a signal ('o', 111) or land in an output.
TEST_F(TmpDirTest, ThePipesAndFilesOfTheRunKeepOffClosedStandardStreams)
{
    ASSERT_EQ(::mkdir(path("tmp").c_str(), 0700), 0);
    setTmpDir(path("tmp"));
    const std::string target = path("out.png");
    EXPECT_EXIT(
        {
            ::close(STDOUT_FILENO);
            ::close(STDERR_FILENO);
            {
                cli::RunFolder folder("cli-test-");
                for (const int fd : {STDOUT_FILENO, STDERR_FILENO})
                    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
                        std::_Exit(2);
                const char line[] = "orvik-host: a line on standard error\n";
                (void)!::write(STDERR_FILENO, line, sizeof line - 1);
                (void)!::write(STDOUT_FILENO, line, sizeof line - 1);
                std::string error;
                auto output = cli::SafeOutput::Open(target, error);
                if (!output || !output->commit([](int fd) { return fd > STDERR_FILENO && ::write(fd, "new", 3) == 3; },
                                               error))
                    std::_Exit(1);
                ::usleep(200 * 1000);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(names(), (Names{"out.png", "tmp"}));
    EXPECT_TRUE(names(path("tmp")).empty());
}

// Only a signal that would end the process ends the run: one ignored from
// the start (nohup's SIGHUP) stays ignored, and one the program handles
// already (here SIGUSR1, as a profiler handles SIGPROF) stays its own.
volatile sig_atomic_t g_handled = 0;
void OnUserSignal(int) { g_handled = 1; }

TEST_F(TmpDirTest, ASignalIgnoredOrHandledFromTheStartStaysSo)
{
    setTmpDir(m_folder);
    EXPECT_EXIT(
        {
            ::signal(SIGHUP, SIG_IGN);
            ::signal(SIGUSR1, &OnUserSignal);
            {
                cli::RunFolder folder("cli-test-");
                ::raise(SIGHUP);
                ::raise(SIGUSR1);
                ::usleep(200 * 1000);
            }
            struct sigaction hup;
            struct sigaction usr1;
            ::sigaction(SIGHUP, nullptr, &hup);
            ::sigaction(SIGUSR1, nullptr, &usr1);
            std::_Exit(hup.sa_handler == SIG_IGN && usr1.sa_handler == &OnUserSignal && g_handled == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(names().empty());
}

} // namespace
