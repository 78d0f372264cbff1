/*
 * Keeps one process-wide set of formula search settings, first filled from the build-time
 * defaults. Reads return a copy taken under the mutex, and writes replace the whole set under it.
 */
#include "platform/settings.h"

#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;

FormulaSearchSettings& Current() {
    // A function-local static is built on first use, so no caller can see it before it holds the
    // defaults.
    static FormulaSearchSettings settings = DefaultFormulaSearchSettings();
    return settings;
}

}  // namespace

FormulaSearchSettings DefaultFormulaSearchSettings() {
    return FormulaSearchSettings{
        ORVIK_FORMULA_SERVICE_BASE_URL,
        ORVIK_FORMULA_SERVICE_CA_FILE,
        std::string(),
        std::chrono::milliseconds(ORVIK_FORMULA_CONNECT_TIMEOUT_MS),
        ORVIK_FORMULA_STALL_BYTES_PER_SECOND,
        std::chrono::seconds(ORVIK_FORMULA_STALL_SECONDS),
        std::chrono::milliseconds(ORVIK_FORMULA_TRANSFER_CAP_MS),
        ORVIK_FORMULA_ANSWER_CAP_BYTES,
    };
}

FormulaSearchSettings GetFormulaSearchSettings() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return Current();
}

void SetFormulaSearchSettings(const FormulaSearchSettings& settings) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Current() = settings;
}

// The defaults are built as the argument, before SetFormulaSearchSettings takes the lock.
void ResetFormulaSearchSettings() { SetFormulaSearchSettings(DefaultFormulaSearchSettings()); }

}  // namespace platform
