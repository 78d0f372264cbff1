#pragma once
// A private folder for one run of a command-line program, and the end of
// the run on a signal: any whose default action ends the process (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, a CPU-time limit's SIGXCPU,
// the real-time ones but SIGRTMIN+5, which stops the work ...), but those
// that mark a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP,
// SIGSYS).
//
// The folder ("PREFIXXXXXXX", mode 0700) is made in the user's temporary
// folder, and TMPDIR names it while the object lives, so that what the
// program and the libraries it calls put there goes with it.
//
// On one of the signals the thread that made the object is stopped first,
// wherever it is (in a blocking call too), so that nothing works in the
// folder any more (a thread that does not stop within 2 s is not waited
// for); then the folder and the unfinished new files of cli::SafeOutput
// are removed, and the process ends by that same signal, its default
// action restored, so that the shell sees 128 + its number and a script
// around the program stops too (no core is dumped, for SIGQUIT neither).
// Nothing is printed. A signal ignored or handled when the object is made
// stays so. Make one object at a time, and destroy it on the thread that
// made it once the work in the folder is over.

#include <memory>
#include <optional>
#include <string>

namespace cli {

// The user's temporary folder as glibc reads TMPDIR: nothing when TMPDIR
// is unset or empty (then /tmp); a relative one made absolute against the
// current folder. Throws std::runtime_error when that folder is unknown.
std::optional<std::string> UserTemporaryFolder();

class RunFolder
{
public:
    // Makes the folder and takes over the signals; throws
    // std::runtime_error with a one-line reason.
    explicit RunFolder(const std::string& prefix);
    // Removes the folder with all in it, and gives the signals and TMPDIR
    // back.
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& path() const { return m_path; }
    // What UserTemporaryFolder() gave before the run, for a program the
    // run starts that outlives it.
    const std::optional<std::string>& userTemporaryFolder() const { return m_userTemporaryFolder; }

private:
    std::string m_path;
    std::optional<std::string> m_userTemporaryFolder;
    std::optional<std::string> m_tmpDir; // TMPDIR as the user set it
};

// The run folder of the program named ("PROGRAM-XXXXXX"); null, with one
// line on standard error ("PROGRAM: why"), when it cannot be made.
std::unique_ptr<RunFolder> MakeRunFolder(const std::string& program);

} // namespace cli
