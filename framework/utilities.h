#pragma once
// Small helpers the whole plug-in shares: the host's message box under the
// reader's title, local time stamps, and temporary file names, file checks
// and file URLs on the UNO runtime's file functions. Paths are system
// paths; none of these keeps state between calls.

#include <rtl/ustring.hxx>
#include <sal/types.h>

#include <platform/wide_file.h>
#include <platform/win_types.h>

// Win32 MessageBox flags that the plug-in passes.
constexpr sal_uInt32 MB_OK = 0x0;
constexpr sal_uInt32 MB_YESNOCANCEL = 0x3;
constexpr sal_uInt32 MB_ICONERROR = 0x10;
constexpr sal_uInt32 MB_ICONQUESTION = 0x20;
constexpr sal_uInt32 MB_ICONWARNING = 0x30;

// Shows the host's modal message box titled "Orvik Reader" and returns the
// MessageBoxResult of the button pressed. Needs the loaded module object;
// a host without the MessageBox service makes it throw DeploymentException.
sal_uInt32 ShowMessageBox(const rtl::OUString& strText, sal_uInt32 nButtons, sal_uInt32 nIcon);

// The local time as "YYYY-MM-DD hh:mm:ss".
rtl::OUString FormatLocalTime();

// The size of FormatString's buffer, terminating NUL included.
constexpr int kFormatBufferSize = 128;

// printf-style formatting (the C library's wide printf conventions) into
// a caller's buffer of kFormatBufferSize UTF-16 units. Only int arguments
// are taken: the format may hold "%%" and the conversions d, i, o, u, x
// and X with flags, width and precision, and nothing else (no text, no
// '*', no length). A result that does not fit, or a format that holds any
// other conversion, leaves the buffer empty.
void FormatString(sal_Unicode* pszBuffer, const sal_Unicode* pszFormat, ...);

// Whether the path names a regular file that can be opened for reading;
// false at once for "", and without blocking for a FIFO or a device.
bool FileExists(const rtl::OUString& strPath);

// A path under a name unique when it is made (the file is not kept), with
// `strExtension` (no dot) as its extension; "tmp" in any case keeps the
// runtime's own name. The name lies in a new folder that only this user
// may enter, made for it directly in the temporary folder: whoever is done
// with the path removes that folder with DeleteTempFile or
// RemoveTempFolder. False, with strPath unchanged and nothing left
// behind, when no name could be made.
bool MakeTempFilePath(rtl::OUString& strPath, const rtl::OUString& strExtension);

// Deletes the file at a path that MakeTempFilePath made, and the folder
// made for it. Nothing for "".
void DeleteTempFile(const rtl::OUString& strPath);

// Removes the folder made for a path of MakeTempFilePath, when it is
// empty; a file still in it keeps both. Nothing for "".
void RemoveTempFolder(const rtl::OUString& strPath);

// A path that MakeTempFilePath made, deleted with its folder when the
// holder goes, on every way out of its scope (an exception's included),
// unless it was released first. Making the holder prepares all that the
// deletion needs (and may throw std::bad_alloc); the deletion itself
// neither allocates nor throws, so it is safe while memory has run out.
class TempFileHolder
{
public:
    explicit TempFileHolder(const rtl::OUString& strPath);
    ~TempFileHolder() { remove(); }
    TempFileHolder(const TempFileHolder&) = delete;
    TempFileHolder& operator=(const TempFileHolder&) = delete;

    // Deletes the file and its folder now.
    void remove() noexcept
    {
        m_file.deleteFile();
        m_folder.removeDirectory();
        release();
    }
    // The holder no longer deletes anything.
    void release() noexcept
    {
        m_file.clear();
        m_folder.clear();
    }

private:
    platform::PreparedPath m_file;
    // Only a folder that MakeTempFilePath made; else nothing.
    platform::PreparedPath m_folder;
};

// The file URL of a system path; empty when it cannot be converted.
rtl::OUString SystemPathToFileUrl(const rtl::OUString& strPath);

// An OUString's UTF-16 text as the wide string of the Windows calls.
inline LPCWSTR AsWide(const rtl::OUString& strText) { return reinterpret_cast<LPCWSTR>(strText.getStr()); }
