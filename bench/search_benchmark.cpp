/*
 * Times the module's search against two comparisons. ModuleSearch scripts one message-box answer,
 * drags over a formula through the host and returns the time from the release to the recorded
 * browser hand-off. SearchBenchmark pairs it with BareUpload of the PNG that BenchHost kept.
 * RunSideBySide's warm-up runs the search before the upload, so a PNG is kept before the first
 * upload. SystemStoreSearchBenchmark runs the search under two settings, and each round applies
 * its own.
 */
#include <stdexcept>

#include <platform/settings.h>

#include "bench/bare_upload.h"
#include "bench/benchmarks.h"
#include "host/message_box.h"
#include "host/mouse.h"

namespace bench {

namespace {

const sal_uInt32 kAnswerYes = 6;
// Moves between the press and the release, as a hand makes them.
const int kDragSteps = 8;

// One search of the quadratic formula on the sample's first page, from
// the button's release to the browser hand-off.
Duration ModuleSearch(BenchHost& stage)
{
    host::Host& host = stage.host();
    auto& boxes = host.part<host::MessageBoxes>();
    const double x = 125, y = 335, width = 245, height = 85;

    boxes.script({kAnswerYes});
    const int handOffs = stage.handOffs();
    host::PressLeftButton(host, stage.screen(x, y));
    for (int step = 1; step <= kDragSteps; ++step)
        host::MoveMouse(host, stage.screen(x + width * step / kDragSteps, y + height * step / kDragSteps));
    const auto release = std::chrono::steady_clock::now();
    host::ReleaseLeftButton(host, stage.screen(x + width, y + height));
    // Exactly one new hand-off, with the scripted answer used up, shows that the release itself
    // carried the search through to the browser.
    if (stage.handOffs() != handOffs + 1 || !boxes.answers.empty())
        throw std::runtime_error("the module's search did not reach the browser");
    return stage.lastHandOff() - release;
}

} // namespace

SideBySide SearchBenchmark(BenchHost& stage, const RoundPlan& plan)
{
    auto search = [&]() -> Duration { return ModuleSearch(stage); };

    const BareUploadTarget target{stage.service().baseUrl() + "/API/ImageSearch", stage.service().caFile()};
    auto bare = [&]() -> Duration {
        if (stage.keptPng().empty())
            throw std::runtime_error("the host encoded no PNG for the module's search");
        const auto start = std::chrono::steady_clock::now();
        BareUpload(target, stage.keptPng());
        return std::chrono::steady_clock::now() - start;
    };

    return RunSideBySide(search, bare, plan);
}

SideBySide SystemStoreSearchBenchmark(BenchHost& stage, const HashedTrustStore& store, const RoundPlan& plan)
{
    const platform::FormulaSearchSettings oneCertificate = platform::GetFormulaSearchSettings();
    platform::FormulaSearchSettings systemStore = oneCertificate;
    systemStore.caFile.clear();
    systemStore.caFolder = store.path();

    auto searchWith = [&stage](const platform::FormulaSearchSettings& settings) {
        // Each contender keeps its own copy of the settings and applies it every round, since the
        // two alternate in one process.
        return [&stage, settings]() -> Duration {
            platform::SetFormulaSearchSettings(settings);
            return ModuleSearch(stage);
        };
    };
    const SideBySide result = RunSideBySide(searchWith(systemStore), searchWith(oneCertificate), plan);
    platform::SetFormulaSearchSettings(oneCertificate);
    return result;
}

} // namespace bench
