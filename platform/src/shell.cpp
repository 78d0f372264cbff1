#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/utf8.h"

extern char** environ;

namespace platform {
namespace {

std::mutex g_handlerMutex;
ShellExecuteHandler g_handler;

std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

bool EqualsIgnoreAsciiCase(const std::u16string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        char16_t x = a[i];
        char16_t y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return i == a.size() && b[i] == 0;
}

std::optional<std::string> FindInPath(const std::string& program) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) return std::nullopt;
        start = end + 1;
    }
}

// The one owner of a file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// This process's environment with the changes made, for an exec.
std::vector<std::string> EnvironmentWith(const std::vector<EnvironmentChange>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const bool changed = std::any_of(changes.begin(), changes.end(), [&](const EnvironmentChange& change) {
            return variable.size() > change.name.size() && variable.compare(0, change.name.size(), change.name) == 0 &&
                   variable[change.name.size()] == '=';
        });
        if (!changed) result.emplace_back(variable);
    }
    for (const EnvironmentChange& change : changes)
        if (change.value) result.push_back(change.name + "=" + *change.value);
    return result;
}

// In the child between fork and exec: closes every descriptor from 3 on
// but `keep`.
void CloseAllButStdioAnd(int keep) {
    if (keep < 3) {
        close_range(3, ~0U, 0);
        return;
    }
    if (keep > 3) close_range(3, static_cast<unsigned>(keep) - 1, 0);
    close_range(static_cast<unsigned>(keep) + 1, ~0U, 0);
}

// In a child: the errno of what failed, for the parent to read.
void Report(int fd, int error) {
    if (fd >= 0) (void)!write(fd, &error, sizeof error);
}

// Starts `program url` in a session of its own through a short-lived
// intermediate child, so the program is never our child and needs no
// waiting. Whether the exec succeeded comes back through a close-on-exec
// pipe: the exec closes it (end of file), a failed exec writes its errno
// first. So the answer never waits for the program itself. Only
// async-signal-safe calls happen after fork, so the program's environment
// is made before it. Returns 0 or an errno value.
int SpawnDetached(const std::string& program, const std::string& url, const std::vector<EnvironmentChange>& changes) {
    std::string arg0 = program;
    std::string arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    std::vector<std::string> environment = EnvironmentWith(changes);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return errno;
    Descriptor reader(ends[0]);
    Descriptor writer(ends[1]);

    // No handler of the caller's runs in a child: signals wait until the
    // child has set every one back to its default.
    sigset_t all;
    sigset_t callers;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &callers);
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        pthread_sigmask(SIG_SETMASK, &callers, nullptr);
        return error;
    }
    if (child == 0) {
        setsid();
        const pid_t grandchild = fork();
        if (grandchild < 0) Report(writer.get(), errno);
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        int report = writer.get();
        // Kept clear of the standard descriptors, which /dev/null takes below.
        if (report <= STDERR_FILENO) report = fcntl(report, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        // The browser starts as from a fresh shell: what the caller ignores
        // or blocks is not passed on.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        for (int number = 1; number < NSIG; ++number) sigaction(number, &byDefault, nullptr);
        // The browser keeps nothing of the caller's output open: a caller
        // read through a pipe would otherwise wait for the browser to end.
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
            dup2(null, STDERR_FILENO) < 0) {
            Report(report, errno);
            _exit(127);
        }
        CloseAllButStdioAnd(report);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv, envp.data());
        Report(report, errno);
        _exit(127);
    }
    pthread_sigmask(SIG_SETMASK, &callers, nullptr);
    writer.reset();
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(reader.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof error)) return error;
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : EIO;
}

}  // namespace

HINSTANCE ShellExecuteDefault(const ShellExecuteCall& call, const std::vector<EnvironmentChange>& environment) {
    const bool open = call.operation.empty() || EqualsIgnoreAsciiCase(call.operation, "open");
    if (!open || !EqualsIgnoreAsciiCase(call.file, "iexplore.exe") || call.parameters.empty())
        return ShellExecuteError(SE_ERR_NOASSOC);
    const auto url = toUtf8(call.parameters);
    if (!url) return ShellExecuteError(SE_ERR_NOASSOC);
    const auto program = FindInPath("xdg-open");
    const int error = program ? SpawnDetached(*program, *url, environment) : ENOENT;
    if (error == 0) return ShellExecuteStarted();
    errno = error;
    return ShellExecuteError(ERROR_FILE_NOT_FOUND);
}

ShellExecuteHandler SetShellExecuteHandler(ShellExecuteHandler handler) {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    ShellExecuteHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

}  // namespace platform

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand) {
    platform::ShellExecuteCall call{owner, platform::Text(operation), platform::Text(file),
                                    platform::Text(parameters), platform::Text(directory), showCommand};
    platform::ShellExecuteHandler handler;
    {
        std::lock_guard<std::mutex> lock(platform::g_handlerMutex);
        handler = platform::g_handler;
    }
    return handler ? handler(call) : platform::ShellExecuteDefault(call);
}
