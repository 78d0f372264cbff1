#include "cli/standard_output.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>

namespace cli {

namespace {

std::mutex g_mutex;
std::optional<int> g_failure;

// Under g_mutex. A stream that failed writes nothing more, so the errno
// of its failure is taken at once.
void Write(const std::string& text)
{
    if (g_failure)
        return;
    errno = 0;
    std::cout << text << std::flush;
    if (!std::cout)
        g_failure = errno;
}

// Flushes standard output. Nothing when all that was printed was written;
// else the errno of the first write that failed (0 when unknown).
std::optional<int> StandardOutputFailure()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    Write({});
    return g_failure;
}

} // namespace

void Print(const std::string& text)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    Write(text);
}

bool ReportStandardOutputFailure(const std::string& program)
{
    const std::optional<int> error = StandardOutputFailure();
    if (!error)
        return false;
    std::cerr << program << ": cannot write to standard output"
              << (*error != 0 ? std::string(": ") + std::strerror(*error) : std::string()) << "\n";
    return true;
}

} // namespace cli
