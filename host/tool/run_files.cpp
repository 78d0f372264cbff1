#include "run_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <stdexcept>

namespace tool {

namespace {

const int kSignals[] = {SIGINT, SIGTERM};

// The write end of the pipe that wakes the watcher; set while a RunFiles
// lives. The handler may run on any thread.
volatile sig_atomic_t g_signalPipe = -1;

// Only an async-signal-safe write: the watcher thread does the rest.
void OnSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (::write(g_signalPipe, &number, 1) < 0)
    {
        // Nothing can be done about it here.
    }
    errno = savedErrno;
}

struct sigaction g_previousActions[sizeof kSignals / sizeof kSignals[0]];

std::string Reason(int error) { return std::strerror(error); }

} // namespace

OutputFile::OutputFile(std::string path, std::string what, int fd, bool created, std::mutex& mutex)
    : m_path(std::move(path)), m_what(std::move(what)), m_fd(fd), m_created(created), m_mutex(mutex)
{
    struct stat info;
    m_regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

OutputFile::~OutputFile() { ::close(m_fd); }

bool OutputFile::write(const std::function<bool(int fd)>& write)
{
    if (m_regular && (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0))
        return false;
    if (!write(m_fd))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_written = true;
    return true;
}

void OutputFile::removeIfUnwritten()
{
    if (m_created && !m_written)
        ::unlink(m_path.c_str());
    m_created = false;
}

RunFiles::RunFiles()
{
    // Until the handlers stand, a signal waits: one that came before them
    // would end the process and leave the folder behind.
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kSignals)
        sigaddset(&signals, signal);
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &signals, &previousMask);
    struct Unblock
    {
        const sigset_t& mask;
        ~Unblock() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } unblock{previousMask};

    if (::pipe2(m_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot watch for signals: " + Reason(errno));
    const char* pTmpDir = ::getenv("TMPDIR");
    if (pTmpDir != nullptr)
        m_userTmpDir = pTmpDir;
    const std::string base = pTmpDir != nullptr && *pTmpDir != '\0' ? pTmpDir : "/tmp";
    std::string pattern = base + "/orvik-host-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        const int error = errno;
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
        throw std::runtime_error("cannot make a temporary folder in " + base + ": " + Reason(error));
    }
    m_folder = pattern;
    ::setenv("TMPDIR", m_folder.c_str(), 1);
    g_signalPipe = m_pipe[1];
    m_watcher = std::thread([this] { watchSignals(); });
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    {
        ::sigaction(kSignals[i], nullptr, &g_previousActions[i]);
        // A signal ignored from the start (a background job's SIGINT) stays so.
        if (g_previousActions[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
}

RunFiles::~RunFiles()
{
    // Everything the run started is gone by now and took its files with
    // it; what is still here was left behind, which a user should hear of.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error))
        std::cerr << "orvik-host: left behind in the temporary folder: " << entry.path().filename().string() << "\n";
    removeWhatWasMade();
    // A signal from here on ends the process as it would have without
    // the run; the watcher still takes one that came before.
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        ::sigaction(kSignals[i], &g_previousActions[i], nullptr);
    const unsigned char quit = 0;
    if (::write(m_pipe[1], &quit, 1) == 1)
        m_watcher.join();
    else
        m_watcher.detach();
    g_signalPipe = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
    if (m_userTmpDir)
        ::setenv("TMPDIR", m_userTmpDir->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

OutputFile* RunFiles::openOutput(const std::string& path, const std::string& what, std::string& error)
{
    // Opening is the test: access() says yes to root for much that cannot
    // be written. A file that was there already is neither truncated nor
    // removed unless the run writes it.
    bool created = true;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
    {
        created = false;
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0)
    {
        error = "cannot write the " + what + " to " + path + ": " + Reason(errno);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outputs.push_back(std::make_unique<OutputFile>(path, what, fd, created, m_mutex));
    return m_outputs.back().get();
}


void RunFiles::reportUnwritten(std::ostream& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& output : m_outputs)
        if (!output->m_written)
            out << "orvik-host: the road gave no " << output->m_what << "; nothing written to " << output->path()
                << "\n";
}

void RunFiles::removeWhatWasMade()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& output : m_outputs)
        output->removeIfUnwritten();
    // The run may still be adding files while a signal's removal runs.
    std::error_code ignored;
    for (int attempt = 0; attempt < 3 && std::filesystem::exists(m_folder, ignored); ++attempt)
        std::filesystem::remove_all(m_folder, ignored);
}

void RunFiles::watchSignals()
{
    unsigned char signal = 0;
    ssize_t n;
    do
        n = ::read(m_pipe[0], &signal, 1);
    while (n < 0 && errno == EINTR);
    if (n != 1 || signal == 0)
        return;
    removeWhatWasMade();
    ::_exit(128 + signal);
}

UserTemporaryFolder::UserTemporaryFolder(const RunFiles& files)
{
    if (const char* pTmpDir = ::getenv("TMPDIR"))
        m_runTmpDir = pTmpDir;
    if (files.userTemporaryFolder())
        ::setenv("TMPDIR", files.userTemporaryFolder()->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

UserTemporaryFolder::~UserTemporaryFolder() { ::setenv("TMPDIR", m_runTmpDir.c_str(), 1); }

} // namespace tool
