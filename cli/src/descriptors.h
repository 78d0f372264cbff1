#pragma once
// The library's own descriptors stay clear of the standard ones: in a
// program started with standard output or error closed, a descriptor made
// later takes that number and receives what the program prints there.

namespace cli::detail {

// fd when it is above standard error; else a close-on-exec copy of it above
// standard error, with fd closed. -1, with fd closed and errno set, when no
// copy can be made.
int AboveStandardStreams(int fd);

} // namespace cli::detail
