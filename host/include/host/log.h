#pragma once
// The host's action log (the Log singleton), kept for inspection.

#include <vector>

#include <Orvik/Korvanta/Com/System/Diagnostics/ActInfo.hpp>

#include "host/host.h"

namespace host {

struct ActionRecord
{
    rtl::OUString filePath;
    Orvik::Korvanta::Com::System::Diagnostics::ActInfo info;
};

struct ActionLog
{
    explicit ActionLog(Host&) {}
    std::vector<ActionRecord> records;
    std::function<void(const ActionRecord&)> onRecord;
};

} // namespace host
