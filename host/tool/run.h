#pragma once

#include "run_options.h"

namespace tool {

// The road of one request in the stand-in host, printed line by line.
// Returns the exit code: 0 when the road ran, 1 when the host or the
// module could not start, 2 for a missing document, a page out of range
// or an output that cannot be written, 3 when the plug-in's menu entry is
// missing or disabled. SIGINT and SIGTERM end the run with 130 and 143.
int Run(const RunOptions& options);

} // namespace tool
