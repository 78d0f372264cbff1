#pragma once

#include <sys/types.h>

namespace cli::detail {

// What a file that is not a regular file is, in a user's words: "a FIFO".
const char* KindOf(mode_t mode);

} // namespace cli::detail
