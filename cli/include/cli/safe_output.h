#pragma once
// A file a user names on a command line as an output: it is the user's,
// so it is replaced whole or not at all, and nothing is written through
// what someone else put in its place.
//
// Opening walks the path one name at a time (40 symbolic links at most)
// and never blocks. It refuses:
//   - an existing output that is not a regular file (a folder, a FIFO, a
//     device), or that the user may not write;
//   - in a sticky folder that anyone may write to (/tmp), an existing
//     output or a symbolic link on the way that belongs to neither the
//     user nor the folder's owner: what the kernel's protected_regular and
//     protected_symlinks settings refuse, whatever those settings are;
//   - the file that standard output or standard error writes to: renamed
//     over it, the output would take the program's later lines to a file
//     no longer there.
// It then proves that the target's folder takes a new file, by making one
// and removing it at once: nothing is left beside the target until the
// content is written.
//
// commit() makes the new file beside the target (".NAME.XXXXXXXX", mode
// 0600, never through a link), has the content written into it, flushes
// it, gives it the permissions of the file it replaces (else 0666 less the
// umask the program started with) and renames it over the target. So the new file lives only while
// the content is written. On any failure (the folder taking no new file
// any more among them) the new file is removed and the target is left as
// it was; without a commit nothing changes. While a cli::RunFolder lives,
// a signal that ends the run removes an unfinished new file as well
// (outputs are then written on the thread that made the RunFolder).

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

namespace cli {

// Which file a path leads to: the file itself when it exists, else its
// folder and its name there. Paths with the same identity name the same
// file, whatever links, hard links or ".." lead there.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // empty for a file that exists

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && name == other.name;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

class SafeOutput
{
public:
    // The output at path, checked; null, with the reason in error (one
    // line, without the path: "it is a FIFO, not a regular file"), when it
    // is refused or its folder takes no new file.
    static std::unique_ptr<SafeOutput> Open(const std::string& path, std::string& error);
    ~SafeOutput();
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    const std::string& path() const { return m_path; }
    const FileIdentity& identity() const { return m_identity; }
    // Whether a file was at the path when it was opened.
    bool replaces() const { return m_replaces; }

    // Puts new content in place: write puts it through the descriptor it
    // is given and returns false when it cannot (errno then tells why, when
    // it can). False, with the reason in error, when the content could not
    // be written or put in place; the target is then as it was. Once only.
    bool commit(const std::function<bool(int fd)>& write, std::string& error);

private:
    SafeOutput() = default;
    // The new file, made and noted for a signal's cleanup: its descriptor,
    // or -1 with the reason in error.
    int makeNewFile(std::string& error);
    // Removes the new file, if any.
    void discard();

    std::string m_path;
    FileIdentity m_identity;
    bool m_replaces = false;
    int m_folder = -1;        // the target's folder, held from the walk on
    std::string m_folderPath; // for messages
    std::string m_name;       // the target's name in it
    std::string m_newName;    // the new file's name in it, while it exists
    int m_pending = -1;       // its place among the files a signal removes
    mode_t m_mode = 0;
    bool m_committed = false;
};

} // namespace cli
