// One search against the stand-in service beside a bare libcurl upload of
// the same image to the same service, as a ratio of medians from one run.
//   formula_search_benchmark [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <curl/curl.h>

#include <platform/settings.h>
#include <platform/shell.h>

#include "search/formula_search.h"
#include "search/test_files.h"
#include "service/formula_service.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace search_testing;

// Converts a steady_clock duration to fractional milliseconds, so rounds faster than one
// millisecond still yield nonzero, comparable values.
double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the vector by value, so sorting leaves the caller's samples in round order. For an even
// count it picks the upper middle element: four sorted values 1, 2, 3, 4 give values[2], which is
// 3. It needs at least one value, which the clamp on rounds in main ensures.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// libcurl write callback that appends size * count bytes to the std::string given as
// CURLOPT_WRITEDATA. Returning the full product tells libcurl every byte was taken; a smaller
// return would abort the transfer.
size_t Keep(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The same form to the same URL with libcurl alone, the answer kept in memory.
bool BareUpload(const std::string& url, const std::string& caFile, const std::string& image)
{
    CURL* curl = curl_easy_init();
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "reqformat");
    curl_mime_data(part, "plain", CURL_ZERO_TERMINATED);
    part = curl_mime_addpart(form);
    curl_mime_name(part, "file");
    curl_mime_filedata(part, image.c_str());
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    // The form is freed only after curl_easy_perform has returned, because the handle still refers
    // to it during the transfer.
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    // The round counts only if the transfer succeeded and the body names the jaxLatex member, so
    // an error page from the service is not mistaken for a success.
    return code == CURLE_OK && body.find("jaxLatex") != std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, and the clamp raises it to 1: "abc" and "-5"
    // both run one round, and no argument runs 20.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    TempFolder folder("bench");
    const std::string image = folder.path() + "/formula.png";
    WriteFile(image, PngBytes());

    service::FormulaService formulaService;
    // Both measured paths go to the same service and trust the same CA file, so the ratio compares
    // client overhead rather than different servers.
    platform::FormulaSearchSettings settings = platform::GetFormulaSearchSettings();
    settings.serviceBaseUrl = formulaService.baseUrl();
    settings.caFile = formulaService.caFile();
    platform::SetFormulaSearchSettings(settings);
    // The lambda does nothing with the call and reports it as started, so the browser step of a
    // search adds no outside work to its timing.
    platform::SetShellExecuteHandler([](const platform::ShellExecuteCall&) { return platform::ShellExecuteStarted(); });

    curl_global_init(CURL_GLOBAL_ALL);
    const std::u16string widePath = U16(image);
    std::vector<double> search, bare;
    for (int i = 0; i < rounds; ++i)
    {
        // The timing includes constructing the client, not only the request itself.
        auto start = Clock::now();
        CQuilletSearch client;
        // Any nonzero result ends the run with exit code 1, and no medians are printed.
        if (client.Search(widePath.c_str()) != 0)
        {
            std::fprintf(stderr, "the search failed: %s\n", U8(client.GetErrorMessage()).c_str());
            return 1;
        }
        search.push_back(Milliseconds(Clock::now() - start));

        start = Clock::now();
        if (!BareUpload(formulaService.baseUrl() + "/API/ImageSearch", formulaService.caFile(), image))
        {
            std::fprintf(stderr, "the bare upload failed\n");
            return 1;
        }
        bare.push_back(Milliseconds(Clock::now() - start));
    }
    curl_global_cleanup();

    // A ratio above 1 means the search is slower than the bare upload: medians of 12 ms and 8 ms
    // print 1.50.
    const double searchMs = Median(search), bareMs = Median(bare);
    std::printf("rounds: %d\nsearch median: %.2f ms\nbare libcurl upload median: %.2f ms\nratio: %.2f\n", rounds,
                searchMs, bareMs, searchMs / bareMs);
    return 0;
}
