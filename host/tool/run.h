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
// What the plug-in or the host's drawing throws goes through, after the
// run's cleanup: main names it and gives 5. SIGHUP, SIGINT, SIGQUIT and
// SIGTERM end the run by that signal, after the cleanup.
int Run(const RunOptions& options);

} // namespace tool
