// tarvenix-bench: the benchmarks, one line of figures each.
//   tarvenix-bench [--rounds N]
// Without --rounds each benchmark runs for a few seconds (at least 15
// kept rounds); with it, exactly N kept rounds after the warm-up.

#include <cstdio>
#include <exception>
#include <string>

#include "bench/bench_host.h"
#include "bench/benchmarks.h"

namespace {

const char kUsage[] = "usage: tarvenix-bench [--rounds N]\n";

// Each mouse-move round raises this many events, so that a round lasts
// long enough for the clock.
const int kMouseEventsPerRound = 2000;

bool ParseRounds(int argc, char** argv, int& rounds)
{
    if (argc == 1)
        return true;
    if (argc != 3 || std::string(argv[1]) != "--rounds")
        return false;
    try
    {
        std::size_t used = 0;
        rounds = std::stoi(argv[2], &used);
        return used == std::string(argv[2]).size() && rounds >= 1;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    int fixedRounds = 0;
    if (!ParseRounds(argc, argv, fixedRounds))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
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
