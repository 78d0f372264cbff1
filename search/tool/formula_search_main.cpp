// formula-search: runs one search for an image against the formula
// service, with the browser hand-off recorded instead of started.
//   formula-search IMAGE.png [--service-url URL] [--ca-file FILE]
//   formula-search --help

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <cli/input_file.h>
#include <cli/program_start.h>
#include <cli/run_folder.h>
#include <cli/service_url.h>
#include <cli/standard_output.h>

#include <platform/code_page.h>
#include <platform/settings.h>
#include <platform/shell.h>

#include "search/formula_search.h"

namespace {

const char kUsage[] =
    "usage: formula-search IMAGE.png [--service-url URL] [--ca-file FILE]\n"
    "Runs one search for the image against the formula service and prints the\n"
    "result, the search page handed to the browser and the error text.\n"
    "  --service-url URL  the service's base address: https, no closing slash\n"
    "  --ca-file FILE     the authorities its certificate is checked against (PEM)\n"
    "Exit codes: 0 a formula was found, 1 the search failed or its result could not be\n"
    "written, 2 a bad command line, a CA file that cannot be read or an image that is\n"
    "not a PNG.\n";

// A command line that can never search: one line that names what is wrong.
int BadUsage(const std::string& what)
{
    std::fprintf(stderr, "formula-search: %s (see formula-search --help)\n", what.c_str());
    return 2;
}

std::optional<std::u16string> FromUtf8(const char* pszText)
{
    const int nUnits = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pszText, -1, nullptr, 0);
    if (nUnits <= 0)
        return std::nullopt;
    std::u16string text(nUnits, u'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pszText, -1, text.data(), nUnits);
    text.resize(nUnits - 1);
    return text;
}

std::string ToUtf8(const rtl::OUString& strText)
{
    return rtl::OUStringToOString(strText, RTL_TEXTENCODING_UTF8).getStr();
}

// The image as the user named it, and as the module takes it.
struct Image
{
    std::string name;
    std::u16string path;
};

// Reads the command line into image and settings. An exit code when there
// is nothing to search: 0 after the usage, 2 after a line that says what
// is wrong.
std::optional<int> ParseArguments(int argc, char** argv, Image& image, platform::FormulaSearchSettings& settings)
{
    const char* pszImage = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            cli::Print(kUsage);
            return 0;
        }
        if (arg == "--service-url" || arg == "--ca-file")
        {
            if (i + 1 == argc)
                return BadUsage(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--service-url")
            {
                if (const auto problem = cli::ServiceUrlProblem(value))
                    return BadUsage(arg + " " + *problem);
                settings.serviceBaseUrl = value;
            }
            else
            {
                // An empty value would read as if the option were not given.
                if (value.empty())
                    return BadUsage(arg + " needs a file name");
                // Never waits on a FIFO; what the client could not read is
                // refused before anything is sent.
                std::string why;
                if (!cli::ReadableRegularFile(value, why))
                    return BadUsage(arg + " " + value + ": " + why);
                settings.caFile = value;
            }
        }
        else if (!arg.empty() && arg[0] == '-')
            return BadUsage("unknown option " + arg);
        else if (pszImage != nullptr)
            return BadUsage("one image only, not also " + arg);
        else
            pszImage = argv[i];
    }
    if (pszImage == nullptr)
        return BadUsage("no image given");
    const std::optional<std::u16string> path = FromUtf8(pszImage);
    if (!path)
        return BadUsage(std::string("the image's name is not UTF-8: ") + pszImage);
    if (path->empty())
        return BadUsage("the image's name is empty");
    image = Image{pszImage, *path};
    return std::nullopt;
}

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

enum class ImageCheck
{
    Png,
    Unreadable, // why says why
    NotPng,
};

// Looks at the image's first bytes. Never blocks: a FIFO is no image.
ImageCheck CheckImage(const std::string& path, std::string& why)
{
    const int fd = cli::OpenReadableRegularFile(path, why);
    if (fd < 0)
        return ImageCheck::Unreadable;
    unsigned char head[sizeof kPngSignature] = {};
    ssize_t got;
    while ((got = read(fd, head, sizeof head)) < 0 && errno == EINTR)
    {
    }
    const int error = errno;
    close(fd);
    if (got < 0)
    {
        why = std::strerror(error);
        return ImageCheck::Unreadable;
    }
    // A short read of a regular file is its end: the signature is whole or
    // the file is shorter than it.
    return got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kPngSignature, sizeof head) == 0
               ? ImageCheck::Png
               : ImageCheck::NotPng;
}

// The search, from the command line to its printed result; its exit code.
int SearchAsTold(int argc, char** argv)
{
    Image image;
    platform::FormulaSearchSettings settings = platform::GetFormulaSearchSettings();
    if (const std::optional<int> exitCode = ParseArguments(argc, argv, image, settings))
        return *exitCode;
    // An image that cannot be read is the search's to report, in its own
    // words, with the file named here; a file that is no PNG is refused.
    std::string why;
    switch (CheckImage(image.name, why))
    {
    case ImageCheck::Png:
        break;
    case ImageCheck::Unreadable:
        std::fprintf(stderr, "formula-search: cannot read the image %s: %s\n", image.name.c_str(), why.c_str());
        break;
    case ImageCheck::NotPng:
        std::fprintf(stderr, "formula-search: %s is not a PNG image\n", image.name.c_str());
        return 2;
    }
    // The search's temporary files go with this folder, also on SIGINT,
    // SIGTERM or SIGHUP.
    const std::unique_ptr<cli::RunFolder> runFolder = cli::MakeRunFolder("formula-search");
    if (!runFolder)
        return 1;
    platform::SetFormulaSearchSettings(settings);

    std::optional<std::u16string> browserUrl;
    platform::SetShellExecuteHandler([&](const platform::ShellExecuteCall& call) {
        browserUrl = call.parameters;
        return platform::ShellExecuteStarted();
    });

    CQuilletSearch search;
    const int nResult = search.Search(image.path.c_str());

    cli::Print("result: " + std::to_string(nResult) + "\n");
    if (browserUrl)
        cli::Print("browser: " + ToUtf8(rtl::OUString(reinterpret_cast<const sal_Unicode*>(browserUrl->c_str()))) +
                   "\n");
    rtl::OUString strError = search.GetErrorMessage();
    while (strError.endsWith("\n"))
        strError = strError.copy(0, strError.getLength() - 1);
    if (!strError.isEmpty())
        cli::Print("error: " + ToUtf8(strError) + "\n");
    return nResult == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    cli::OpenMissingStandardStreams();
    cli::FailWritesInsteadOfDying();
    const int exitCode = SearchAsTold(argc, argv);
    if (cli::ReportStandardOutputFailure("formula-search"))
        return exitCode == 0 ? 1 : exitCode;
    return exitCode;
}
