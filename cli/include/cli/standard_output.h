#pragma once
// What a command-line program prints on standard output. Each piece is
// flushed at once, so that a reader sees the run as it goes. A write that
// fails (a full disk, a reader that has gone) ends nothing: the run goes on
// without its lines, and the program's end says why.

#include <string>

namespace cli {

// Prints text (whole lines) and flushes it; from any thread.
void Print(const std::string& text);

// Whether standard output lost something; if so, one line on standard
// error says so ("PROGRAM: cannot write to standard output: why"). A
// result the user never got is no success.
bool ReportStandardOutputFailure(const std::string& program);

} // namespace cli
