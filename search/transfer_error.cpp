/*
 * Turns a libcurl result code into the text a failed upload leaves for the log. Four codes get
 * fixed UTF-8 messages. Any other code gets a fixed prefix followed by libcurl's own description,
 * read as code page 936.
 */
#include "search/transfer_error.h"

#include <string>

#include <curl/curl.h>

#include <platform/code_page.h>

using rtl::OUString;

namespace {

OUString FromUtf8(const char* pszText) { return OUString(pszText, std::char_traits<char>::length(pszText), RTL_TEXTENCODING_UTF8); }

// libcurl's own texts are taken as code page 936 text, which they are.
OUString FromCodePage936(const char* pszText)
{
    // The sizing call counts the terminating NUL; zero means the bytes could not be converted, and
    // the text is then empty.
    const int nUnits = MultiByteToWideChar(CP_GBK, 0, pszText, -1, nullptr, 0);
    if (nUnits <= 0)
        return OUString();
    std::u16string text(nUnits, u'\0');
    MultiByteToWideChar(CP_GBK, 0, pszText, -1, text.data(), nUnits);
    // The NUL counted in nUnits ends the string here.
    return OUString(reinterpret_cast<const sal_Unicode*>(text.c_str()));
}

} // namespace

OUString TransferErrorText(int nCurlCode)
{
    switch (nCurlCode)
    {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return FromUtf8("不支持的协议,由URL的头部指定\n");
    case CURLE_COULDNT_CONNECT:
        return FromUtf8("不能连接到remote主机或者代理\n");
    case CURLE_HTTP_RETURNED_ERROR:
        return FromUtf8("http返回错误\n");
    case CURLE_READ_ERROR:
        return FromUtf8("读本地文件错误\n");
    default:
        return "imageSearch Fail,curl_easy_perform() fail:" +
               FromCodePage936(curl_easy_strerror(static_cast<CURLcode>(nCurlCode)));
    }
}
