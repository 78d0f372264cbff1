#include "run.h"

#include <cairo.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <functional>
#include <memory>
#include <string>

#include <cli/copy_file.h>
#include <cli/run_folder.h>
#include <cli/standard_output.h>
#include <platform/clipboard.h>
#include <platform/settings.h>
#include <platform/shell.h>
#include <service/formula_service.h>

#include "host/application.h"
#include "host/documents.h"
#include "host/drawing.h"
#include "host/log.h"
#include "host/message_box.h"
#include "host/module_loader.h"
#include "host/mouse.h"
#include "host/resources.h"
#include "host/tool_controls.h"
#include "host/visual.h"
#include "caught_exception.h"
#include "load_plugin.h"
#include "run_files.h"

namespace tool {

namespace {

namespace geo = Orvik::Korvanta::Com::System::Geometry;
using css::uno::Reference;
using rtl::OUString;

// What the embedded stand-in service "recognises" in any image.
const char kEmbeddedAnswer[] = "x=\\frac{-b\\pm\\sqrt{b^2-4ac}}{2a}";

std::string Utf8(const OUString& text) { return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr(); }

std::string Utf8(const std::u16string& text)
{
    return Utf8(OUString(reinterpret_cast<const sal_Unicode*>(text.data()), static_cast<sal_Int32>(text.size())));
}

// The id of a text among the strings of the plug-in's bundle, any language.
std::string StringId(const Reference<Orvik::Korvanta::Com::System::XPlugin>& xPlugin, const OUString& text)
{
    auto* pBundle = dynamic_cast<host::ResourceBundle*>(xPlugin->getResourceBundle().get());
    if (pBundle == nullptr)
        return "?";
    const std::string wanted = Utf8(text);
    for (const auto& file : pBundle->files())
        for (const auto& resource : file->resources())
        {
            if (resource.type != platform::RT_STRING)
                continue;
            for (UINT id = (resource.id - 1u) * 16u; id < resource.id * 16u; ++id)
                if (auto found = file->string(id, resource.language))
                    if (Utf8(*found) == wanted)
                        return std::to_string(id);
        }
    return "?";
}

// The browser hand-off and the search settings as they were before the
// run, once it ends.
class RestoreSearchSetup
{
public:
    RestoreSearchSetup() : m_settings(platform::GetFormulaSearchSettings()) {}
    ~RestoreSearchSetup()
    {
        platform::SetShellExecuteHandler(m_handler);
        platform::SetFormulaSearchSettings(m_settings);
    }
    RestoreSearchSetup(const RestoreSearchSetup&) = delete;
    RestoreSearchSetup& operator=(const RestoreSearchSetup&) = delete;

    void keepHandler(platform::ShellExecuteHandler handler) { m_handler = std::move(handler); }

private:
    platform::FormulaSearchSettings m_settings;
    platform::ShellExecuteHandler m_handler;
};

// The point of the page nearest to `point`: a drag that the user carries
// past the page's edge ends on the edge, where the release still finds the
// page (a page holds its left and top edges, not its right and bottom ones).
geo::Point OntoPage(const geo::Point& point, const geo::Rect& page)
{
    const double kInside = 0.01;
    return geo::Point(std::clamp(point.X, 0.0, page.Width - kInside), std::clamp(point.Y, 0.0, page.Height - kInside));
}

std::string RemoveTrailingLineFeeds(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Everything the run started is gone by now and took its files with it;
// what is still in the run's folder was left behind, which a user should
// hear of.
void ReportLeftovers(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const struct dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            std::cerr << "orvik-host: left behind in the temporary folder: " << entry->d_name << "\n";
    ::closedir(dir);
}

// The search's settings, with the embedded stand-in service unless the
// user named another; false (said on standard error) when it did not start.
bool ChooseService(const RunOptions& options, std::unique_ptr<service::FormulaService>& embedded,
                   platform::FormulaSearchSettings& settings)
{
    settings = platform::DefaultFormulaSearchSettings();
    if (!options.serviceUrl.empty())
    {
        settings.serviceBaseUrl = options.serviceUrl;
        settings.caFile = options.caFile;
        return true;
    }
    service::ServiceOptions serviceOptions;
    serviceOptions.answer = service::Answer::Latex(kEmbeddedAnswer);
    try
    {
        embedded = std::make_unique<service::FormulaService>(serviceOptions);
    }
    catch (const std::exception& e)
    {
        std::cerr << "orvik-host: the stand-in formula service did not start: " << e.what() << "\n";
        return false;
    }
    settings.serviceBaseUrl = embedded->baseUrl();
    settings.caFile = embedded->caFile();
    return true;
}

// The browser hand-off: printed, and with --open also started.
platform::ShellExecuteHandler HandOff(bool openBrowser, const cli::RunFolder& folder)
{
    return [openBrowser, &folder](const platform::ShellExecuteCall& call) {
        cli::Print("browser: " + Utf8(call.parameters) + "\n");
        if (!openBrowser)
            return platform::ShellExecuteStarted();
        // The browser outlives the run and its temporary folder: it gets
        // the user's.
        const HINSTANCE result = platform::ShellExecuteDefault(call, {{"TMPDIR", folder.userTemporaryFolder()}});
        if (reinterpret_cast<intptr_t>(result) <= 32)
            std::cerr << "orvik-host: the browser did not start: xdg-open: " << std::strerror(errno) << "\n";
        return result;
    };
}

// What the run saw, for what it says at its end.
struct Seen
{
    bool question = false;
};

// Prints the host's records as they come, and keeps the PNG encoded for
// the search when the user asked for it.
void WatchHost(host::Host& host, RunFiles& files)
{
    host.part<host::ActionLog>().onRecord = [](const host::ActionRecord& record) {
        cli::Print("action: " + Utf8(record.info.strOperType) + " page=" + std::to_string(record.info.nPage) + "\n");
    };
    host.part<host::ApplicationState>().onReaderLog = [](const host::ReaderLogEntry& entry) {
        cli::Print("log: " + std::to_string(entry.nLevel) + " " + std::to_string(entry.nInfoType) + " " +
                   Utf8(entry.strSubject) + ": " + RemoveTrailingLineFeeds(Utf8(entry.strContent)) + "\n");
    };
    host.part<host::PngEncodings>().onWritten = [&files](const std::string& path, cairo_surface_t* image) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        cli::Print("png: " + std::to_string(cairo_image_surface_get_width(image)) + "x" +
                   std::to_string(cairo_image_surface_get_height(image)) + ", " +
                   (error ? std::string("size unknown") : std::to_string(size) + " bytes") + "\n");
        // The user's own file, not a copy of the module's private one.
        files.write(Output::Png, [&path](int fd) { return cli::CopyFileInto(path, fd); });
    };
}

// The question is answered as the user said, a report that may follow
// with OK; each box is printed. xPlugin and seen outlive the boxes.
void AnswerMessageBoxes(host::Host& host, const RunOptions& options,
                        const Reference<Orvik::Korvanta::Com::System::XPlugin>& xPlugin, Seen& seen)
{
    auto& boxes = host.part<host::MessageBoxes>();
    const sal_uInt32 answer = options.answer == "yes" ? 6 : options.answer == "no" ? 7 : 2;
    boxes.script({answer, 1});
    boxes.onShow = [&xPlugin, &seen](const host::MessageBoxRecord& box) {
        if (box.buttons == 3)
        {
            seen.question = true;
            cli::Print("question: " + Utf8(box.message) + "\n");
        }
        else
            cli::Print("message: " + StringId(xPlugin, box.message) + ": " + Utf8(box.message) + "\n");
    };
}

// The clipboard's bitmap as an opaque image.
host::CairoSurfacePtr ImageOf(const platform::ClipboardBitmap& bitmap)
{
    host::CairoSurfacePtr image = host::MakeImage(bitmap.width, bitmap.height);
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col)
        {
            const uint8_t* from = &bitmap.pixels[(row * bitmap.width + col) * 4];
            uint8_t* to = data + row * stride + col * 4;
            to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 0xFF;
        }
    cairo_surface_mark_dirty(image.get());
    return image;
}

std::function<bool(int fd)> PngOf(cairo_surface_t* image)
{
    return [image](int fd) { return host::WritePng(image, fd); };
}

void DoubleClick(host::Host& host, host::DocView& view, int page, const geo::Point& at, RunFiles& files)
{
    host::DoubleClickOnPage(host, view, page, at);
    if (auto bitmap = platform::ReadClipboardBitmap())
    {
        cli::Print("clipboard: " + std::to_string(bitmap->width) + "x" + std::to_string(bitmap->height) + "\n");
        if (files.waits(Output::Clipboard))
        {
            const host::CairoSurfacePtr image = ImageOf(*bitmap);
            files.write(Output::Clipboard, PngOf(image.get()));
        }
    }
    files.reportUnwritten(Output::Clipboard, "the double click put no bitmap on the clipboard");
}

void Drag(host::Host& host, host::DocView& view, int page, const geo::Point& from, const geo::Point& to,
          RunFiles& files, const Seen& seen)
{
    host::DragOnPage(host, view, page, from, to, 8, [&] {
        if (!files.waits(Output::Snapshot))
            return;
        host::PaintedImage painted;
        try
        {
            painted = host::PaintToImage(view.page(page).get(), 1.0);
        }
        catch (...)
        {
            // The request goes on: the snapshot is only a picture of it.
            files.fail(Output::Snapshot, "cannot draw the page: " + CaughtExceptionMessage());
            return;
        }
        files.write(Output::Snapshot, PngOf(painted.image.get()));
    });
    // The plug-in drops a selection too small to search without a question;
    // a user who sees nothing happen is told why.
    if (!seen.question && !files.waits(Output::Png))
        std::cerr << "orvik-host: the selection was too small to search: nothing was asked\n";
    files.reportUnwritten(Output::Png, seen.question ? "no PNG was made for the search"
                                                     : "the selection was too small to search: no PNG was made");
    files.reportUnwritten(Output::Snapshot, "no snapshot was made");
}

// The request itself, in the run's folder with the user's files checked.
int RunRequest(const RunOptions& options, const std::string& document, const cli::RunFolder& folder,
               RunFiles& files)
{
    RestoreSearchSetup restoreSearchSetup;
    std::unique_ptr<service::FormulaService> embeddedService;
    platform::FormulaSearchSettings settings;
    if (!ChooseService(options, embeddedService, settings))
        return 1;
    platform::SetFormulaSearchSettings(settings);
    restoreSearchSetup.keepHandler(platform::SetShellExecuteHandler(HandOff(options.open, folder)));

    host::HostOptions hostOptions;
    hostOptions.applicationName = OUString::fromUtf8(options.edition.c_str());
    hostOptions.culture = OUString::createFromAscii(options.culture.c_str());
    host::Host host(hostOptions);
    WatchHost(host, files);
    std::unique_ptr<host::LoadedModule> module = LoadPlugin(host, options.culture);
    if (!module)
        return 1;
    const auto xPlugin = module->plugin();
    Seen seen;
    AnswerMessageBoxes(host, options, xPlugin, seen);

    host::DocumentSetup setup;
    setup.pdfPath = document;
    setup.pageRotation = options.rotation;
    rtl::Reference<host::DocFrame> frame;
    try
    {
        frame = host::OpenDocument(host, setup);
    }
    catch (const std::exception& e)
    {
        std::cerr << "orvik-host: cannot open " << document << ": " << e.what() << "\n";
        return 2;
    }
    host::DocView& view = frame->view();
    const int page = (options.doubleClick ? options.doubleClick->page : options.select.page) - 1;
    if (page >= view.pageCount())
    {
        std::cerr << "orvik-host: page " << page + 1 << " is out of range; the document has " << view.pageCount()
                  << " page(s)\n";
        return 2;
    }
    // Where the press lands must be on the page; the end of a drag may lie anywhere.
    const geo::Point start = options.doubleClick ? geo::Point(options.doubleClick->x, options.doubleClick->y)
                                                 : geo::Point(options.select.x, options.select.y);
    const geo::Rect paper = view.page(page)->bounds();
    if (!(start.X >= 0 && start.X < paper.Width && start.Y >= 0 && start.Y < paper.Height))
    {
        std::cerr << "orvik-host: " << (options.doubleClick ? "--double-click" : "--select") << ": (" << start.X
                  << ", " << start.Y << ") is not on page " << page + 1 << ", which is " << paper.Width << " x "
                  << paper.Height << " units\n";
        return 2;
    }
    view.showPage(page);

    // The tool is chosen as the user does it: through its menu entry.
    switch (host::ChoosePluginMenuEntry(host))
    {
    case host::MenuChoice::Chosen:
        break;
    case host::MenuChoice::Missing:
        std::cerr << "orvik-host: the plug-in's menu entry is missing from the host's menu\n";
        return 3;
    case host::MenuChoice::Disabled:
        std::cerr << "orvik-host: the plug-in's menu entry is disabled\n";
        return 3;
    }

    if (options.doubleClick)
        DoubleClick(host, view, page, start, files);
    else
    {
        const PageRect& r = options.select;
        Drag(host, view, page, start, OntoPage(geo::Point(r.x + r.width, r.y + r.height), paper), files, seen);
    }
    return files.failed() ? 4 : 0;
}

} // namespace

int Run(const RunOptions& options)
{
    // Made first, so that a signal's cleanup takes the outputs' new files
    // as well.
    const std::unique_ptr<cli::RunFolder> folder = cli::MakeRunFolder("orvik-host");
    if (!folder)
        return 1;
    const std::string document =
        options.document.empty() ? host::ExecutableFolder() + "/samples/formulas.pdf" : options.document;
    std::string error;
    const std::unique_ptr<RunFiles> files = RunFiles::Open(options, document, error);
    if (!files)
    {
        std::cerr << "orvik-host: " << error << "\n";
        return 2;
    }
    const int code = RunRequest(options, document, *folder, *files);
    ReportLeftovers(folder->path());
    return code;
}

} // namespace tool
