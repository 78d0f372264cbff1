#pragma once
// What `orvik-host run` makes in the file system goes with it, however the
// run ends: normally, by an error, or by SIGINT or SIGTERM. The run works
// in a temporary folder of its own (TMPDIR names it while the run lasts),
// so that what the host, the stand-in service and the module put there
// goes with the folder; and the outputs the user named are opened before
// the road and removed again when the run did not write them.
//
// On SIGINT or SIGTERM the run ends at once, whatever it is waiting for
// (the upload runs synchronously in the module): the handler only wakes a
// thread of this object, which removes what was made and ends the process
// with 128 + the signal's number.

#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tool {

// An output the user named, open for writing from the start of the run.
class OutputFile
{
public:
    // what names the output in messages ("snapshot").
    OutputFile(std::string path, std::string what, int fd, bool created, std::mutex& mutex);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return m_path; }
    // Replaces what the file holds with what write puts through the
    // descriptor it is given; false when write fails.
    bool write(const std::function<bool(int fd)>& write);

private:
    friend class RunFiles;
    // Removes the file when the run made it and did not write it.
    void removeIfUnwritten();

    std::string m_path;
    std::string m_what;
    int m_fd;
    bool m_created;
    bool m_regular;
    bool m_written = false; // under m_mutex
    std::mutex& m_mutex;
};

class RunFiles
{
public:
    // Makes the temporary folder and takes over SIGINT and SIGTERM; throws
    // std::runtime_error with a one-line reason.
    RunFiles();
    // Removes the temporary folder and the outputs not written, and gives
    // the signals and TMPDIR back.
    ~RunFiles();
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    // Opens path for writing (what names the output in messages:
    // "snapshot"); null, with a one-line reason in error, when it cannot
    // be written.
    OutputFile* openOutput(const std::string& path, const std::string& what, std::string& error);
    // Says of each output not written that the road gave nothing for it.
    void reportUnwritten(std::ostream& out) const;

    // The user's TMPDIR from before the run (nothing when it was not
    // set), for what outlives the run.
    const std::optional<std::string>& userTemporaryFolder() const { return m_userTmpDir; }

private:
    void removeWhatWasMade();
    void watchSignals();

    std::string m_folder;
    std::optional<std::string> m_userTmpDir;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<OutputFile>> m_outputs;
    int m_pipe[2] = {-1, -1};
    std::thread m_watcher;
};

// The user's own TMPDIR while the object lives, for a program the run
// starts that outlives it (the browser).
class UserTemporaryFolder
{
public:
    explicit UserTemporaryFolder(const RunFiles& files);
    ~UserTemporaryFolder();
    UserTemporaryFolder(const UserTemporaryFolder&) = delete;
    UserTemporaryFolder& operator=(const UserTemporaryFolder&) = delete;

private:
    std::string m_runTmpDir;
};

} // namespace tool
