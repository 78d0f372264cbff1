#pragma once
// The Windows version-information functions, reading the version
// resource (RT_VERSION 1) of a module file's `.rsrc` section. Paths are
// UTF-16 system paths. Only the root block "\\" (the fixed file
// information) can be queried.

#include "platform/win_types.h"

struct VS_FIXEDFILEINFO
{
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO has the Windows layout");

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

// Size of the file's version information; 0 when the file cannot be
// read or has none. `handle` (optional) is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR path, DWORD* handle);

// Copies the version information into `data` (`len` bytes). A smaller
// buffer receives the beginning, with the block's length cut to fit, so
// that VerQueryValueW never reads past it. FALSE when there is nothing
// to copy or `len` cannot hold even the block header.
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD len, LPVOID data);

// For `subBlock` "\\": points `buffer` at the VS_FIXEDFILEINFO inside
// `block` and sets `len` to its size. FALSE, with `len` 0, for any
// other sub-block and for a block without valid fixed information.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* len);
