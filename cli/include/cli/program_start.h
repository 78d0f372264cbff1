#pragma once
// What each command-line program does first, before it opens a file or
// starts a thread.

namespace cli {

// Opens /dev/null as standard input, output or error where the program was
// started without one (`program >&-`): else the first file, pipe or socket
// the program makes takes that number, and the program's own lines land in
// it. What the program prints there is then dropped, as the user asked.
void OpenMissingStandardStreams();

// Ignores SIGPIPE and SIGXFSZ: a write to a pipe whose reader has gone, or
// past the file-size limit, then fails (EPIPE, EFBIG) and is reported as
// any failed write is, instead of ending the program in the middle of its
// work with its files left behind. A program started later inherits the
// ignore unless its start sets the signals back (the browser's does).
void FailWritesInsteadOfDying();

} // namespace cli
