// CQuilletSearch against the stand-in formula service: the road to the
// browser, the request as the service receives it, the answers that fail,
// and the failed transfers with their texts.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/utilities.h"
#include "search/service_search_fixture.h"

namespace {

using namespace search_testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Fetches a URL from the service, as the browser would.
long Fetch(const std::string& url, const std::string& caFile)
{
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status;
}

struct FormulaCase
{
    const char* name;
    std::string answerBody; // what the service sends
    std::string encoded;    // the formula as the browser's URL carries it
    std::string formula;    // the formula as the service's search page reads it back
};

void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.name; }

class FormulaToBrowser : public ServiceSearchTest, public ::testing::WithParamInterface<FormulaCase>
{
};

TEST_P(FormulaToBrowser, OpensTheSearchPageWithThePercentEncodedFormula)
{
    m_service.setAnswer(service::Answer::Raw(GetParam().answerBody));

    const SearchOutcome outcome = search();

    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.error, "");
    ASSERT_EQ(m_browser.size(), 1u);
    const platform::ShellExecuteCall& call = m_browser[0];
    EXPECT_EQ(call.owner, nullptr);
    EXPECT_EQ(U8(call.operation), "open");
    EXPECT_EQ(U8(call.file), "iexplore.exe");
    EXPECT_EQ(U8(call.parameters), pageUrl(GetParam().encoded));
    EXPECT_EQ(U8(call.directory), "");
    EXPECT_EQ(call.showCommand, SW_SHOWMAXIMIZED);

    // The service reads the formula back from the URL unchanged.
    ASSERT_EQ(Fetch(U8(call.parameters), m_service.caFile()), 200);
    ASSERT_EQ(m_service.searches().size(), 1u);
    EXPECT_EQ(m_service.searches()[0].latex, "'" + GetParam().formula + "'");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FormulaToBrowser,
    ::testing::Values(
        FormulaCase{"Square", R"({"jaxLatex": "x^2"})", "x%5E2", "x^2"},
        FormulaCase{"Empty", R"({"jaxLatex": ""})", "", ""},
        FormulaCase{"Punctuation", R"({"jaxLatex": "\\frac{a b}{c'd} & e"})",
                    "%5Cfrac%7Ba%20b%7D%7Bc%27d%7D%20%26%20e", "\\frac{a b}{c'd} & e"},
        FormulaCase{"Unreserved", R"({"jaxLatex": "a-b.c_d~e9"})", "a-b.c_d~e9", "a-b.c_d~e9"},
        FormulaCase{"PlusAndPercent", R"({"jaxLatex": "1+1=2%"})", "1%2B1%3D2%25", "1+1=2%"},
        FormulaCase{"NonAsciiUtf8", "{\"jaxLatex\": \"\xC3\xA9\xE6\x95\xB0\"}", "%C3%A9%E6%95%B0",
                    "\xC3\xA9\xE6\x95\xB0"},
        FormulaCase{"CodePage936Bytes", "{\"jaxLatex\": \"\xCA\xFD\xD1\xA7\"}", "%E6%95%B0%E5%AD%A6",
                    "\xE6\x95\xB0\xE5\xAD\xA6"},
        FormulaCase{"InvalidBytesReplaced", "{\"jaxLatex\": \"a\xFF\"}", "a%EF%BF%BD", "a\xEF\xBF\xBD"},
        FormulaCase{"OtherMembersIgnored", R"({"id": 7, "jaxLatex": "y", "jaxLatex2": "z"})", "y", "y"}),
    [](const ::testing::TestParamInfo<FormulaCase>& info) { return std::string(info.param.name); });

TEST_F(ServiceSearchTest, PostsReqformatThenTheImageFile)
{
    ASSERT_EQ(search().result, 0);

    const auto uploads = m_service.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    const service::ReceivedUpload& upload = uploads[0];
    EXPECT_EQ(upload.problem, "");
    EXPECT_THAT(upload.contentType, StartsWith("multipart/form-data; boundary="));
    ASSERT_EQ(upload.parts.size(), 2u);
    EXPECT_EQ(upload.parts[0].name, "reqformat");
    EXPECT_EQ(upload.parts[0].filename, "");
    EXPECT_EQ(upload.parts[0].contentType, "");
    EXPECT_EQ(upload.parts[0].data, "plain");
    EXPECT_EQ(upload.parts[1].name, "file");
    EXPECT_EQ(upload.parts[1].filename, "\xE5\xBC\x8F 1.png");
    EXPECT_EQ(upload.parts[1].data, PngBytes());
}

TEST_F(ServiceSearchTest, AnHttpErrorStatusIsNoTransferFailure)
{
    m_service.setAnswer(service::Answer::Raw(R"({"jaxLatex": "y"})", 500));

    const SearchOutcome outcome = search();

    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.error, "");
    ASSERT_EQ(m_browser.size(), 1u);
    EXPECT_EQ(U8(m_browser[0].parameters), pageUrl("y"));
}

TEST_F(ServiceSearchTest, ABrowserThatDoesNotStartIsNoFailure)
{
    platform::SetShellExecuteHandler([this](const platform::ShellExecuteCall& call) {
        m_browser.push_back(call);
        return platform::ShellExecuteError(ERROR_FILE_NOT_FOUND);
    });

    const SearchOutcome outcome = search();

    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.error, "");
    ASSERT_EQ(m_browser.size(), 1u);
    EXPECT_EQ(U8(m_browser[0].parameters), pageUrl("x%5E2"));
}

// libcurl will not percent-encode so long a formula. That is no shortage
// of memory, just an answer the search cannot use.
TEST_F(ServiceSearchTest, AFormulaTooLongToEncodeFailsWithoutText)
{
    changeSettings([](auto& s) { s.answerCapBytes = 32 * 1024 * 1024; });
    m_service.setAnswer(service::Answer::Latex(std::string(8000000, '\\')));

    const SearchOutcome outcome = search();

    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(m_browser.empty());
}

TEST_F(ServiceSearchTest, TheSettingIsReadAtEachSearch)
{
    ASSERT_EQ(search().result, 0);
    service::FormulaService other;
    changeSettings([&](platform::FormulaSearchSettings& settings) {
        settings.serviceBaseUrl = other.baseUrl();
        settings.caFile = other.caFile();
    });

    ASSERT_EQ(search().result, 0);

    EXPECT_EQ(m_service.uploads().size(), 1u);
    EXPECT_EQ(other.uploads().size(), 1u);
    ASSERT_EQ(m_browser.size(), 2u);
    EXPECT_THAT(U8(m_browser[1].parameters), StartsWith(other.baseUrl() + "/Home/Search?"));
}

struct BadAnswerCase
{
    const char* name;
    service::Answer answer;
};

void PrintTo(const BadAnswerCase& c, std::ostream* os) { *os << c.name; }

class BadAnswer : public ServiceSearchTest, public ::testing::WithParamInterface<BadAnswerCase>
{
};

TEST_P(BadAnswer, FailsWithoutAnErrorTextOrBrowser)
{
    m_service.setAnswer(GetParam().answer);

    const SearchOutcome outcome = search();

    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(m_browser.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BadAnswer,
    ::testing::Values(
        BadAnswerCase{"NoJaxLatex", service::Answer::Raw(R"({"latex": "x^2"})")},
        BadAnswerCase{"JaxLatexNumber", service::Answer::Raw(R"({"jaxLatex": 2})")},
        BadAnswerCase{"JaxLatexNull", service::Answer::Raw(R"({"jaxLatex": null})")},
        BadAnswerCase{"ArrayRoot", service::Answer::Raw(R"(["x^2"])")},
        BadAnswerCase{"SecondValue", service::Answer::Raw(R"({"jaxLatex": "x"} {"jaxLatex": "y"})")},
        BadAnswerCase{"NotJson", service::Answer::Raw("jaxLatex=x^2", 200, "text/plain")},
        BadAnswerCase{"HtmlErrorPage",
                      service::Answer::Raw("<html><body>Internal error</body></html>", 500, "text/html")}),
    [](const ::testing::TestParamInfo<BadAnswerCase>& info) { return std::string(info.param.name); });

TEST_F(ServiceSearchTest, AnEmptyBodyIsReportedOnStandardOutput)
{
    m_service.setAnswer(service::Answer::Raw(""));

    ::testing::internal::CaptureStdout();
    const SearchOutcome outcome = search();
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.error, "");
    // The answer file lay in a folder of its own directly inside the
    // temporary folder.
    const std::string prefix = "Failed to read input or empty input: " + m_temp.path() + "/";
    ASSERT_THAT(printed, StartsWith(prefix));
    ASSERT_THAT(printed, ::testing::EndsWith(".json\n"));
    const std::string inside = printed.substr(prefix.size());
    EXPECT_THAT(inside, ::testing::MatchesRegex("Tarvenix-[A-Za-z0-9]{6}/[^/]+\\.json\n"));
}

TEST_F(ServiceSearchTest, NoAnswerPathMeansTheOpenDiagnostic)
{
    // No temporary folder: no answer path can be made.
    ScopedEnv missing("TMPDIR", m_temp.path() + "/missing");

    ::testing::internal::CaptureStderr();
    const SearchOutcome outcome = search();
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(printed, "fopen file error:\n");
    EXPECT_TRUE(m_service.uploads().empty());
}

// Failed transfers: each leaves the text for libcurl's code, and no
// answer file.
struct TransferFailureCase
{
    const char* name;
    std::function<void(ServiceSearchTest&)> arrange;
    std::string error;
    // When set, the failure must come before this: the limit meant for the
    // case fired, not a later one.
    std::optional<std::chrono::seconds> within = std::nullopt;
};

void PrintTo(const TransferFailureCase& c, std::ostream* os) { *os << c.name; }

class TransferFailure : public ServiceSearchTest, public ::testing::WithParamInterface<TransferFailureCase>
{
};

TEST_P(TransferFailure, GivesTheTextForTheCode)
{
    GetParam().arrange(*this);

    using std::chrono::milliseconds;
    const auto start = std::chrono::steady_clock::now();
    const SearchOutcome outcome = search(m_image);
    const auto elapsed = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);

    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.error, GetParam().error);
    EXPECT_TRUE(m_browser.empty());
    if (GetParam().within)
    {
        EXPECT_LT(elapsed.count(), milliseconds(*GetParam().within).count()) << "milliseconds: a later limit fired";
    }
}

const std::string kPerformFailed = "imageSearch Fail,curl_easy_perform() fail:";
const std::string kUnsupportedProtocol =
    "\xE4\xB8\x8D\xE6\x94\xAF\xE6\x8C\x81\xE7\x9A\x84\xE5\x8D\x8F\xE8\xAE\xAE,\xE7\x94\xB1URL"
    "\xE7\x9A\x84\xE5\xA4\xB4\xE9\x83\xA8\xE6\x8C\x87\xE5\xAE\x9A\n";
const std::string kReadError = "\xE8\xAF\xBB\xE6\x9C\xAC\xE5\x9C\xB0\xE6\x96\x87\xE4\xBB\xB6\xE9\x94\x99\xE8\xAF\xAF\n";

// A service that stops sending is given up by the stall limit, long before
// the overall cap. libcurl judges the speed over its last five seconds, so
// a stall of one second ends some eight seconds in; the bound leaves room
// for a slow machine, and the cap lies far beyond it.
TransferFailureCase StallCase(const char* name, service::Answer answer)
{
    return TransferFailureCase{name,
                               [answer](ServiceSearchTest& t) {
                                   t.m_service.setAnswer(answer);
                                   t.changeSettings([](auto& s) {
                                       s.stallTime = std::chrono::seconds(1);
                                       s.transferCap = std::chrono::seconds(60);
                                   });
                               },
                               kPerformFailed + "Timeout was reached",
                               std::chrono::seconds(20)};
}

service::Answer StalledAfter(size_t bytes)
{
    service::Answer answer = service::Answer::Latex("x^2");
    answer.stallAfter = bytes;
    return answer;
}

service::Answer SilentFor(std::chrono::milliseconds delay)
{
    service::Answer answer = service::Answer::Latex("x^2");
    answer.delay = delay;
    return answer;
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, TransferFailure,
    ::testing::Values(
        TransferFailureCase{"UnsupportedProtocol",
                            [](ServiceSearchTest& t) {
                                t.changeSettings([](auto& s) { s.serviceBaseUrl = "gopher2://127.0.0.1:1"; });
                            },
                            kUnsupportedProtocol},
        // Only https is spoken: plain HTTP is refused before connecting
        // (the port would refuse it too), and a local file is no answer.
        TransferFailureCase{"PlainHttp",
                            [](ServiceSearchTest& t) {
                                const std::string url = "http://127.0.0.1:" + std::to_string(t.m_refusingPort.port());
                                t.changeSettings([&](auto& s) { s.serviceBaseUrl = url; });
                            },
                            kUnsupportedProtocol},
        TransferFailureCase{"FileUrl",
                            [](ServiceSearchTest& t) {
                                std::filesystem::create_directory(t.m_images.path() + "/API");
                                WriteFile(t.m_images.path() + "/API/ImageSearch", R"({"jaxLatex": "x"})");
                                const std::string url = U8(SystemPathToFileUrl(OU(t.m_images.path())));
                                t.changeSettings([&](auto& s) { s.serviceBaseUrl = url; });
                            },
                            kUnsupportedProtocol},
        TransferFailureCase{"ConnectionRefused",
                            [](ServiceSearchTest& t) {
                                const std::string url = "https://127.0.0.1:" + std::to_string(t.m_refusingPort.port());
                                t.changeSettings([&](auto& s) { s.serviceBaseUrl = url; });
                            },
                            "\xE4\xB8\x8D\xE8\x83\xBD\xE8\xBF\x9E\xE6\x8E\xA5\xE5\x88\xB0remote\xE4\xB8\xBB\xE6\x9C\xBA"
                            "\xE6\x88\x96\xE8\x80\x85\xE4\xBB\xA3\xE7\x90\x86\n"},
        TransferFailureCase{"ImageMissing",
                            [](ServiceSearchTest& t) { t.m_image = t.m_images.path() + "/missing.png"; },
                            kReadError},
        TransferFailureCase{"UntrustedCertificate",
                            [](ServiceSearchTest& t) { t.changeSettings([](auto& s) { s.caFile = ""; }); },
                            kPerformFailed + "SSL peer certificate or SSH remote key was not OK"},
        TransferFailureCase{"HostNotInCertificate",
                            [](ServiceSearchTest& t) {
                                // 127.0.0.2 is loopback too, but the certificate does not name it.
                                service::ServiceOptions options;
                                options.host = "127.0.0.2";
                                t.m_otherService = std::make_unique<service::FormulaService>(options);
                                t.changeSettings([&](auto& s) { s.serviceBaseUrl = t.m_otherService->baseUrl(); });
                            },
                            kPerformFailed + "SSL peer certificate or SSH remote key was not OK"},
        StallCase("StalledAnswer", StalledAfter(3)),
        StallCase("SilentService", SilentFor(std::chrono::minutes(5))),
        TransferFailureCase{"TricklePastTheCap",
                            [](ServiceSearchTest& t) {
                                // Fast enough not to stall, too long for the cap.
                                service::Answer answer = service::Answer::Latex(std::string(200, 'x'));
                                answer.trickleInterval = std::chrono::milliseconds(100);
                                t.m_service.setAnswer(answer);
                                t.changeSettings([](auto& s) { s.transferCap = std::chrono::seconds(2); });
                            },
                            kPerformFailed + "Timeout was reached"}),
    [](const ::testing::TestParamInfo<TransferFailureCase>& info) { return std::string(info.param.name); });

// The answer's size cap holds whether or not the service announces the
// length: up to the cap the answer is read, one byte more ends the
// transfer with libcurl's file-size error.
struct AnswerCapCase
{
    const char* name;
    bool chunked;
    size_t over; // bytes of the body beyond the cap
    int result;
    std::string error;
};

void PrintTo(const AnswerCapCase& c, std::ostream* os) { *os << c.name; }

class AnswerCap : public ServiceSearchTest, public ::testing::WithParamInterface<AnswerCapCase>
{
};

TEST_P(AnswerCap, EndsTheTransferPastTheCap)
{
    service::Answer answer = service::Answer::Latex(std::string(100000, 'x'));
    answer.chunked = GetParam().chunked;
    const size_t nBody = answer.body.size();
    m_service.setAnswer(answer);
    changeSettings([&](auto& s) { s.answerCapBytes = nBody - GetParam().over; });

    const SearchOutcome outcome = search();

    EXPECT_EQ(outcome.result, GetParam().result);
    EXPECT_EQ(outcome.error, GetParam().error);
    EXPECT_EQ(m_browser.size(), GetParam().result == 0 ? 1u : 0u);
}

const std::string kTooLarge = kPerformFailed + "Maximum file size exceeded";

INSTANTIATE_TEST_SUITE_P(Answers, AnswerCap,
                         ::testing::Values(AnswerCapCase{"LengthAtTheCap", false, 0, 0, ""},
                                           AnswerCapCase{"LengthOverTheCap", false, 1, -1, kTooLarge},
                                           AnswerCapCase{"ChunkedAtTheCap", true, 0, 0, ""},
                                           AnswerCapCase{"ChunkedOverTheCap", true, 1, -1, kTooLarge},
                                           AnswerCapCase{"ChunkedFarOverTheCap", true, 99000, -1, kTooLarge}),
                         [](const ::testing::TestParamInfo<AnswerCapCase>& info) { return std::string(info.param.name); });

// An image that is no regular file with content is refused at once, with
// the text for a local read error, before anything is made or sent.
struct BadImageCase
{
    const char* name;
    std::function<void(const std::string& path)> make;
};

void PrintTo(const BadImageCase& c, std::ostream* os) { *os << c.name; }

class BadImage : public ServiceSearchTest, public ::testing::WithParamInterface<BadImageCase>
{
};

TEST_P(BadImage, IsAReadErrorAndNothingIsSent)
{
    m_image = m_images.path() + "/\xE5\x9B\xBE bad.png";
    GetParam().make(m_image);

    const SearchOutcome outcome = search();

    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.error, kReadError);
    EXPECT_TRUE(m_service.uploads().empty());
    EXPECT_TRUE(m_browser.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Images, BadImage,
    ::testing::Values(BadImageCase{"Folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
                      BadImageCase{"EmptyFile", [](const std::string& path) { WriteFile(path, ""); }},
                      // Nobody will ever write to it: reading it would wait for ever.
                      BadImageCase{"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
                      BadImageCase{"Missing", [](const std::string&) {}}),
    [](const ::testing::TestParamInfo<BadImageCase>& info) { return std::string(info.param.name); });

// A loopback port that listens and never accepts: a connection made to it
// waits in its queue, so a client that reached out at all shows there.
class ListeningPort
{
public:
    ListeningPort()
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_socket, 4) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on a loopback port");
        m_port = ntohs(address.sin_port);
    }
    ~ListeningPort() { close(m_socket); }
    ListeningPort(const ListeningPort&) = delete;
    ListeningPort& operator=(const ListeningPort&) = delete;

    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    bool reached() const
    {
        const int connection = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return false;
        close(connection);
        return true;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

// A CA file setting that names no regular file fails the search at once,
// with the text for libcurl's CA file error, before anything is made or
// sent: the client does not even connect (libcurl reads the CA file only
// once it has connected, and then fails with the same text). libcurl would
// open a FIFO by name and wait on it for ever.
class BadCaFile : public ServiceSearchTest, public ::testing::WithParamInterface<BadImageCase>
{
};

TEST_P(BadCaFile, FailsAtOnceAndNothingIsSent)
{
    const std::string caFile = m_images.path() + "/è¯ ca.pem"; // "证 ca.pem"
    GetParam().make(caFile);
    const ListeningPort service;
    changeSettings([&](auto& s) {
        s.caFile = caFile;
        s.serviceBaseUrl = service.baseUrl();
    });

    auto running = std::async(std::launch::async, [this] { return search(); });
    if (running.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the search still waits on the CA file";
        // A writer that comes and goes lets a reader blocked on the FIFO
        // on, as often as it opens it.
        while (running.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        {
            const int writer = open(caFile.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                close(writer);
        }
    }
    const SearchOutcome outcome = running.get();

    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.error, kPerformFailed + curl_easy_strerror(CURLE_SSL_CACERT_BADFILE));
    EXPECT_FALSE(service.reached()) << "the client connected to the service";
    EXPECT_TRUE(m_browser.empty());
}

INSTANTIATE_TEST_SUITE_P(
    CaFiles, BadCaFile,
    ::testing::Values(BadImageCase{"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
                      BadImageCase{"Folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
                      BadImageCase{"Missing", [](const std::string&) {}}),
    [](const ::testing::TestParamInfo<BadImageCase>& info) { return std::string(info.param.name); });

// Redirects are not followed: the image goes to the configured service
// only, and a redirect's page is an answer without a formula. The client
// trusts the second service too, so only the policy keeps it out.
class Redirect : public ServiceSearchTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(Redirect, IsNotFollowed)
{
    m_otherService = std::make_unique<service::FormulaService>();
    m_otherService->setAnswer(service::Answer::Latex("y"));
    const std::string bothAuthorities = m_images.path() + "/both.pem";
    WriteFile(bothAuthorities, ReadFile(m_service.caFile()) + ReadFile(m_otherService->caFile()));
    changeSettings([&](auto& s) { s.caFile = bothAuthorities; });
    m_service.setAnswer(service::Answer::Redirect(GetParam(), m_otherService->baseUrl() + "/API/ImageSearch"));

    const SearchOutcome outcome = search();

    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(m_browser.empty());
    EXPECT_EQ(m_service.uploads().size(), 1u);
    EXPECT_TRUE(m_otherService->uploads().empty());
}

INSTANTIATE_TEST_SUITE_P(Statuses, Redirect, ::testing::Values(302, 307),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

} // namespace
