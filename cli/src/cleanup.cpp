/*
 * Keeps a fixed table of files that a signal's cleanup removes, and removes a folder tree, using
 * only system calls on memory prepared beforehand. AddPendingFile claims a free place by
 * compare-exchange, copies the name and then stores the folder descriptor. RemovePendingFiles
 * removes only the places whose folder is set, and DropPendingFile clears a place. HoldStop blocks
 * the stop signal around a step and its note. RemoveTree empties a folder in repeated passes, then
 * removes the folder itself.
 */
#include "cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace cli::detail {

namespace {

// As many outputs as a program names, and a few more.
constexpr int kPendingPlaces = 16;

struct PendingFile
{
    std::atomic<bool> taken{false};
    // Stored after name, so a cleanup that reads a folder of 0 or more finds the whole name beside
    // it.
    std::atomic<int> folder{-1}; // set last, once name is complete
    char name[NAME_MAX + 1];
};

PendingFile g_pending[kPendingPlaces];

// The run folder holds the module's and the service's private folders;
// deeper ones are not ours.
constexpr int kRemovalDepth = 4;
// A thread may still add a file while the folder is emptied.
constexpr int kRemovalPasses = 8;

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes what is in the folder open at fd.
void EmptyFolder(int fd, int depth)
{
    alignas(8) char buffer[4096];
    for (int pass = 0; pass < kRemovalPasses; ++pass)
    {
        bool removed = false;
        // Each pass rewinds the directory stream, so that entries added during the last pass are
        // read too.
        if (::lseek(fd, 0, SEEK_SET) != 0)
            return;
        for (ssize_t n; (n = ::getdents64(fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t offset = 0; offset < n;)
            {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                if (IsDotOrDotDot(entry->d_name))
                    continue;
                if (::unlinkat(fd, entry->d_name, 0) == 0)
                {
                    removed = true;
                    continue;
                }
                // unlinkat refuses a folder with EISDIR or EPERM; at depth 0 such an entry is not
                // entered, and the rmdir of its parent then fails.
                if ((errno != EISDIR && errno != EPERM) || depth == 0)
                    continue;
                const int sub = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0)
                    continue;
                EmptyFolder(sub, depth - 1);
                ::close(sub);
                if (::unlinkat(fd, entry->d_name, AT_REMOVEDIR) == 0)
                    removed = true;
            }
        // A pass that removed nothing ends the loop; otherwise it runs at most kRemovalPasses
        // times.
        if (!removed)
            return;
    }
}

} // namespace

// Computed at each call, because glibc's SIGRTMIN is a runtime value and not a constant.
int StopSignal() { return SIGRTMIN + 5; }

HoldStop::HoldStop()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, StopSignal());
    ::pthread_sigmask(SIG_BLOCK, &stop, &m_previous);
}

HoldStop::~HoldStop() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

int AddPendingFile(int folder, const char* name)
{
    // A longer name would overflow name[NAME_MAX + 1], so it gets the same -1 as a full table.
    if (std::strlen(name) > NAME_MAX)
        return -1;
    for (int place = 0; place < kPendingPlaces; ++place)
    {
        bool expected = false;
        // Only one thread can turn taken from false to true, so no two callers share a place.
        if (!g_pending[place].taken.compare_exchange_strong(expected, true))
            continue;
        std::strcpy(g_pending[place].name, name);
        g_pending[place].folder.store(folder);
        return place;
    }
    return -1;
}

void DropPendingFile(int place)
{
    if (place < 0 || place >= kPendingPlaces)
        return;
    // folder is cleared before taken, so cleanup has stopped reading this place before another
    // AddPendingFile can rewrite its name.
    g_pending[place].folder.store(-1);
    g_pending[place].taken.store(false);
}

void RemovePendingFiles()
{
    for (PendingFile& file : g_pending)
    {
        const int folder = file.folder.load();
        if (folder >= 0)
            ::unlinkat(folder, file.name, 0);
    }
}

void RemoveTree(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // With depth 4, files are removed from the folder and from four levels of folders below it.
    EmptyFolder(fd, kRemovalDepth);
    ::close(fd);
    ::rmdir(path);
}

} // namespace cli::detail
