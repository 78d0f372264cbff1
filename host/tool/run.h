#pragma once

#include "run_options.h"

namespace tool {

// The road of one request in the stand-in host, printed line by line.
// Returns the exit code: 0 when the road ran, 1 when the module failed to
// load, 2 for a missing document or a page out of range.
int Run(const RunOptions& options);

} // namespace tool
