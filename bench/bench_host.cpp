#include "bench/bench_host.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <platform/settings.h>

#include "host/drawing.h"
#include "host/tool_controls.h"

namespace bench {

namespace {

// What the stand-in service "recognises" in any image.
const char kAnswer[] = "x=\\frac{-b\\pm\\sqrt{b^2-4ac}}{2a}";

} // namespace

TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so afterwards the string holds
    // the name of the folder it made.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvenix-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

BenchHost::BenchHost()
{
    service::ServiceOptions serviceOptions;
    serviceOptions.answer = service::Answer::Latex(kAnswer);
    m_service = std::make_unique<service::FormulaService>(serviceOptions);
    platform::FormulaSearchSettings settings = platform::DefaultFormulaSearchSettings();
    settings.serviceBaseUrl = m_service->baseUrl();
    settings.caFile = m_service->caFile();
    platform::SetFormulaSearchSettings(settings);

    m_previousShell = platform::SetShellExecuteHandler([this](const platform::ShellExecuteCall&) {
        m_lastHandOff = std::chrono::steady_clock::now();
        ++m_handOffs;
        return platform::ShellExecuteStarted();
    });

    m_host = std::make_unique<host::Host>(host::HostOptions{});
    const std::string kept = m_folder.path() + "/selection.png";
    m_host->part<host::PngEncodings>().onWritten = [this, kept](const std::string& path, cairo_surface_t*) {
        // Only the first PNG is copied; once m_keptPng is set, later writes return here.
        if (!m_keptPng.empty())
            return;
        std::filesystem::copy_file(path, kept);
        m_keptPng = kept;
    };

    m_module = std::make_unique<host::LoadedModule>(*m_host, host::PluginModulePath(*m_host));
    m_module->load();

    host::DocumentSetup setup;
    setup.pdfPath = host::ExecutableFolder() + "/samples/formulas.pdf";
    m_frame = host::OpenDocument(*m_host, setup);
    view().showPage(0);

    auto button = host::PluginMenuButton(*m_host);
    if (!button.is())
        throw std::runtime_error("the plug-in's menu entry is missing");
    button->click();
}

BenchHost::~BenchHost()
{
    // These explicit resets run before the shell handler and settings are given back, so the host
    // and module are gone before that global state changes.
    m_frame.clear();
    m_module.reset();
    m_host.reset();
    platform::SetShellExecuteHandler(m_previousShell);
    platform::ResetFormulaSearchSettings();
}

Orvik::Korvanta::Com::System::Geometry::Point BenchHost::screen(double x, double y) const
{
    return m_frame->view().screenPointOfPage(0, Orvik::Korvanta::Com::System::Geometry::Point(x, y));
}

} // namespace bench
