#pragma once
// The Windows code-page conversions, for code page 936 (GBK) and UTF-8,
// with their Windows contracts: a count of -1 means a NUL-terminated
// input whose NUL is converted too, an output size of 0 asks for the
// size needed, and 0 is returned on failure (unsupported code page, bad
// arguments, output too small, or invalid input under the strict flag).

#include "platform/win_types.h"

constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_GBK = 936;

// MultiByteToWideChar: fail on invalid input instead of replacing it.
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;
// WideCharToMultiByte: fail on an unpaired surrogate (CP_UTF8 only).
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// Bytes that are invalid in the code page become U+FFFD, unless
// MB_ERR_INVALID_CHARS is given.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wideChar,
                        int wideCharCount);

// Characters that code page 936 cannot hold become `defaultChar` (a
// single byte; "?" when null) and set *usedDefaultChar. For CP_UTF8 an
// unpaired surrogate becomes U+FFFD, and `defaultChar` and
// `usedDefaultChar` must be null.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar);
