#pragma once
// The stage both benchmarks play on: the stand-in formula service on
// loopback, the stand-in host with the real module file loaded, the
// sample document open on its first page and the recognition tool chosen
// through its menu entry, as `orvik-host run` sets them up. The browser
// hand-offs are recorded instead of opening a browser, and the first PNG
// the host encodes for the module is kept.

#include <chrono>
#include <memory>
#include <string>

#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/System/Geometry/Point.hpp>

#include <platform/shell.h>

#include "host/doc_view.h"
#include "host/documents.h"
#include "host/host.h"
#include "host/module_loader.h"
#include "service/formula_service.h"

namespace bench {

// A folder of its own under the temporary folder, removed with its content.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

class BenchHost
{
public:
    // Throws std::runtime_error when any part cannot be set up.
    BenchHost();
    ~BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    host::Host& host() { return *m_host; }
    host::DocFrame& frame() { return *m_frame; }
    host::DocView& view() { return m_frame->view(); }
    // A point of the first page (1/96 inch) on the screen.
    Orvik::Korvanta::Com::System::Geometry::Point screen(double x, double y) const;

    const service::FormulaService& service() const { return *m_service; }

    // The hand-offs to the browser so far, and when the last one came.
    int handOffs() const { return m_handOffs; }
    std::chrono::steady_clock::time_point lastHandOff() const { return m_lastHandOff; }
    // The copy of the first PNG the host encoded; empty before there was one.
    const std::string& keptPng() const { return m_keptPng; }

private:
    TempFolder m_folder;
    std::unique_ptr<service::FormulaService> m_service;
    platform::ShellExecuteHandler m_previousShell;
    int m_handOffs = 0;
    std::chrono::steady_clock::time_point m_lastHandOff;
    std::string m_keptPng;
    std::unique_ptr<host::Host> m_host;
    std::unique_ptr<host::LoadedModule> m_module;
    rtl::Reference<host::DocFrame> m_frame;
};

} // namespace bench
