#include "cli/safe_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "cleanup.h"
#include "descriptors.h"
#include "file_kind.h"

namespace cli {

namespace {

// As the kernel follows them.
constexpr int kMaxLinks = 40;

std::string Reason(int error) { return std::strerror(error); }

// A descriptor that closes itself.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A folder to walk through: held, never read.
int OpenFolder(int at, const char* name)
{
    return ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// What the kernel's protected_* settings refuse: in a sticky folder that
// anyone may write to, what belongs to neither the user nor the folder's
// owner may have been put there by someone else.
bool Planted(const struct stat& folder, uid_t owner)
{
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && owner != ::geteuid() && owner != folder.st_uid;
}

std::string PlantedReason(const std::string& what, uid_t owner, const std::string& folder)
{
    return what + " belongs to another user (uid " + std::to_string(owner) + ") in the shared folder " +
           (folder.empty() ? "." : folder);
}

std::string WithoutLeadingSlashes(const std::string& path)
{
    const auto start = path.find_first_not_of('/');
    return start == std::string::npos ? std::string() : path.substr(start);
}

// Where a path leads: the folder that holds the target, and the target's
// name in it.
struct Destination
{
    Fd folder;
    std::string folderPath; // for messages
    std::string name;
    bool exists = false;
    struct stat target = {};
};

// Walks path one name at a time, following links as the kernel would but
// refusing what a sticky shared folder's rules refuse.
bool Walk(const std::string& path, Destination& to, std::string& error)
{
    if (path.empty())
    {
        error = "no file name";
        return false;
    }
    std::deque<std::string> names;
    const auto splice = [&names](const std::string& text) {
        std::deque<std::string> parts;
        std::size_t start = 0;
        while (true)
        {
            const auto slash = text.find('/', start);
            parts.push_back(text.substr(start, slash - start));
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        names.insert(names.begin(), parts.begin(), parts.end());
    };
    // Each absolute path starts again at the root.
    const auto startAt = [&](const std::string& text) -> bool {
        const bool absolute = text[0] == '/';
        to.folder.reset(OpenFolder(AT_FDCWD, absolute ? "/" : "."));
        to.folderPath = absolute ? "/" : "";
        return to.folder.get() >= 0;
    };
    if (!startAt(path))
    {
        error = "cannot reach its folder: " + Reason(errno);
        return false;
    }
    splice(WithoutLeadingSlashes(path));
    int links = 0;
    while (!names.empty())
    {
        const std::string name = names.front();
        names.pop_front();
        const bool last = names.empty();
        if (name.empty() || name == "." || name == "..")
        {
            if (last)
            {
                error = "it names a folder, not a file";
                return false;
            }
            if (name == "..")
            {
                to.folder.reset(OpenFolder(to.folder.get(), ".."));
                to.folderPath = Join(to.folderPath, "..");
                if (to.folder.get() < 0)
                {
                    error = "cannot reach " + to.folderPath + ": " + Reason(errno);
                    return false;
                }
            }
            continue;
        }
        struct stat folderInfo;
        struct stat info;
        if (::fstat(to.folder.get(), &folderInfo) != 0)
        {
            error = "cannot reach " + to.folderPath + ": " + Reason(errno);
            return false;
        }
        if (::fstatat(to.folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno == ENOENT && last)
            {
                to.name = name;
                return true;
            }
            // "new.png/": only a folder could be meant.
            if (errno == ENOENT && std::all_of(names.begin(), names.end(), [](const std::string& rest) {
                    return rest.empty() || rest == ".";
                }))
            {
                error = "it names a folder, not a file";
                return false;
            }
            error = "cannot reach " + Join(to.folderPath, name) + ": " + Reason(errno);
            return false;
        }
        const std::string here = Join(to.folderPath, name);
        if (S_ISLNK(info.st_mode))
        {
            if (Planted(folderInfo, info.st_uid))
            {
                error = PlantedReason("the symbolic link " + here, info.st_uid, to.folderPath);
                return false;
            }
            if (++links > kMaxLinks)
            {
                error = Reason(ELOOP);
                return false;
            }
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(to.folder.get(), name.c_str(), target, sizeof target);
            if (n <= 0 || n >= static_cast<ssize_t>(sizeof target))
            {
                error = "cannot read the symbolic link " + here + ": " + Reason(n < 0 ? errno : ENAMETOOLONG);
                return false;
            }
            // A link's text is walked as if it stood in the path; one that
            // ends in a slash leaves an empty last name, a folder's.
            const std::string text(target, static_cast<std::size_t>(n));
            if (text[0] == '/' && !startAt(text))
            {
                error = "cannot reach /: " + Reason(errno);
                return false;
            }
            splice(WithoutLeadingSlashes(text));
            continue;
        }
        if (!last)
        {
            if (!S_ISDIR(info.st_mode))
            {
                error = "cannot reach " + here + ": " + Reason(ENOTDIR);
                return false;
            }
            to.folder.reset(OpenFolder(to.folder.get(), name.c_str()));
            to.folderPath = here;
            if (to.folder.get() < 0)
            {
                error = "cannot reach " + here + ": " + Reason(errno);
                return false;
            }
            continue;
        }
        if (!S_ISREG(info.st_mode))
        {
            error = std::string("it is ") + detail::KindOf(info.st_mode) + ", not a regular file";
            return false;
        }
        if (Planted(folderInfo, info.st_uid))
        {
            error = PlantedReason("the file", info.st_uid, to.folderPath);
            return false;
        }
        // A file the user may not write is not replaced either.
        if (::faccessat(to.folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0)
        {
            error = "it cannot be written: " + Reason(errno);
            return false;
        }
        to.name = name;
        to.exists = true;
        to.target = info;
    }
    return true;
}

// A name for the new file beside the target, unique by chance; the name
// fits however long the target's is.
std::string NewFileName(const std::string& name)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[8];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (unsigned char& byte : random)
            byte = static_cast<unsigned char>(std::rand());
    std::string suffix(".");
    for (unsigned char byte : random)
        suffix += kLetters[byte % (sizeof kLetters - 1)];
    const std::size_t room = NAME_MAX - 1 - suffix.size();
    return "." + name.substr(0, room) + suffix;
}

// The umask can only be read by setting it, which is safe only while the
// program has one thread: so it is read as the program starts, before
// main. Set to 0 for a moment later on, it would give a file another
// thread makes then the mode 0666.
const mode_t g_umaskAtStart = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();

mode_t NewFileMode() { return 0666 & ~g_umaskAtStart; }

// "standard output" or "standard error" when the file is what descriptor
// 1 or 2 writes to; else null.
const char* StandardStreamAt(const struct stat& file)
{
    const std::pair<int, const char*> streams[] = {{STDOUT_FILENO, "standard output"}, {STDERR_FILENO, "standard error"}};
    for (const auto& [fd, name] : streams)
    {
        struct stat info;
        if (::fstat(fd, &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino)
            return name;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<SafeOutput> SafeOutput::Open(const std::string& path, std::string& error)
{
    Destination to;
    if (!Walk(path, to, error))
        return nullptr;
    std::unique_ptr<SafeOutput> output(new SafeOutput);
    output->m_path = path;
    output->m_name = to.name;
    output->m_replaces = to.exists;
    if (to.exists)
    {
        if (const char* stream = StandardStreamAt(to.target))
        {
            error = std::string("it is the file that ") + stream + " writes to";
            return nullptr;
        }
        output->m_identity = FileIdentity{to.target.st_dev, to.target.st_ino, {}};
        output->m_mode = to.target.st_mode & 0777;
    }
    else
    {
        struct stat folder;
        if (::fstat(to.folder.get(), &folder) != 0)
        {
            error = "cannot reach " + to.folderPath + ": " + Reason(errno);
            return nullptr;
        }
        output->m_identity = FileIdentity{folder.st_dev, folder.st_ino, to.name};
        output->m_mode = NewFileMode();
    }
    output->m_folder = to.folder.release();
    output->m_folderPath = to.folderPath.empty() ? "." : to.folderPath;
    // The folder must take the new file before the run starts; the file
    // itself waits for the content, so that a crash leaves none behind.
    const detail::HoldStop hold;
    const int probe = output->makeNewFile(error);
    if (probe < 0)
        return nullptr;
    ::close(probe);
    output->discard();
    return output;
}

SafeOutput::~SafeOutput()
{
    discard();
    if (m_folder >= 0)
        ::close(m_folder);
}

int SafeOutput::makeNewFile(std::string& error)
{
    // Made and noted as one step, so that a signal's cleanup finds it.
    const detail::HoldStop hold;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::string name = NewFileName(m_name);
        const int made =
            ::openat(m_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made < 0)
        {
            if (errno == EEXIST)
                continue;
            break;
        }
        m_newName = name;
        m_pending = detail::AddPendingFile(m_folder, name.c_str());
        if (m_pending < 0)
        {
            ::close(made);
            discard();
            error = "too many outputs at once";
            return -1;
        }
        const int fd = detail::AboveStandardStreams(made);
        if (fd < 0)
        {
            const int why = errno;
            discard();
            errno = why;
            break;
        }
        return fd;
    }
    error = "its folder " + m_folderPath + " takes no new file: " + Reason(errno);
    return -1;
}

void SafeOutput::discard()
{
    if (m_newName.empty())
        return;
    const detail::HoldStop hold;
    ::unlinkat(m_folder, m_newName.c_str(), 0);
    detail::DropPendingFile(m_pending);
    m_pending = -1;
    m_newName.clear();
}

bool SafeOutput::commit(const std::function<bool(int fd)>& write, std::string& error)
{
    if (m_committed)
    {
        error = "it was written already";
        return false;
    }
    m_committed = true;
    const int file = makeNewFile(error);
    if (file < 0)
        return false;
    errno = 0;
    bool done = write(file);
    int why = errno;
    // Flushed before the rename, so that a crash leaves the old content or
    // the whole new one.
    if (done && (::fsync(file) != 0 || ::fchmod(file, m_mode) != 0))
        done = false, why = errno;
    if (::close(file) != 0 && done)
        done = false, why = errno;
    if (done)
    {
        const detail::HoldStop hold;
        if (::renameat(m_folder, m_newName.c_str(), m_folder, m_name.c_str()) == 0)
        {
            detail::DropPendingFile(m_pending);
            m_pending = -1;
            m_newName.clear();
            return true;
        }
        why = errno;
    }
    discard();
    error = why != 0 ? Reason(why) : "the content could not be made";
    return false;
}

} // namespace cli
