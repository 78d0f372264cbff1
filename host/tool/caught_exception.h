#pragma once
// What a request threw, as the host reports it at its boundary: a reader
// catches what a plug-in's handler throws instead of ending, and so does
// orvik-host, which names it, cleans up and ends the run.

#include <string>

namespace tool {

// The exception being handled, in one line: its type and its message
// ("com.sun.star.uno.RuntimeException: cannot make an image of ..."), or
// "out of memory". Call it inside a catch block.
std::string DescribeCaughtException();

// Only the message of the exception being handled, for a reason given
// after other words ("cannot draw the page: out of memory").
std::string CaughtExceptionMessage();

} // namespace tool
