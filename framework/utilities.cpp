#include "framework/utilities.h"
#include "framework/host_service.h"
#include "framework/utf8_paths.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <osl/file.h>

#include <Orvik/Korvanta/Com/Presentation/Windows/MessageBox.hpp>
#include <Orvik/Korvanta/Com/System/XModule.hpp>
#include <platform/wide_file.h>

#include "plugin/app.h"

using css::uno::Reference;
using css::uno::XComponentContext;
using rtl::OUString;
namespace ocs = Orvik::Korvanta::Com::System;
namespace windows = Orvik::Korvanta::Com::Presentation::Windows;

namespace {

const sal_Unicode kLocalTimeFormat[] = {'%', '0', '4', 'd', '-', '%', '0', '2', 'd', '-', '%', '0', '2', 'd', ' ', '%',
                                        '0', '2', 'd', ':', '%', '0', '2', 'd', ':', '%', '0', '2', 'd', 0};

// UTF-16 to the C library's wide characters and back; the format and the
// result are UTF-16, wchar_t is UTF-32 here.
std::wstring ToWide(const sal_Unicode* pszText)
{
    std::wstring text;
    for (const sal_Unicode* p = pszText; *p; ++p)
    {
        if (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
        {
            text += wchar_t(0x10000 + ((p[0] - 0xD800) << 10) + (p[1] - 0xDC00));
            ++p;
        }
        else
            text += wchar_t(*p);
    }
    return text;
}

// vswprintf would read a text argument as wchar_t, 32 bits here, and run
// past the end of UTF-16 text; so only int conversions are let through.
bool OnlyIntConversions(const sal_Unicode* pszFormat)
{
    auto isOneOf = [](sal_Unicode c, const char* pszSet) {
        return c != 0 && c < 0x80 && std::strchr(pszSet, static_cast<char>(c)) != nullptr;
    };
    for (const sal_Unicode* p = pszFormat; *p; ++p)
    {
        if (*p != '%')
            continue;
        if (*++p == '%')
            continue;
        while (isOneOf(*p, "-+ 0#"))
            ++p;
        while (isOneOf(*p, "0123456789"))
            ++p;
        if (*p == '.')
            ++p;
        while (isOneOf(*p, "0123456789"))
            ++p;
        if (!isOneOf(*p, "diouxX"))
            return false;
    }
    return true;
}

std::u16string ToUtf16(const wchar_t* pszText)
{
    std::u16string text;
    for (const wchar_t* p = pszText; *p; ++p)
    {
        const auto c = static_cast<char32_t>(*p);
        if (c >= 0x10000)
        {
            text += char16_t(0xD800 + ((c - 0x10000) >> 10));
            text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            text += char16_t(c);
    }
    return text;
}

// The name of each private folder starts with this.
constexpr char16_t kPrivateFolderPrefix[] = u"Tarvenix-";

// The folder that MakeTempFilePath made for a path; empty for a path whose
// folder is none of ours.
OUString PrivateFolderOf(const OUString& strPath)
{
    const sal_Int32 nSlash = strPath.lastIndexOf('/');
    if (nSlash <= 0)
        return OUString();
    const OUString strFolder = strPath.copy(0, nSlash);
    const OUString strFolderName = strFolder.copy(strFolder.lastIndexOf('/') + 1);
    if (!strFolderName.startsWith(OUString(reinterpret_cast<const sal_Unicode*>(kPrivateFolderPrefix))))
        return OUString();
    return strFolder;
}

} // namespace

sal_uInt32 ShowMessageBox(const OUString& strText, sal_uInt32 nButtons, sal_uInt32 nIcon)
{
    Reference<XComponentContext> xContext = static_cast<ocs::XModule*>(g_pTarvenixApp)->getComponentContext();
    Reference<windows::XMessageBox> xMessageBox =
        ocs::CreateHostService<windows::MessageBox>(xContext, nButtons, nIcon);
    xContext.clear();
    xMessageBox->setTitle("Orvik Reader");
    xMessageBox->setMessage(strText);
    xMessageBox->setMainWndParent(false);
    const sal_uInt32 nResult = xMessageBox->showModal();
    xMessageBox.clear();
    return nResult;
}

OUString FormatLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    sal_Unicode szTime[kFormatBufferSize];
    FormatString(szTime, kLocalTimeFormat, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                 local.tm_min, local.tm_sec);
    return OUString(szTime);
}

void FormatString(sal_Unicode* pszBuffer, const sal_Unicode* pszFormat, ...)
{
    pszBuffer[0] = 0;
    if (!OnlyIntConversions(pszFormat))
        return;
    const std::wstring format = ToWide(pszFormat);
    wchar_t szWide[kFormatBufferSize];
    va_list args;
    va_start(args, pszFormat);
    const int nWritten = std::vswprintf(szWide, kFormatBufferSize, format.c_str(), args);
    va_end(args);
    if (nWritten < 0)
        return;
    const std::u16string text = ToUtf16(szWide);
    if (text.size() >= size_t(kFormatBufferSize))
        return;
    std::copy(text.begin(), text.end(), pszBuffer);
    pszBuffer[text.size()] = 0;
}

bool FileExists(const OUString& strPath)
{
    if (strPath.isEmpty())
        return false;
    // osl_openFile would wait for ever for a FIFO's writer.
    if (!platform::RegularFileSize(AsWide(strPath)))
        return false;
    const Utf8Paths utf8;
    const OUString strUrl = SystemPathToFileUrl(strPath);
    oslFileHandle hFile = nullptr;
    if (osl_openFile(strUrl.pData, &hFile, osl_File_OpenFlag_Read) != osl_File_E_None)
        return false;
    osl_closeFile(hFile);
    return true;
}

bool MakeTempFilePath(OUString& strPath, const OUString& strExtension)
{
    const Utf8Paths utf8;
    OUString strTempDirUrl;
    if (osl_getTempDirURL(&strTempDirUrl.pData) != osl_File_E_None)
        return false;
    OUString strTempDir;
    if (osl_getSystemPathFromFileURL(strTempDirUrl.pData, &strTempDir.pData) != osl_File_E_None)
        return false;
    // The unique name is taken in a folder of our own: in the shared
    // temporary folder another user could take it first, with a FIFO that
    // blocks us or a file of their choosing that we would upload.
    const auto folder = platform::MakePrivateFolder(AsWide(strTempDir), kPrivateFolderPrefix);
    if (!folder)
        return false;
    const OUString strFolder(reinterpret_cast<const sal_Unicode*>(folder->c_str()), folder->size());
    OUString strFolderUrl;
    OUString strFileUrl;
    OUString strSystemPath;
    if (osl_getFileURLFromSystemPath(strFolder.pData, &strFolderUrl.pData) != osl_File_E_None ||
        osl_createTempFile(strFolderUrl.pData, nullptr, &strFileUrl.pData) != osl_File_E_None ||
        strFileUrl.isEmpty())
    {
        RemoveDirectoryW(AsWide(strFolder));
        return false;
    }
    // Only the unique name is wanted; the caller creates the file itself.
    osl_removeFile(strFileUrl.pData);
    if (osl_getSystemPathFromFileURL(strFileUrl.pData, &strSystemPath.pData) != osl_File_E_None)
    {
        RemoveDirectoryW(AsWide(strFolder));
        return false;
    }

    if (strExtension.equalsIgnoreAsciiCase("tmp"))
    {
        strPath = strSystemPath;
        return true;
    }
    // The old extension is taken from the file name only: a dot in a
    // folder's name is not one.
    const sal_Int32 nNameStart = strSystemPath.lastIndexOf('/') + 1;
    const sal_Int32 nDot = strSystemPath.lastIndexOf('.');
    const sal_Int32 nBaseEnd = nDot >= nNameStart ? nDot : strSystemPath.getLength();
    strPath = strSystemPath.copy(0, nBaseEnd) + "." + strExtension;
    return true;
}

void DeleteTempFile(const OUString& strPath)
{
    if (strPath.isEmpty())
        return;
    DeleteFileW(AsWide(strPath));
    RemoveTempFolder(strPath);
}

void RemoveTempFolder(const OUString& strPath)
{
    const OUString strFolder = PrivateFolderOf(strPath);
    if (!strFolder.isEmpty())
        RemoveDirectoryW(AsWide(strFolder));
}

TempFileHolder::TempFileHolder(const OUString& strPath)
{
    if (strPath.isEmpty())
        return;
    m_file = platform::PreparedPath(AsWide(strPath));
    const OUString strFolder = PrivateFolderOf(strPath);
    if (!strFolder.isEmpty())
        m_folder = platform::PreparedPath(AsWide(strFolder));
}

OUString SystemPathToFileUrl(const OUString& strPath)
{
    const Utf8Paths utf8;
    OUString strUrl;
    if (osl_getFileURLFromSystemPath(strPath.pData, &strUrl.pData) != osl_File_E_None)
        return OUString();
    return strUrl;
}
