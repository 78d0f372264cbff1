// formula-search: runs one search for an image against the formula
// service, with the browser hand-off recorded instead of started.
//   formula-search IMAGE.png [--service-url URL] [--ca-file FILE]
//   formula-search --help

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <cli/run_folder.h>

#include <platform/code_page.h>
#include <platform/settings.h>
#include <platform/shell.h>

#include "search/formula_search.h"

namespace {

const char kUsage[] =
    "usage: formula-search IMAGE.png [--service-url URL] [--ca-file FILE]\n"
    "Runs one search for the image against the formula service and prints the\n"
    "result, the search page handed to the browser and the error text.\n";

int Usage()
{
    std::fputs(kUsage, stderr);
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

} // namespace

int main(int argc, char** argv)
{
    // The search's temporary files go with this folder, also on SIGINT,
    // SIGTERM or SIGHUP.
    std::unique_ptr<cli::RunFolder> runFolder;
    try
    {
        runFolder = std::make_unique<cli::RunFolder>("formula-search-");
    }
    catch (const std::runtime_error& e)
    {
        std::fprintf(stderr, "formula-search: %s\n", e.what());
        return 1;
    }
    std::optional<std::u16string> imagePath;
    platform::FormulaSearchSettings settings = platform::GetFormulaSearchSettings();
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--service-url") == 0 && i + 1 < argc)
            settings.serviceBaseUrl = argv[++i];
        else if (std::strcmp(argv[i], "--ca-file") == 0 && i + 1 < argc)
            settings.caFile = argv[++i];
        else if (argv[i][0] != '-' && !imagePath)
        {
            imagePath = FromUtf8(argv[i]);
            if (!imagePath)
                return Usage();
        }
        else
            return Usage();
    }
    if (!imagePath || imagePath->empty())
        return Usage();
    platform::SetFormulaSearchSettings(settings);

    std::optional<std::u16string> browserUrl;
    platform::SetShellExecuteHandler([&](const platform::ShellExecuteCall& call) {
        browserUrl = call.parameters;
        return platform::ShellExecuteStarted();
    });

    CQuilletSearch search;
    const int nResult = search.Search(imagePath->c_str());

    std::fflush(stdout);
    std::printf("result: %d\n", nResult);
    if (browserUrl)
        std::printf("browser: %s\n",
                    ToUtf8(rtl::OUString(reinterpret_cast<const sal_Unicode*>(browserUrl->c_str()))).c_str());
    rtl::OUString strError = search.GetErrorMessage();
    while (strError.endsWith("\n"))
        strError = strError.copy(0, strError.getLength() - 1);
    if (!strError.isEmpty())
        std::printf("error: %s\n", ToUtf8(strError).c_str());
    return nResult == 0 ? 0 : 1;
}
