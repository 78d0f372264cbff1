#pragma once
// GDI device contexts and bitmaps, with the ownership rules of GDI: a
// bitmap lives in at most one memory device context at a time and cannot
// be deleted while it is selected into one; a memory device context
// starts with the 1x1 stock bitmap selected. Handles are checked on
// every call: an unknown or deleted handle makes the call fail, never
// crash.
//
// Pixels: every bitmap here (the stock one too) has 32 bits per pixel,
// bytes B, G, R, X in memory (the fourth byte is not alpha; GDI ignores
// it, as cairo's RGB24 does), rows top-down, `width * 4` bytes a row,
// zero-filled when made.
//
// Handle values stay below 2^31, so a handle carried as a 32-bit value,
// sign-extended to 64 bits (as the host's UnderlyingHandle has it), casts
// back to the same handle.
//
// Every function may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/win_types.h"

struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
using HGDIOBJ = HANDLE;

// Only the screen has a device context here: `window` must be NULL, else
// NULL is returned. Each call hands out a new screen DC; give it back
// with ReleaseDC.
HDC GetDC(HWND window);
// 1 when `dc` came from GetDC(window) and is now released; 0 otherwise
// (a memory DC is deleted with DeleteDC, not released).
int ReleaseDC(HWND window, HDC dc);

// A memory DC compatible with `dc`, or with the screen when `dc` is NULL.
// NULL for an unknown `dc`.
HDC CreateCompatibleDC(HDC dc);
// Deletes a memory DC. The bitmap selected into it is left alive and
// free to be selected or deleted. FALSE for a screen DC or an unknown one.
BOOL DeleteDC(HDC dc);

// A bitmap of `width` x `height` pixels for `dc` (screen or memory DC).
// NULL when `dc` is unknown, a side is 0 or less, or the memory cannot
// be had.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// Selects a bitmap into a memory DC and returns the bitmap selected
// before. NULL, changing nothing, when `dc` is not a memory DC, `object`
// is no bitmap, the bitmap is selected into another DC, or it belongs to
// the clipboard. The stock bitmap may be selected into any number of DCs.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Deletes a bitmap and frees its pixels. FALSE while it is selected into
// a DC or belongs to the clipboard, and for an unknown handle. Deleting
// the stock bitmap does nothing and succeeds, as in GDI.
BOOL DeleteObject(HGDIOBJ object);

constexpr UINT OBJ_BITMAP = 7;

// The object of `type` selected into `dc`; only OBJ_BITMAP of a memory DC
// is known here (the screen DC has no bitmap behind it).
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;  // NULL: the bits of a device-dependent bitmap are not handed out
};

// Without `buffer`, the size a BITMAP needs. Otherwise fills the BITMAP
// of `object` and returns the bytes written; 0 for anything but a live
// bitmap or a buffer smaller than a BITMAP.
int GetObjectW(HANDLE object, int size, LPVOID buffer);
inline int GetObject(HANDLE object, int size, LPVOID buffer)
{
    return GetObjectW(object, size, buffer);
}

// GDI has no call for the following; the host draws into bitmaps and the
// tests count objects through them.
namespace platform {

// The pixels of a bitmap. `data` keeps the memory alive by itself, so a
// surface drawing into it stays safe even if the bitmap is deleted first
// (its drawing then goes nowhere).
struct PixelBuffer
{
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes a row
    std::shared_ptr<uint8_t> data;
};

// Nothing for an unknown handle.
std::optional<PixelBuffer> BitmapPixels(HBITMAP bitmap);

// Live objects, for finding leaks: DCs from GetDC not yet released and
// memory DCs not yet deleted; bitmaps not yet deleted, the clipboard's
// included, the stock bitmap not counted.
struct GdiObjectCounts
{
    size_t deviceContexts = 0;
    size_t bitmaps = 0;
};
GdiObjectCounts LiveGdiObjects();

}  // namespace platform
