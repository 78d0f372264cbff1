// The stand-in formula service on its own, reached with bare libcurl: it
// refuses forms that are not the client's, shows the formula it is asked
// for, and refuses connections once stopped.

#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "search/test_files.h"
#include "service/formula_service.h"

namespace {

using namespace search_testing;

// What one request came back with: the transfer's result code, the HTTP status (0 when no response
// arrived) and the body gathered by Keep.
struct Reply
{
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    curl_off_t length = -1; // the announced Content-Length; -1 for none
};

// The write callback: appends each received chunk to the std::string given as WRITEDATA and
// returns the full byte count, since returning less makes libcurl abort the transfer with a write
// error.
size_t Keep(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// One part of a multipart form as Send builds it.
struct FormPart
{
    std::string name;
    std::string data;
    std::string filename; // a file part when not empty
};

// Makes one request on a fresh easy handle against the service's base URL, trusting the service's
// CA file; with parts it posts them as a multipart form, without them it is a plain GET. Handle
// and form are freed before returning, so each call opens its own connection.
Reply Send(const service::FormulaService& formulaService, const std::string& path,
           const std::vector<FormPart>* parts = nullptr)
{
    CURL* curl = curl_easy_init();
    curl_mime* form = nullptr;
    if (parts)
    {
        // The form is tied to this handle and is freed only after the transfer has run.
        form = curl_mime_init(curl);
        for (const FormPart& p : *parts)
        {
            curl_mimepart* part = curl_mime_addpart(form);
            curl_mime_name(part, p.name.c_str());
            // Given with an explicit size, so binary data such as PNG bytes is sent whole rather
            // than cut at the first zero byte.
            curl_mime_data(part, p.data.data(), p.data.size());
            if (!p.filename.empty())
                curl_mime_filename(part, p.filename.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    }
    Reply reply;
    const std::string url = formulaService.baseUrl() + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, formulaService.caFile().c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    reply.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    // -1 when the reply announced no Content-Length, as with a chunked answer.
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &reply.length);
    // curl_mime_free does nothing with null, so the GET case needs no check.
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    return reply;
}

TEST(FormulaService, AnswersTheClientsFormWithItsFormula)
{
    service::FormulaService formulaService;
    // The expected body has the LaTeX's quotes and backslash escaped as JSON string characters,
    // under the key jaxLatex.
    formulaService.setAnswer(service::Answer::Latex("\\frac{\"a\"}{b}"));
    // The form the service accepts: reqformat=plain first, then a file part named file with a
    // filename; RefusesOtherForms breaks each of these in turn.
    const std::vector<FormPart> form = {{"reqformat", "plain", ""}, {"file", PngBytes(), "f.png"}};

    const Reply reply = Send(formulaService, "/API/ImageSearch", &form);

    EXPECT_EQ(reply.code, CURLE_OK);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"jaxLatex":"\\frac{\"a\"}{b}"})");
}

TEST(FormulaService, SendsAChunkedAnswerWithoutALength)
{
    service::FormulaService formulaService;
    const std::vector<FormPart> form = {{"reqformat", "plain", ""}, {"file", PngBytes(), "f.png"}};
    service::Answer answer = service::Answer::Latex(std::string(40000, 'x'));
    const std::string body = answer.body;
    // The body is the same both ways; only the announced length differs, the full size when not
    // chunked and none (-1) when chunked.
    for (bool chunked : {false, true})
    {
        answer.chunked = chunked;
        formulaService.setAnswer(answer);

        const Reply reply = Send(formulaService, "/API/ImageSearch", &form);

        EXPECT_EQ(reply.code, CURLE_OK);
        EXPECT_EQ(reply.body, body);
        EXPECT_EQ(reply.length, chunked ? -1 : static_cast<curl_off_t>(body.size())) << chunked;
    }
}

TEST(FormulaService, RefusesOtherForms)
{
    const FormPart format{"reqformat", "plain", ""};
    const FormPart png{"file", PngBytes(), "f.png"};
    // Each case breaks one rule of the form; the service answers 400 and records the reason as the
    // upload's problem, which must match word for word.
    const struct
    {
        const char* name;
        std::vector<FormPart> parts;
        std::string problem;
    } cases[] = {
        {"file first", {png, format}, "the first part is not reqformat=plain"},
        {"other format", {{"reqformat", "json", ""}, png}, "the first part is not reqformat=plain"},
        {"no file", {format}, "the form has 1 parts, not 2"},
        {"file without a name", {format, {"file", PngBytes(), ""}}, "the second part is not a file named \"file\""},
        {"not a PNG", {format, {"file", "GIF89a", "f.png"}}, "the file is no PNG image"},
    };
    service::FormulaService formulaService;
    for (const auto& c : cases)
    {
        const Reply reply = Send(formulaService, "/API/ImageSearch", &c.parts);
        EXPECT_EQ(reply.status, 400) << c.name;
        // Refused forms are still recorded as uploads, so the last one carries this case's
        // problem.
        ASSERT_FALSE(formulaService.uploads().empty());
        EXPECT_EQ(formulaService.uploads().back().problem, c.problem) << c.name;
    }
}

TEST(FormulaService, TheSearchPageShowsTheFormulaEscaped)
{
    service::FormulaService formulaService;

    // %3C, %3E, %26 and %20 decode to <, >, & and a space; the single quotes are sent as they are.
    const Reply reply = Send(formulaService, "/Home/Search?latex='%3Cb%3E%26%20x'&pageIndex=1");

    EXPECT_EQ(reply.status, 200);
    // The page must HTML-escape the decoded formula, quotes included, so it shows as text.
    EXPECT_NE(reply.body.find("&#39;&lt;b&gt;&amp; x&#39;"), std::string::npos) << reply.body;
    ASSERT_EQ(formulaService.searches().size(), 1u);
    // The search record keeps both the decoded LaTeX and the raw request target.
    EXPECT_EQ(formulaService.searches()[0].latex, "'<b>& x'");
    EXPECT_EQ(formulaService.searches()[0].target, "/Home/Search?latex='%3Cb%3E%26%20x'&pageIndex=1");
}

TEST(FormulaService, KeepsTheLastThousandRequests)
{
    service::FormulaService formulaService;
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_CAINFO, formulaService.caFile().c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // One connection for all of them: a thousand handshakes would be slow.
    for (int i = 1; i <= 1001; ++i)
    {
        // Each query carries its index, so the kept window shows in its first and last entries.
        const std::string url = formulaService.baseUrl() + "/Home/Search?latex=" + std::to_string(i);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        ASSERT_EQ(CURLE_OK, curl_easy_perform(curl)) << i;
    }
    curl_easy_cleanup(curl);

    const auto searches = formulaService.searches();
    // 1001 requests against a cap of 1000: the oldest, latex=1, is dropped, leaving 2 through 1001
    // in order.
    ASSERT_EQ(1000u, searches.size());
    EXPECT_EQ("2", searches.front().latex);
    EXPECT_EQ("1001", searches.back().latex);
}

TEST(FormulaService, RefusesConnectionsOnceStopped)
{
    service::FormulaService formulaService;
    // After stop() nothing listens at the base URL, so the connection itself fails and no HTTP
    // status comes back.
    formulaService.stop();

    EXPECT_EQ(Send(formulaService, "/Home/Search").code, CURLE_COULDNT_CONNECT);
}

} // namespace
