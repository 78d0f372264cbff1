#pragma once
// What a signal's cleanup needs from the rest of the library. The cleanup
// runs while the thread it cleans up after is stopped (and may hold the
// allocator's lock), so all it does here is system calls on what was
// prepared beforehand: no allocation, no lock.

#include <signal.h>

namespace cli::detail {

// The signal that stops the thread that made the RunFolder.
int StopSignal();

// Holds the stop signal back in the calling thread while it lives, so that
// a step and the note of it (a new file made and noted as pending) are
// never cut in between.
class HoldStop
{
public:
    HoldStop();
    ~HoldStop();
    HoldStop(const HoldStop&) = delete;
    HoldStop& operator=(const HoldStop&) = delete;

private:
    sigset_t m_previous;
};

// Notes a new file (name in the folder open at folder) that a signal's
// cleanup removes; its place, or -1 when all places are taken. Call under
// HoldStop, as DropPendingFile.
int AddPendingFile(int folder, const char* name);
void DropPendingFile(int place);
// Removes every file noted.
void RemovePendingFiles();

// Removes the folder at path with what is in it, a few levels deep.
void RemoveTree(const char* path);

} // namespace cli::detail
