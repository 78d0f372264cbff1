#pragma once
// The benchmarks, each a ratio of two contenders measured side by side on
// one stage (see measure.h for the rounds).

#include "bench/bench_host.h"
#include "bench/measure.h"
#include "bench/trust_store.h"

namespace bench {

// The module's search from the button's release over a formula of the
// sample to the hand-off of the search page to the browser, the question
// answered Yes at once (first), against a bare libcurl upload of the PNG
// the host encoded for that search to the same service (second).
SideBySide SearchBenchmark(BenchHost& stage, const RoundPlan& plan);

// The same search with no CA file set, as on a user's machine, the service's
// certificate checked against a trust store of the system's size (first),
// against the search with the stand-in's one-certificate CA file (second).
SideBySide SystemStoreSearchBenchmark(BenchHost& stage, const HashedTrustStore& store, const RoundPlan& plan);

// One mouse move over the page while a selection is open, so that the
// module's handler moves the selection's end and invalidates its overlay
// (first), against the same move raised with only an empty handler
// subscribed on the view (second). Times are per event, out of
// eventsPerRound events a round.
SideBySide MouseMoveBenchmark(BenchHost& stage, const RoundPlan& plan, int eventsPerRound);

} // namespace bench
