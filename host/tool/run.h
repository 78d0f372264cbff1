#pragma once

#include "run_options.h"

namespace tool {

// One request of the formula tool in the stand-in host, printed line by
// line. Returns the exit code:
//   0  the request ran to its end, whatever the search found;
//   1  the host, the module or the stand-in service could not start;
//   2  a document, CA file, page or output that cannot be used;
//   3  the plug-in's menu entry is missing or disabled;
//   4  an output could not be written (the file is left as it was);
//      main gives 4 as well when standard output could not be written.
// SIGHUP, SIGINT and SIGTERM end the run with 128 + the signal's number.
int Run(const RunOptions& options);

} // namespace tool
