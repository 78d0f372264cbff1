#pragma once
// Two contenders timed side by side in one process: warm-up rounds that
// are not kept, then rounds that alternate between them (and which of the
// two goes first), until enough rounds are in and the time budget is
// spent. What is reported are the medians, which a stray slow round on a
// busy machine does not move.

#include <chrono>
#include <functional>

namespace bench {

using Duration = std::chrono::duration<double>;

// One round of a contender; it returns the time of the part it measures,
// so that set-up within the round stays out of the figure.
using Contender = std::function<Duration()>;

struct RoundPlan
{
    int warmUpRounds = 3;
    int minRounds = 15;
    int maxRounds = 200;
    // Time spent in the kept rounds, set-up included, after which no
    // round beyond minRounds starts.
    std::chrono::milliseconds budget{3000};
};

struct SideBySide
{
    Duration first;  // median of the first contender
    Duration second; // median of the second
    int rounds = 0;
    double ratio() const { return first / second; }
};

// Exceptions of the contenders pass on.
SideBySide RunSideBySide(const Contender& first, const Contender& second, const RoundPlan& plan);

} // namespace bench
