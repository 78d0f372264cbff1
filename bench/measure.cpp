/*
 * Times two contenders in alternating order after warm-up rounds that are not kept, and reports
 * each one's median time and the number of kept rounds.
 */
#include "bench/measure.h"

#include <algorithm>
#include <vector>

namespace bench {

namespace {

Duration Median(std::vector<Duration> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // Even counts average the two middle values: {1, 3, 4, 9} ms gives (3 + 4) / 2 = 3.5 ms.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

SideBySide RunSideBySide(const Contender& first, const Contender& second, const RoundPlan& plan)
{
    for (int round = 0; round < plan.warmUpRounds; ++round)
    {
        first();
        second();
    }

    std::vector<Duration> firstTimes, secondTimes;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < plan.maxRounds; ++round)
    {
        // The budget is checked only once minRounds are in, and maxRounds caps the run; a zero
        // budget with minRounds = maxRounds = N runs exactly N rounds.
        if (round >= plan.minRounds && std::chrono::steady_clock::now() - start >= plan.budget)
            break;
        // Alternating the order keeps a cost that falls on whichever runs
        // first (a cold cache, a timer) off one side only.
        if (round % 2 == 0)
        {
            firstTimes.push_back(first());
            secondTimes.push_back(second());
        }
        else
        {
            secondTimes.push_back(second());
            firstTimes.push_back(first());
        }
    }

    SideBySide result;
    result.rounds = static_cast<int>(firstTimes.size());
    if (result.rounds > 0)
    {
        result.first = Median(firstTimes);
        result.second = Median(secondTimes);
    }
    return result;
}

} // namespace bench
