#include "run.h"

#include <cairo.h>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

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

// Writes an image as PNG into an output; says so when it cannot.
void SavePng(cairo_surface_t* image, OutputFile& output, const char* what)
{
    if (!output.write([image](int fd) { return host::WritePng(image, fd); }))
        std::cerr << "orvik-host: cannot write the " << what << " to " << output.path() << "\n";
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

// Copies a file into an output.
bool CopyInto(const std::string& from, int fd)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    bool copied = true;
    for (ssize_t n; copied && (n = ::sendfile(fd, in, nullptr, 1 << 20)) != 0;)
        copied = n > 0 || errno == EINTR;
    ::close(in);
    return copied;
}

std::string RemoveTrailingLineFeeds(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

int Run(const RunOptions& options)
{
    const std::string document =
        options.document.empty() ? host::ExecutableFolder() + "/samples/formulas.pdf" : options.document;
    std::error_code error;
    if (!std::filesystem::is_regular_file(document, error))
    {
        std::cerr << "orvik-host: no such document: " << document << "\n";
        return 2;
    }

    // What the run makes goes with it, however it ends; the outputs are
    // opened first, so that one that cannot be written stops the run
    // before anything happens.
    std::unique_ptr<RunFiles> files;
    try
    {
        files = std::make_unique<RunFiles>();
    }
    catch (const std::runtime_error& e)
    {
        std::cerr << "orvik-host: " << e.what() << "\n";
        return 1;
    }
    std::string reason;
    bool opened = true;
    const auto open = [&](const std::string& path, const char* what) -> OutputFile* {
        if (path.empty() || !opened)
            return nullptr;
        OutputFile* output = files->openOutput(path, what, reason);
        opened = output != nullptr;
        return output;
    };
    OutputFile* const savePng = open(options.savePng, "PNG");
    OutputFile* const saveClipboard = open(options.saveClipboard, "clipboard bitmap");
    OutputFile* const snapshot = open(options.snapshot, "snapshot");
    if (!opened)
    {
        std::cerr << "orvik-host: " << reason << "\n";
        return 2;
    }
    RestoreSearchSetup restoreSearchSetup;

    // The service, and the client's settings, before the module loads.
    std::unique_ptr<service::FormulaService> embeddedService;
    platform::FormulaSearchSettings settings = platform::DefaultFormulaSearchSettings();
    if (options.serviceUrl.empty())
    {
        service::ServiceOptions serviceOptions;
        serviceOptions.answer = service::Answer::Latex(kEmbeddedAnswer);
        try
        {
            embeddedService = std::make_unique<service::FormulaService>(serviceOptions);
        }
        catch (const std::exception& e)
        {
            std::cerr << "orvik-host: the stand-in formula service did not start: " << e.what() << "\n";
            return 1;
        }
        settings.serviceBaseUrl = embeddedService->baseUrl();
        settings.caFile = embeddedService->caFile();
    }
    else
    {
        settings.serviceBaseUrl = options.serviceUrl;
        settings.caFile = options.caFile;
    }
    platform::SetFormulaSearchSettings(settings);

    const bool openBrowser = options.open;
    const auto handOff = [openBrowser, &files](const platform::ShellExecuteCall& call) {
        std::cout << "browser: " << Utf8(call.parameters) << std::endl;
        if (!openBrowser)
            return platform::ShellExecuteStarted();
        // The browser outlives the run and its temporary folder.
        const UserTemporaryFolder userTmpDir(*files);
        const HINSTANCE result = platform::ShellExecuteDefault(call);
        if (reinterpret_cast<intptr_t>(result) <= 32)
            std::cerr << "orvik-host: the browser did not start: xdg-open: " << std::strerror(errno) << "\n";
        return result;
    };
    restoreSearchSetup.keepHandler(platform::SetShellExecuteHandler(handOff));

    host::HostOptions hostOptions;
    hostOptions.applicationName = OUString::fromUtf8(options.edition.c_str());
    hostOptions.culture = OUString::createFromAscii(options.culture.c_str());
    host::Host host(hostOptions);

    auto& appState = host.part<host::ApplicationState>();
    host.part<host::ActionLog>().onRecord = [](const host::ActionRecord& record) {
        std::cout << "action: " << Utf8(record.info.strOperType) << " page=" << record.info.nPage << std::endl;
    };
    appState.onReaderLog = [](const host::ReaderLogEntry& entry) {
        std::cout << "log: " << entry.nLevel << " " << entry.nInfoType << " " << Utf8(entry.strSubject) << ": "
                  << RemoveTrailingLineFeeds(Utf8(entry.strContent)) << std::endl;
    };
    host.part<host::PngEncodings>().onWritten = [savePng](const std::string& path, cairo_surface_t* image) {
        std::cout << "png: " << cairo_image_surface_get_width(image) << "x" << cairo_image_surface_get_height(image)
                  << ", " << std::filesystem::file_size(path) << " bytes" << std::endl;
        // The user's own file, not a copy of the module's private one.
        if (savePng != nullptr && !savePng->write([&path](int fd) { return CopyInto(path, fd); }))
            std::cerr << "orvik-host: cannot keep the PNG as " << savePng->path() << "\n";
    };

    std::unique_ptr<host::LoadedModule> module = LoadPlugin(host);
    if (!module)
        return 1;
    auto xPlugin = module->plugin();

    auto& boxes = host.part<host::MessageBoxes>();
    const sal_uInt32 answer = options.answer == "yes" ? 6 : options.answer == "no" ? 7 : 2;
    boxes.script({answer, 1}); // the question, then OK for a report that may follow
    boxes.onShow = [&xPlugin](const host::MessageBoxRecord& box) {
        if (box.buttons == 3)
            std::cout << "question: " << Utf8(box.message) << std::endl;
        else
            std::cout << "message: " << StringId(xPlugin, box.message) << ": " << Utf8(box.message) << std::endl;
    };

    host::DocumentSpec spec;
    spec.pdfPath = document;
    spec.pageRotation = options.rotation;
    rtl::Reference<host::DocFrame> frame;
    try
    {
        frame = host::OpenDocument(host, spec);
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
    // From here on the road runs: an output it gives nothing for is said so.
    struct ReportUnwritten
    {
        RunFiles& files;
        ~ReportUnwritten() { files.reportUnwritten(std::cerr); }
    } reportUnwritten{*files};

    if (options.doubleClick)
    {
        host::DoubleClickOnPage(host, view, page, start);
        if (auto bitmap = platform::ReadClipboardBitmap())
        {
            std::cout << "clipboard: " << bitmap->width << "x" << bitmap->height << std::endl;
            if (saveClipboard != nullptr)
            {
                host::CairoSurfacePtr image = host::MakeImage(bitmap->width, bitmap->height);
                unsigned char* data = cairo_image_surface_get_data(image.get());
                const int stride = cairo_image_surface_get_stride(image.get());
                for (int row = 0; row < bitmap->height; ++row)
                    for (int col = 0; col < bitmap->width; ++col)
                    {
                        const uint8_t* from = &bitmap->pixels[(row * bitmap->width + col) * 4];
                        uint8_t* to = data + row * stride + col * 4;
                        to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 0xFF;
                    }
                cairo_surface_mark_dirty(image.get());
                SavePng(image.get(), *saveClipboard, "clipboard bitmap");
            }
        }
        return 0;
    }

    const PageRect& r = options.select;
    const geo::Point end = OntoPage(geo::Point(r.x + r.width, r.y + r.height), paper);
    host::DragOnPage(host, view, page, start, end, 8, [&] {
        if (snapshot != nullptr)
        {
            host::PaintedImage painted = host::PaintToImage(view.page(page).get(), 1.0);
            SavePng(painted.image.get(), *snapshot, "snapshot");
        }
    });
    return 0;
}

} // namespace tool
