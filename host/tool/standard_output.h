#pragma once
// What orvik-host prints on standard output. Each piece is flushed at once,
// so that a reader sees the run as it goes. A write that fails (a full
// disk, a reader that has gone) ends nothing: the run goes on without its
// lines, and the program's end says why.

#include <optional>
#include <string>

namespace tool {

// Prints text (whole lines) and flushes it; from any thread.
void Print(const std::string& text);

// Flushes standard output. Nothing when all that was printed was written;
// else the errno of the first write that failed (0 when unknown).
std::optional<int> StandardOutputFailure();

} // namespace tool
