#include "search/formula_search.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <curl/curl.h>
#include <rapidjson/document.h>

#include <platform/code_page.h>
#include <platform/settings.h>
#include <platform/shell.h>
#include <platform/wide_file.h>

#include "framework/utilities.h"
#include "search/transfer_error.h"

using rtl::OString;
using rtl::OUString;

namespace {

struct FileCloser
{
    void operator()(FILE* pFile) const { std::fclose(pFile); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

struct EasyCleanup
{
    void operator()(CURL* pCurl) const { curl_easy_cleanup(pCurl); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct MimeFree
{
    void operator()(curl_mime* pMime) const { curl_mime_free(pMime); }
};
using MimeHandle = std::unique_ptr<curl_mime, MimeFree>;

// The answer file and the room the size cap leaves in it.
struct AnswerSink
{
    FILE* pFile;
    std::uint64_t nRoom;
    bool bCapHit = false;
};

// libcurl's write callback: a body past the cap ends the transfer, whether
// or not the service announced its length.
size_t WriteCappedResponse(char* pData, size_t nSize, size_t nCount, void* sink)
{
    auto* pSink = static_cast<AnswerSink*>(sink);
    const std::uint64_t nBytes = std::uint64_t(nSize) * nCount;
    if (nBytes > pSink->nRoom)
    {
        pSink->bCapHit = true;
        return 0;
    }
    pSink->nRoom -= nBytes;
    return CQuilletSearch::WriteResponseData(pData, nSize, nCount, pSink->pFile);
}

// libcurl's global state for the length of one upload.
class CurlGlobal
{
public:
    CurlGlobal() { curl_global_init(CURL_GLOBAL_ALL); }
    ~CurlGlobal() { curl_global_cleanup(); }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
};

OUString FromWide(const std::u16string& text) { return OUString(reinterpret_cast<const sal_Unicode*>(text.c_str())); }

// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(LPCWSTR pszText)
{
    if (pszText == nullptr)
        return std::string();
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, pszText, -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0)
        return std::string();
    std::string text(nBytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, pszText, -1, text.data(), nBytes, nullptr, nullptr);
    text.resize(nBytes - 1);
    return text;
}

// The formula's bytes are UTF-8 when they are valid UTF-8, as JSON text
// should be; older answers come in code page 936. Bytes invalid in both
// are replaced.
OUString DecodeFormula(const char* pszBytes)
{
    const struct
    {
        UINT nCodePage;
        DWORD nFlags;
    } kReadings[] = {{CP_UTF8, MB_ERR_INVALID_CHARS}, {CP_GBK, 0}};
    for (const auto& reading : kReadings)
    {
        const int nUnits = MultiByteToWideChar(reading.nCodePage, reading.nFlags, pszBytes, -1, nullptr, 0);
        if (nUnits <= 0)
            continue;
        std::u16string text(nUnits, u'\0');
        if (MultiByteToWideChar(reading.nCodePage, reading.nFlags, pszBytes, -1, text.data(), nUnits) == nUnits)
            return FromWide(text);
    }
    return OUString();
}

// libcurl opens the CA file by its name: anything but a regular file
// (a FIFO above all, which would hold the search past every time limit)
// is refused before the transfer. The setting is a UTF-8 path.
bool IsRegularFile(const std::string& utf8Path)
{
    const int nUnits = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Path.c_str(), -1, nullptr, 0);
    if (nUnits <= 0)
        return false;
    std::u16string path(nUnits, u'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8Path.c_str(), -1, path.data(), nUnits) != nUnits)
        return false;
    return platform::RegularFileSize(path.c_str()).has_value();
}

CURLcode BuildForm(curl_mime* pForm, const std::string& imagePath)
{
    curl_mimepart* pPart = curl_mime_addpart(pForm);
    if (pPart == nullptr)
        return CURLE_OUT_OF_MEMORY;
    CURLcode code = curl_mime_name(pPart, "reqformat");
    if (code == CURLE_OK)
        code = curl_mime_data(pPart, "plain", CURL_ZERO_TERMINATED);
    if (code != CURLE_OK)
        return code;

    pPart = curl_mime_addpart(pForm);
    if (pPart == nullptr)
        return CURLE_OUT_OF_MEMORY;
    code = curl_mime_name(pPart, "file");
    if (code == CURLE_OK)
        code = curl_mime_filedata(pPart, imagePath.c_str());
    // An unreadable image is left for the transfer to report, once it has
    // reached the service, as a read error.
    return code == CURLE_READ_ERROR ? CURLE_OK : code;
}

CURLcode SetOptions(CURL* pCurl, curl_mime* pForm, AnswerSink* pAnswer, const std::string& uploadUrl,
                    const platform::FormulaSearchSettings& settings)
{
    CURLcode code = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK)
            code = curl_easy_setopt(pCurl, option, value);
    };
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_URL, uploadUrl.c_str());
    // The service is reached over verified TLS or not at all: no plain
    // HTTP, and no local file read as an answer.
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_MIMEPOST, pForm);
    set(CURLOPT_WRITEFUNCTION, &WriteCappedResponse);
    set(CURLOPT_WRITEDATA, static_cast<void*>(pAnswer));
    // Without a file of our own, libcurl's CA folder rather than its bundle
    // file: the same authorities, but only the issuer at hand is read,
    // where the bundle would be parsed whole at every search.
    char* pszBuiltInFolder = nullptr;
    const bool bFolder = !settings.caFolder.empty() ||
                         (curl_easy_getinfo(pCurl, CURLINFO_CAPATH, &pszBuiltInFolder) == CURLE_OK && pszBuiltInFolder);
    if (!settings.caFile.empty())
        set(CURLOPT_CAINFO, settings.caFile.c_str());
    else if (bFolder)
        set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    if (!settings.caFolder.empty())
        set(CURLOPT_CAPATH, settings.caFolder.c_str());
    // A dead, silent or trickling service must not hold the host's UI
    // thread for ever.
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
    set(CURLOPT_LOW_SPEED_LIMIT, settings.stallBytesPerSecond);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stallTime.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(settings.transferCap.count()));
    // An announced length over the cap ends the transfer before the body.
    const std::uint64_t nCap = std::min<std::uint64_t>(settings.answerCapBytes, std::numeric_limits<curl_off_t>::max());
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(nCap));
    return code;
}

// Nothing when libcurl does not encode the formula: it refuses results of
// 24,000,000 bytes and more, with memory to spare.
std::optional<OUString> SearchPageUrl(const std::string& baseUrl, const OUString& strFormula)
{
    const OString formula = rtl::OUStringToOString(strFormula, RTL_TEXTENCODING_UTF8);
    std::unique_ptr<char, decltype(&curl_free)> escaped(curl_easy_escape(nullptr, formula.getStr(), formula.getLength()),
                                                        &curl_free);
    if (!escaped)
        return std::nullopt;
    const std::string url = baseUrl + "/Home/Search" + "?latex='" + escaped.get() + "'&pageIndex=1";
    return OUString(url.c_str(), url.size(), RTL_TEXTENCODING_UTF8);
}

} // namespace

CQuilletSearch::CQuilletSearch() {}

CQuilletSearch::~CQuilletSearch() {}

OUString CQuilletSearch::GetErrorMessage() const { return m_strErrorMessage; }

int CQuilletSearch::Search(LPCWSTR pszImagePath)
{
    OUString strAnswerPath;
    MakeTempFilePath(strAnswerPath, "json");
    const LPCWSTR pszAnswerPath = AsWide(strAnswerPath);
    // The answer file and its folder go on every way out, an exception's
    // included.
    TempFileHolder answerFile(strAnswerPath);

    m_bAnswerFileCreated = false;
    if (UploadImage(pszAnswerPath, pszImagePath) != 0)
    {
        if (!m_bAnswerFileCreated || !FileExists(strAnswerPath))
        {
            // Whatever holds the name is not ours: only an empty folder goes.
            answerFile.release();
            RemoveTempFolder(strAnswerPath);
        }
        return -1;
    }

    char* pszRead = nullptr;
    const long nSize = ReadWholeFile(pszAnswerPath, &pszRead);
    const std::unique_ptr<char[]> text(pszRead);
    const std::string answerPath = ToUtf8(pszAnswerPath);
    answerFile.remove();
    if (nSize == 0 || !text)
    {
        std::printf("Failed to read input or empty input: %s\n", answerPath.c_str());
        std::fflush(stdout);
        return -1;
    }

    OUString strFormula;
    if (ParseLatexAnswer(text.get(), strFormula) != 0)
        return -1;

    const std::optional<OUString> strUrl =
        SearchPageUrl(platform::GetFormulaSearchSettings().serviceBaseUrl, strFormula);
    if (!strUrl)
        return -1;
    ShellExecuteW(nullptr, u"open", u"iexplore.exe", AsWide(*strUrl), nullptr, SW_SHOWMAXIMIZED);
    return 0;
}

int CQuilletSearch::UploadImage(LPCWSTR pszAnswerPath, LPCWSTR pszImagePath)
{
    // Anything but a regular file with content would go out as an empty
    // part, and a FIFO would hold the transfer past every time limit.
    const std::optional<std::uint64_t> nImageSize = platform::RegularFileSize(pszImagePath);
    if (!nImageSize || *nImageSize == 0)
    {
        m_strErrorMessage = TransferErrorText(CURLE_READ_ERROR);
        return -1;
    }

    const platform::FormulaSearchSettings settings = platform::GetFormulaSearchSettings();
    if (!settings.caFile.empty() && !IsRegularFile(settings.caFile))
    {
        m_strErrorMessage = TransferErrorText(CURLE_SSL_CACERT_BADFILE);
        return -1;
    }

    // Created exclusively: a file or link already at the name (the caller
    // names the path) must neither receive the answer nor be taken for ours.
    FILE* pRawFile = nullptr;
    if (_wfopen_s(&pRawFile, pszAnswerPath, u"wx") != 0 || pRawFile == nullptr)
    {
        std::fprintf(stderr, "fopen file error:%s\n", ToUtf8(pszAnswerPath).c_str());
        return -1;
    }
    m_bAnswerFileCreated = true;
    FileHandle answerFile(pRawFile);

    CurlGlobal curlGlobal;
    EasyHandle curl(curl_easy_init());
    if (!curl)
    {
        std::fprintf(stderr, "curl init failed\n");
        answerFile.reset();
        return -1;
    }

    // libcurl opens the image itself, by its file-system name.
    const std::string imagePath = platform::FileSystemPath(pszImagePath).value_or(std::string());
    const std::string uploadUrl = settings.serviceBaseUrl + "/API/ImageSearch";

    AnswerSink answer{answerFile.get(), settings.answerCapBytes};
    MimeHandle form(curl_mime_init(curl.get()));
    CURLcode code = form ? BuildForm(form.get(), imagePath) : CURLE_OUT_OF_MEMORY;
    if (code == CURLE_OK)
        code = SetOptions(curl.get(), form.get(), &answer, uploadUrl, settings);
    if (code == CURLE_OK)
        code = curl_easy_perform(curl.get());
    // The write callback stopped at the cap: libcurl's own word for that.
    if (code == CURLE_WRITE_ERROR && answer.bCapHit)
        code = CURLE_FILESIZE_EXCEEDED;

    form.reset();
    answerFile.reset();

    int nResult = 0;
    if (code != CURLE_OK)
    {
        nResult = -1;
        m_strErrorMessage = TransferErrorText(code);
    }
    curl.reset();
    return nResult;
}

size_t CQuilletSearch::WriteResponseData(char* pData, size_t nSize, size_t nCount, void* file)
{
    std::fwrite(pData, nSize, nCount, static_cast<FILE*>(file));
    return nSize * nCount;
}

long CQuilletSearch::ReadWholeFile(LPCWSTR pszPath, char** ppText)
{
    FILE* pRawFile = nullptr;
    if (_wfopen_s(&pRawFile, pszPath, u"rb") != 0 || pRawFile == nullptr)
        return 0;
    FileHandle file(pRawFile);
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return 0;
    const long nSize = std::ftell(file.get());
    if (nSize < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return 0;
    char* pszText = new char[nSize + 1];
    const size_t nRead = std::fread(pszText, 1, static_cast<size_t>(nSize), file.get());
    pszText[nRead] = '\0';
    *ppText = pszText;
    return static_cast<long>(nRead);
}

int CQuilletSearch::ParseLatexAnswer(const char* pszJson, OUString& strFormula)
{
    if (pszJson == nullptr)
        return -1;
    rapidjson::Document document;
    // Iteratively: it accepts the same texts, and a deeply nested answer
    // cannot overflow the UI thread's stack.
    document.Parse<rapidjson::kParseDefaultFlags | rapidjson::kParseIterativeFlag>(pszJson);
    if (document.HasParseError() || !document.IsObject())
        return -1;
    const auto member = document.FindMember("jaxLatex");
    if (member == document.MemberEnd() || !member->value.IsString())
        return -1;
    // Up to the first NUL, as a C string ends.
    strFormula = DecodeFormula(member->value.GetString());
    return 0;
}
