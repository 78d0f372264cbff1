#pragma once
// The Windows scalar types that the platform functions take, so that
// calling code keeps its Windows shape. UTF-16 text is char16_t.

#include <cstdint>

using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using BOOL = int;
using LONG = int32_t;
using UINT = unsigned int;
using WCHAR = char16_t;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;
using HANDLE = void*;
using INT = int;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPBOOL = BOOL*;
using HWND = void*;
using HINSTANCE = void*;
using errno_t = int;

// Guarded because other C libraries (glib) define them the same way.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr WORD LOWORD(DWORD value)
{
    return WORD(value & 0xFFFF);
}
constexpr WORD HIWORD(DWORD value)
{
    return WORD(value >> 16);
}
