// The pieces of CQuilletSearch on their own: the answer's parsing, the
// whole-file read, the write callback, the error texts, and the answer
// file that is only ever created new.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "search/service_search_fixture.h"
#include "search/transfer_error.h"

namespace {

using namespace search_testing;

// One parameter set; name becomes the gtest instance name through the lambda at the end of the
// instantiation.
struct ParseCase
{
    const char* name;
    std::string json;
    int result;
    std::string formula; // UTF-8; the untouched value on failure
};

// Lets gtest print a failing case by its name instead of dumping the JSON, which can be a million
// characters long.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseLatexAnswer : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseLatexAnswer, ReadsTheJaxLatexString)
{
    // The output is preset, so the failing cases can check that ParseLatexAnswer did not write to
    // it.
    rtl::OUString strFormula = "untouched";
    EXPECT_EQ(CQuilletSearch::ParseLatexAnswer(GetParam().json.c_str(), strFormula), GetParam().result);
    EXPECT_EQ(U8(strFormula), GetParam().formula);
}

// The cases require the first of two duplicate members to win and the JSON escapes, including a
// surrogate pair, to become UTF-8. Bytes that are not UTF-8 are read as code page 936 text, and
// bytes that fit neither become EF BF BD. An escaped NUL ends the string. A second root value, a
// trailing comma, a comment, truncation or an empty input each give -1.
INSTANTIATE_TEST_SUITE_P(
    Answers, ParseLatexAnswer,
    ::testing::Values(
        ParseCase{"Plain", R"({"jaxLatex":"x^2"})", 0, "x^2"},
        ParseCase{"WhitespaceAround", " \t\r\n{\"jaxLatex\" : \"z\"}\r\n ", 0, "z"},
        ParseCase{"FirstOfTwoMembers", R"({"jaxLatex":"first","jaxLatex":"second"})", 0, "first"},
        ParseCase{"Escapes", R"({"jaxLatex":"\\frac{a}{b}\t\u00e9\ud834\udd1e"})", 0,
                  "\\frac{a}{b}\t\xC3\xA9\xF0\x9D\x84\x9E"},
        // Valid UTF-8 is read as UTF-8, although these bytes are code page 936 text too.
        ParseCase{"Utf8Bytes", "{\"jaxLatex\":\"\xC3\xA9\"}", 0, "\xC3\xA9"},
        ParseCase{"CodePage936Bytes", "{\"jaxLatex\":\"\xCA\xFD\xD1\xA7 x\"}", 0, "\xE6\x95\xB0\xE5\xAD\xA6 x"},
        ParseCase{"InvalidBytesReplaced", "{\"jaxLatex\":\"a\xFF" "b\"}", 0, "a\xEF\xBF\xBD" "b"},
        ParseCase{"EndsAtNul", R"({"jaxLatex":"ab\u0000cd"})", 0, "ab"},
        ParseCase{"EmptyString", R"({"jaxLatex":""})", 0, ""},
        ParseCase{"NoMember", R"({"latex":"x"})", -1, "untouched"},
        ParseCase{"Number", R"({"jaxLatex":2})", -1, "untouched"},
        ParseCase{"Null", R"({"jaxLatex":null})", -1, "untouched"},
        ParseCase{"ArrayRoot", R"(["x"])", -1, "untouched"},
        ParseCase{"StringRoot", R"("x")", -1, "untouched"},
        ParseCase{"SecondValue", R"({"jaxLatex":"x"}{})", -1, "untouched"},
        ParseCase{"TrailingComma", R"({"jaxLatex":"x",})", -1, "untouched"},
        ParseCase{"Comment", "{\"jaxLatex\":\"x\"} // c", -1, "untouched"},
        ParseCase{"Truncated", R"({"jaxLatex":"x)", -1, "untouched"},
        ParseCase{"Empty", "", -1, "untouched"},
        // Nesting far deeper than a recursive parse survives on a thread's stack.
        ParseCase{"DeeplyNestedMember",
                  "{\"deep\":" + std::string(1000000, '[') + std::string(1000000, ']') + ",\"jaxLatex\":\"x\"}", 0, "x"},
        ParseCase{"DeeplyNestedUnclosed", std::string(1000000, '['), -1, "untouched"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(ReadWholeFile, ReadsEveryByteAndEndsWithNul)
{
    TempFolder folder;
    // The name has non-ASCII bytes and a space, and the content has a NUL and a 0xFF byte, so the
    // read must go by the file's length in binary rather than stop at text.
    const std::string path = folder.path() + "/\xE7\xAD\x94 answer.json";
    WriteFile(path, std::string("a\0b\xFF", 4));

    char* pszText = nullptr;
    const long nSize = CQuilletSearch::ReadWholeFile(U16(path).c_str(), &pszText);

    ASSERT_EQ(nSize, 4);
    ASSERT_NE(pszText, nullptr);
    // Five bytes are compared: the four from the file and the terminating NUL that ReadWholeFile
    // adds after them.
    EXPECT_EQ(std::string(pszText, 5), std::string("a\0b\xFF\0", 5));
    // The buffer is released with delete[], which the test expects to match how ReadWholeFile
    // allocates it.
    delete[] pszText;
}

TEST(ReadWholeFile, MissingFileGivesZeroAndLeavesThePointer)
{
    TempFolder folder;
    // The pointer starts at a local sentinel, so the test can see that a failed read does not
    // assign it.
    char sentinel = 0;
    char* pszText = &sentinel;

    EXPECT_EQ(CQuilletSearch::ReadWholeFile(U16(folder.path() + "/missing.json").c_str(), &pszText), 0);
    EXPECT_EQ(pszText, &sentinel);
}

TEST(ReadWholeFile, EmptyFileGivesZero)
{
    TempFolder folder;
    const std::string path = folder.path() + "/empty.json";
    WriteFile(path, "");

    char* pszText = nullptr;
    EXPECT_EQ(CQuilletSearch::ReadWholeFile(U16(path).c_str(), &pszText), 0);
    // delete[] on a null pointer does nothing, so this is correct whether or not an empty file
    // left a buffer.
    delete[] pszText;
}

TEST(WriteResponseData, WritesEverythingAndReportsItAll)
{
    // The unique_ptr closes, and so removes, the tmpfile even if an assertion below fails.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), &std::fclose);
    char data[] = "0123456789";

    // A size of 2 and a count of 5 mean 10 bytes, and the callback must report all 10 as written.
    EXPECT_EQ(CQuilletSearch::WriteResponseData(data, 2, 5, file.get()), 10u);

    std::rewind(file.get());
    // The eleventh zeroed byte ends the ten bytes read back, so EXPECT_STREQ can compare them as a
    // string.
    char back[11] = {};
    EXPECT_EQ(std::fread(back, 1, 10, file.get()), 10u);
    EXPECT_STREQ(back, "0123456789");
}

struct ErrorTextCase
{
    int code;
    std::string text;
};

TEST(TransferErrorText, FollowsTheTableCharacterForCharacter)
{
    // The first four codes map to fixed table texts ending in a newline; the last two expect a
    // fixed prefix followed by libcurl's own description of the code.
    const ErrorTextCase cases[] = {
        {CURLE_UNSUPPORTED_PROTOCOL,
         "\xE4\xB8\x8D\xE6\x94\xAF\xE6\x8C\x81\xE7\x9A\x84\xE5\x8D\x8F\xE8\xAE\xAE,\xE7\x94\xB1URL"
         "\xE7\x9A\x84\xE5\xA4\xB4\xE9\x83\xA8\xE6\x8C\x87\xE5\xAE\x9A\n"},
        {CURLE_COULDNT_CONNECT,
         "\xE4\xB8\x8D\xE8\x83\xBD\xE8\xBF\x9E\xE6\x8E\xA5\xE5\x88\xB0remote\xE4\xB8\xBB\xE6\x9C\xBA"
         "\xE6\x88\x96\xE8\x80\x85\xE4\xBB\xA3\xE7\x90\x86\n"},
        {CURLE_HTTP_RETURNED_ERROR, "http\xE8\xBF\x94\xE5\x9B\x9E\xE9\x94\x99\xE8\xAF\xAF\n"},
        {CURLE_READ_ERROR, "\xE8\xAF\xBB\xE6\x9C\xAC\xE5\x9C\xB0\xE6\x96\x87\xE4\xBB\xB6\xE9\x94\x99\xE8\xAF\xAF\n"},
        {CURLE_OPERATION_TIMEDOUT, "imageSearch Fail,curl_easy_perform() fail:Timeout was reached"},
        {CURLE_COULDNT_RESOLVE_HOST, "imageSearch Fail,curl_easy_perform() fail:Couldn't resolve host name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(TransferErrorText(c.code)), c.text) << "code " << c.code;
}

// The answer file is made new: whatever is already at its name is neither
// written through nor taken for the answer file.
using AnswerFile = ServiceSearchTest;

TEST_F(AnswerFile, APlantedFileIsLeftAsItIs)
{
    const std::string planted = m_images.path() + "/planted.json";
    WriteFile(planted, "mine");

    CQuilletSearch client;
    ::testing::internal::CaptureStderr();
    // The first argument is the answer file's path and the second the image to upload.
    const int result = client.UploadImage(U16(planted).c_str(), U16(m_image).c_str());
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, -1);
    EXPECT_EQ(printed, "fopen file error:" + planted + "\n");
    EXPECT_EQ(ReadFile(planted), "mine");
    // This failure is reported only on stderr; the client's error message stays empty, and the
    // empty uploads list shows nothing was sent.
    EXPECT_EQ(U8(client.GetErrorMessage()), "");
    EXPECT_TRUE(m_service.uploads().empty());
}

TEST_F(AnswerFile, APlantedLinkIsNotFollowed)
{
    const std::string target = m_images.path() + "/target";
    const std::string dangling = m_images.path() + "/not-yet";
    WriteFile(target, "target");
    // A link to an existing file and a dangling link are both tried; the dangling one checks that
    // opening the link does not create its target.
    for (const std::string& pointsTo : {target, dangling})
    {
        const std::string link = m_images.path() + "/link.json";
        // The link is created again on each pass because the end of the loop unlinks it.
        ASSERT_EQ(symlink(pointsTo.c_str(), link.c_str()), 0);

        CQuilletSearch client;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(client.UploadImage(U16(link).c_str(), U16(m_image).c_str()), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fopen file error:" + link + "\n");

        EXPECT_TRUE(std::filesystem::is_symlink(link));
        unlink(link.c_str());
    }
    EXPECT_EQ(ReadFile(target), "target");
    EXPECT_FALSE(std::filesystem::exists(dangling));
    EXPECT_TRUE(m_service.uploads().empty());
}

TEST_F(AnswerFile, ReceivesTheAnswerBody)
{
    const std::string answer = m_images.path() + "/\xE7\xAD\x94.json";
    m_service.setAnswer(service::Answer::Latex("x^2"));

    CQuilletSearch client;
    EXPECT_EQ(client.UploadImage(U16(answer).c_str(), U16(m_image).c_str()), 0);

    EXPECT_EQ(ReadFile(answer), R"({"jaxLatex":"x^2"})");
    struct stat status {};
    ASSERT_EQ(stat(answer.c_str(), &status), 0);
    // Masking with 0777 isolates the permission bits, and 0600 means only the owner may read and
    // write the answer.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the answer is the user's alone";
}

} // namespace
