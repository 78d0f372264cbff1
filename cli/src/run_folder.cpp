#include "cli/run_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "cleanup.h"
#include "descriptors.h"

namespace cli {

namespace {

// Whether the signal ends the run as SIGINT does: each one whose default
// action ends the process, but those that mark a crash (the process is
// not in a state to clean up) and the one that stops the work. The
// programs ignore SIGPIPE and SIGXFSZ before the run, so that a write
// fails instead, and those stay ignored.
bool EndsTheRun(int signal)
{
    switch (signal)
    {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGPIPE:
    case SIGALRM:
    case SIGTERM:
    case SIGUSR1:
    case SIGUSR2:
    case SIGPOLL:
    case SIGPROF:
    case SIGVTALRM:
    case SIGXCPU:
    case SIGXFSZ:
    case SIGPWR:
    case SIGSTKFLT:
        return true;
    default:
        return signal >= SIGRTMIN && signal <= SIGRTMAX && signal != detail::StopSignal();
    }
}

// How long the cleanup waits for the work to stop. A thread that holds the
// stop back for longer (stuck in a step that must not be cut) is not
// waited for: the run ends anyway.
constexpr int kStopWaitMilliseconds = 2000;

// Set up while a RunFolder lives, for the handlers and the watcher, which
// may touch nothing that allocates.
bool g_active = false;
int g_signalPipe[2] = {-1, -1};  // the handler writes the signal's number, the destructor a 0
int g_stoppedPipe[2] = {-1, -1}; // the stopped thread says it is stopped
pthread_t g_worker;              // the thread that made the RunFolder
pthread_t g_watcher;
char g_folder[PATH_MAX];
struct sigaction g_previousActions[NSIG];
struct sigaction g_previousStopAction;

std::string Reason(int error) { return std::strerror(error); }

void ClosePipe(int (&fds)[2])
{
    for (int& fd : fds)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// A pipe clear of the standard descriptors; false, with errno set, when
// none can be made.
bool MakePipe(int (&fds)[2])
{
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    int error = 0;
    for (int& fd : fds)
        if ((fd = detail::AboveStandardStreams(fd)) < 0)
            error = errno;
    if (error == 0)
        return true;
    ClosePipe(fds);
    errno = error;
    return false;
}

// The handler may run on any thread: it only wakes the watcher.
void OnSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (::write(g_signalPipe[1], &number, 1) < 0)
    {
        // The pipe is full of earlier signals; one of them ends the run.
    }
    errno = savedErrno;
}

// Runs on the worker, sent by the watcher: the worker stops here for good,
// whatever it was doing, and says so.
void OnStop(int, siginfo_t* info, void*)
{
    if (info->si_code != SI_TKILL || info->si_pid != ::getpid())
        return;
    const unsigned char stopped = 1;
    if (::write(g_stoppedPipe[1], &stopped, 1) < 0)
    {
        // The watcher cannot be told; it waits as long as the process lives.
    }
    sigset_t all;
    sigfillset(&all);
    for (;;)
        sigsuspend(&all);
}

bool ReadByte(int fd, unsigned char& byte)
{
    ssize_t n;
    do
        n = ::read(fd, &byte, 1);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

// Waits until the worker says it is stopped, or the time is up.
void AwaitStop()
{
    struct pollfd stopped = {g_stoppedPipe[0], POLLIN, 0};
    int ready;
    do
        ready = ::poll(&stopped, 1, kStopWaitMilliseconds);
    while (ready < 0 && errno == EINTR);
    unsigned char byte;
    if (ready > 0)
        ReadByte(g_stoppedPipe[0], byte);
}

// Ends the process by the signal itself, as it would have ended without
// the run, so that a shell sees a program killed by it (and a script
// around it stops too) rather than one that chose its exit code.
[[noreturn]] void DieBy(int signal)
{
    // A core of a run that has cleaned up shows nothing, and would hold
    // what the run kept in memory (the service's key).
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    struct sigaction byDefault;
    std::memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // Directed at this thread, which has kept the signal blocked so far:
    // it arrives when unblocked.
    ::pthread_kill(::pthread_self(), signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + signal);
}

// Waits for a signal (or the 0 of a normal end). The worker is stopped
// before anything is removed, so that the removal never races its work.
void* Watch(void*)
{
    unsigned char signal = 0;
    // Only the handlers and the destructor write here; whatever else came
    // is no signal.
    do
        if (!ReadByte(g_signalPipe[0], signal) || signal == 0)
            return nullptr;
    while (!EndsTheRun(signal));
    if (::pthread_kill(g_worker, detail::StopSignal()) == 0)
        AwaitStop();
    detail::RemovePendingFiles();
    detail::RemoveTree(g_folder);
    DieBy(signal);
}

sigset_t SignalsOfTheRun()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal = 1; signal < NSIG; ++signal)
        if (EndsTheRun(signal))
            sigaddset(&signals, signal);
    sigaddset(&signals, detail::StopSignal());
    return signals;
}

} // namespace

std::optional<std::string> UserTemporaryFolder()
{
    const char* value = ::getenv("TMPDIR");
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    if (*value == '/')
        return std::string(value);
    char current[PATH_MAX];
    if (::getcwd(current, sizeof current) == nullptr)
        throw std::runtime_error(std::string("TMPDIR (") + value +
                                 ") is relative and the current folder is unknown: " + Reason(errno));
    const std::string folder = current;
    return (folder == "/" ? "" : folder) + "/" + value;
}

RunFolder::RunFolder(const std::string& prefix)
{
    if (g_active)
        throw std::runtime_error("a run folder exists already");
    // Until the handlers stand, the signals wait: one that came before them
    // would end the process and leave the folder behind. The watcher keeps
    // them blocked for good.
    const sigset_t signals = SignalsOfTheRun();
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &signals, &previousMask);
    struct Unblock
    {
        const sigset_t& mask;
        ~Unblock()
        {
            ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
            // The worker must be stoppable, however it was started.
            sigset_t stop;
            sigemptyset(&stop);
            sigaddset(&stop, detail::StopSignal());
            ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
        }
    } unblock{previousMask};

    m_userTemporaryFolder = UserTemporaryFolder();
    if (const char* value = ::getenv("TMPDIR"))
        m_tmpDir = value;
    const std::string base = m_userTemporaryFolder.value_or("/tmp");
    std::string pattern = base + "/" + prefix + "XXXXXX";
    if (pattern.size() >= sizeof g_folder)
        throw std::runtime_error("the temporary folder's name is too long: " + base);
    // A handler never waits for the watcher.
    if (!MakePipe(g_signalPipe) || !MakePipe(g_stoppedPipe) || ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK) != 0)
    {
        const int error = errno;
        ClosePipe(g_signalPipe);
        ClosePipe(g_stoppedPipe);
        throw std::runtime_error("cannot watch for signals: " + Reason(error));
    }
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        const int error = errno;
        ClosePipe(g_signalPipe);
        ClosePipe(g_stoppedPipe);
        throw std::runtime_error("cannot make a temporary folder in " + base + ": " + Reason(error));
    }
    m_path = pattern;
    std::strcpy(g_folder, m_path.c_str());
    g_worker = ::pthread_self();
    if (const int error = ::pthread_create(&g_watcher, nullptr, &Watch, nullptr); error != 0)
    {
        ::rmdir(g_folder);
        ClosePipe(g_signalPipe);
        ClosePipe(g_stoppedPipe);
        throw std::runtime_error("cannot watch for signals: " + Reason(error));
    }
    g_active = true;
    ::setenv("TMPDIR", m_path.c_str(), 1);

    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    stop.sa_sigaction = &OnStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_SIGINFO;
    ::sigaction(detail::StopSignal(), &stop, &g_previousStopAction);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal = 1; signal < NSIG; ++signal)
    {
        if (!EndsTheRun(signal))
            continue;
        ::sigaction(signal, nullptr, &g_previousActions[signal]);
        // Only a signal that would end the process ends the run: one ignored
        // from the start (a background job's SIGINT, nohup's SIGHUP) stays
        // ignored, and one that something handles already (a profiler's
        // SIGPROF) stays its own.
        if (g_previousActions[signal].sa_handler == SIG_DFL)
            ::sigaction(signal, &action, nullptr);
    }
}

RunFolder::~RunFolder()
{
    // The handlers still stand: a signal now stops this thread and the
    // watcher finishes the removal.
    detail::RemoveTree(g_folder);
    // From here on a signal acts as it would without the run; the watcher
    // still takes one that came before.
    for (int signal = 1; signal < NSIG; ++signal)
        if (EndsTheRun(signal))
            ::sigaction(signal, &g_previousActions[signal], nullptr);
    const unsigned char quit = 0;
    if (::write(g_signalPipe[1], &quit, 1) < 0)
    {
        // Full of signals: the watcher ends the process on the first.
    }
    ::pthread_join(g_watcher, nullptr);
    ::sigaction(detail::StopSignal(), &g_previousStopAction, nullptr);
    ClosePipe(g_signalPipe);
    ClosePipe(g_stoppedPipe);
    g_folder[0] = '\0';
    g_active = false;
    if (m_tmpDir)
        ::setenv("TMPDIR", m_tmpDir->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

std::unique_ptr<RunFolder> MakeRunFolder(const std::string& program)
{
    try
    {
        return std::make_unique<RunFolder>(program + "-");
    }
    catch (const std::runtime_error& e)
    {
        std::cerr << program << ": " << e.what() << "\n";
        return nullptr;
    }
}

} // namespace cli
