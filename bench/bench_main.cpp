// tarvenix-bench: the benchmarks, one line of figures each.
//   tarvenix-bench [--rounds N]
//   tarvenix-bench --help
// Without --rounds each benchmark runs for a few seconds (at least 15
// kept rounds); with it, exactly N kept rounds after the warm-up.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "bench/bench_host.h"
#include "bench/benchmarks.h"

namespace {

const char kUsage[] =
    "usage: tarvenix-bench [--rounds N]\n"
    "Times the module in a stand-in host, with a stand-in formula service on this\n"
    "machine, and prints one line of figures for each benchmark:\n"
    "  - a search from the end of a drag to the browser, beside a bare upload of\n"
    "    the same image;\n"
    "  - the same search trusting the system's authorities, beside a CA file with\n"
    "    one certificate;\n"
    "  - the mouse moves of a drag, beside a handler that does nothing.\n"
    "Without --rounds each benchmark runs for a few seconds (at least 15 rounds);\n"
    "with it, exactly N rounds after a warm-up.\n";

// A command line the benchmarks cannot run with: one line naming what is wrong.
int BadUsage(const std::string& what)
{
    std::fprintf(stderr, "tarvenix-bench: %s (see tarvenix-bench --help)\n", what.c_str());
    return 2;
}

// Each mouse-move round raises this many events, so that a round lasts
// long enough for the clock.
const int kMouseEventsPerRound = 2000;

// Reads the command line into rounds (0 without --rounds). An exit code
// when nothing is to run: 0 after the usage, 2 after a line that says what
// is wrong.
std::optional<int> ParseArguments(int argc, char** argv, int& rounds)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg != "--rounds")
            return BadUsage("unknown argument " + arg);
        if (i + 1 == argc)
            return BadUsage("--rounds needs a value");
        const std::string value = argv[++i];
        std::size_t used = 0;
        try
        {
            rounds = std::stoi(value, &used);
        }
        catch (const std::exception&)
        {
            used = 0;
        }
        if (used == 0 || used != value.size() || rounds < 1)
            return BadUsage("--rounds takes a whole number from 1 up, not \"" + value + "\"");
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    int fixedRounds = 0;
    if (const std::optional<int> exitCode = ParseArguments(argc, argv, fixedRounds))
        return *exitCode;
    bench::RoundPlan plan;
    if (fixedRounds > 0)
    {
        plan.minRounds = plan.maxRounds = fixedRounds;
        plan.budget = std::chrono::milliseconds::zero();
    }

    try
    {
        bench::BenchHost stage;

        const bench::SideBySide search = bench::SearchBenchmark(stage, plan);
        std::printf("search: module %.2f ms, bare upload %.2f ms, ratio %.2f (%d rounds)\n",
                    search.first.count() * 1e3, search.second.count() * 1e3, search.ratio(), search.rounds);
        std::fflush(stdout);

        const bench::HashedTrustStore store(stage.service().caFile());
        const bench::SideBySide system = bench::SystemStoreSearchBenchmark(stage, store, plan);
        std::printf("search, system trust store: %d authorities %.2f ms, one-certificate CA file %.2f ms, "
                    "ratio %.2f (%d rounds)\n",
                    store.authorities(), system.first.count() * 1e3, system.second.count() * 1e3, system.ratio(),
                    system.rounds);
        std::fflush(stdout);

        const bench::SideBySide move = bench::MouseMoveBenchmark(stage, plan, kMouseEventsPerRound);
        std::printf("mouse move: module %.2f us, empty handler %.2f us, ratio %.2f (%d rounds of %d events)\n",
                    move.first.count() * 1e6, move.second.count() * 1e6, move.ratio(), move.rounds,
                    kMouseEventsPerRound);
        std::fflush(stdout);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tarvenix-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
