/*
 * Keeps an in-process table of screen DCs, memory DCs and 32-bit bitmaps behind one mutex, handing
 * out integers cast to HDC and HBITMAP as handles. A memory DC starts with the stock 1x1 bitmap
 * selected; SelectObject moves a bitmap between memory DCs and records which DC holds it, so
 * DeleteObject, DeleteDC and clipboard adoption can tell a bitmap in use. Each call locks the
 * table for its whole body. Pixel blocks are shared, so a buffer from BitmapPixels stays valid
 * after its bitmap is deleted.
 */
#include "platform/gdi.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "gdi_objects.h"

namespace {

enum class DcKind
{
    Screen,
    Memory
};

struct DeviceContext
{
    DcKind kind = DcKind::Screen;
    // For a memory DC, the handle of the bitmap now selected; it starts as the stock bitmap, and
    // screen DCs keep nullptr.
    HBITMAP selected = nullptr;  // memory DCs only
};

struct Bitmap
{
    int width = 0;
    int height = 0;
    // Shared so that a PixelBuffer handed out by BitmapPixels keeps the block alive after
    // DeleteObject erases this entry.
    std::shared_ptr<uint8_t> pixels;
    bool stock = false;
    // The memory DC holding this bitmap; while set, DeleteObject, adoption and selection into
    // another DC are refused.
    HDC selectedInto = nullptr;  // never set for the stock bitmap
    // Set by AdoptClipboardBitmap; blocks SelectObject and DeleteObject so that only
    // DeleteClipboardBitmap can remove the bitmap.
    bool onClipboard = false;
};

constexpr int kBytesPerPixel = 4;
// Multiples of 4 below 2^31 (see the header); the first is the stock
// bitmap's.
constexpr uintptr_t kFirstHandle = 0x1000;
// From 0x1000 in steps of 4 this is the largest multiple of 4 below 2^31.
constexpr uintptr_t kLastHandle = 0x7FFFFFFC;
constexpr uintptr_t kHandleStep = 4;

std::shared_ptr<uint8_t> allocatePixels(int width, int height)
{
    // calloc leaves large blocks to the kernel's zero pages, so a big
    // bitmap costs memory only where it is drawn.
    const size_t bytes = size_t(width) * kBytesPerPixel * size_t(height);
    auto* memory = static_cast<uint8_t*>(std::calloc(bytes, 1));
    // A failed allocation returns nullptr, which CreateCompatibleBitmap turns into a null handle.
    if (!memory) return nullptr;
    return std::shared_ptr<uint8_t>(memory, [](uint8_t* p) { std::free(p); });
}

class GdiTable
{
public:
    GdiTable()
    {
        Bitmap stock;
        stock.width = stock.height = 1;
        stock.pixels = allocatePixels(1, 1);
        stock.stock = true;
        // The stock bitmap takes kFirstHandle; newHandle wraps to the step after it, so this
        // handle is never handed out again.
        stockBitmap = reinterpret_cast<HBITMAP>(kFirstHandle);
        bitmaps.emplace(kFirstHandle, std::move(stock));
    }

    uintptr_t newHandle()
    {
        // Handles are not reused until the range wraps, so a stale one
        // fails rather than reaching a newer object.
        for (;;)
        {
            // Example of the wrap: after 0x7FFFFFFC the next handle tried is 0x1004; any handle
            // still live in either map is skipped.
            next = next >= kLastHandle ? kFirstHandle + kHandleStep : next + kHandleStep;
            if (!dcs.count(next) && !bitmaps.count(next)) return next;
        }
    }

    DeviceContext* dc(HDC handle)
    {
        const auto it = dcs.find(reinterpret_cast<uintptr_t>(handle));
        return it == dcs.end() ? nullptr : &it->second;
    }
    Bitmap* bitmap(const void* handle)
    {
        const auto it = bitmaps.find(reinterpret_cast<uintptr_t>(handle));
        return it == bitmaps.end() ? nullptr : &it->second;
    }

    // Guards both maps, stockBitmap and the handle counter; every caller takes it before
    // newHandle, dc or bitmap.
    std::mutex mutex;
    std::unordered_map<uintptr_t, DeviceContext> dcs;
    std::unordered_map<uintptr_t, Bitmap> bitmaps;
    HBITMAP stockBitmap = nullptr;

private:
    uintptr_t next = kFirstHandle;
};

GdiTable& table()
{
    // Never destroyed: the host and the module may release objects while
    // the process exits.
    static GdiTable* instance = new GdiTable;
    return *instance;
}

}  // namespace

HDC GetDC(HWND window)
{
    // Only a null window is accepted; each call gets a fresh screen DC handle.
    if (window) return nullptr;
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const uintptr_t handle = t.newHandle();
    t.dcs.emplace(handle, DeviceContext{DcKind::Screen, nullptr});
    return reinterpret_cast<HDC>(handle);
}

int ReleaseDC(HWND window, HDC dc)
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const DeviceContext* context = t.dc(dc);
    // Only screen DCs from GetDC are released here; memory DCs go through DeleteDC.
    if (window || !context || context->kind != DcKind::Screen) return 0;
    t.dcs.erase(reinterpret_cast<uintptr_t>(dc));
    return 1;
}

HDC CreateCompatibleDC(HDC dc)
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // A null dc is accepted; a non-null one must still be live.
    if (dc && !t.dc(dc)) return nullptr;
    const uintptr_t handle = t.newHandle();
    // Starting with the stock bitmap selected means the first SelectObject returns it as the
    // previous object.
    t.dcs.emplace(handle, DeviceContext{DcKind::Memory, t.stockBitmap});
    return reinterpret_cast<HDC>(handle);
}

BOOL DeleteDC(HDC dc)
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const DeviceContext* context = t.dc(dc);
    if (!context || context->kind != DcKind::Memory) return FALSE;
    Bitmap* selected = t.bitmap(context->selected);
    // Frees the selected bitmap for deletion or selection elsewhere; the stock bitmap never
    // records a holder.
    if (selected && !selected->stock) selected->selectedInto = nullptr;
    t.dcs.erase(reinterpret_cast<uintptr_t>(dc));
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    // Keeping width at most INT_MAX / 4 lets width * 4 fit the int stride, and the next check
    // keeps the byte count within size_t: width 0x20000000 exceeds 0x1FFFFFFF and is refused.
    if (width <= 0 || height <= 0 || width > INT_MAX / kBytesPerPixel) return nullptr;
    if (size_t(height) > SIZE_MAX / (size_t(width) * kBytesPerPixel)) return nullptr;
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The DC must be live, but either kind is accepted.
    if (!t.dc(dc)) return nullptr;
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels = allocatePixels(width, height);
    if (!bitmap.pixels) return nullptr;
    const uintptr_t handle = t.newHandle();
    t.bitmaps.emplace(handle, std::move(bitmap));
    return reinterpret_cast<HBITMAP>(handle);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    DeviceContext* context = t.dc(dc);
    Bitmap* bitmap = t.bitmap(object);
    // Only bitmaps can be selected, only into memory DCs, and never one held by the clipboard.
    if (!context || context->kind != DcKind::Memory || !bitmap || bitmap->onClipboard) return nullptr;
    // A non-stock bitmap may sit in one DC at a time; the stock bitmap may be selected into many.
    if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != dc) return nullptr;

    const HBITMAP previous = context->selected;
    // Selecting the bitmap already selected returns it with no change.
    if (previous == object) return previous;
    Bitmap* old = t.bitmap(previous);
    if (old && !old->stock) old->selectedInto = nullptr;
    if (!bitmap->stock) bitmap->selectedInto = dc;
    context->selected = static_cast<HBITMAP>(object);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const Bitmap* bitmap = t.bitmap(object);
    if (!bitmap) return FALSE;
    // Deleting the stock bitmap reports success but leaves it in the table.
    if (bitmap->stock) return TRUE;
    if (bitmap->selectedInto || bitmap->onClipboard) return FALSE;
    t.bitmaps.erase(reinterpret_cast<uintptr_t>(object));
    return TRUE;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const DeviceContext* context = t.dc(dc);
    if (!context || context->kind != DcKind::Memory || type != OBJ_BITMAP) return nullptr;
    return context->selected;
}

int GetObjectW(HANDLE object, int size, LPVOID buffer)
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const Bitmap* bitmap = t.bitmap(object);
    if (!bitmap) return 0;
    // A null buffer asks only for the size needed.
    if (!buffer) return int(sizeof(BITMAP));
    if (size < int(sizeof(BITMAP))) return 0;
    BITMAP info{};
    info.bmType = 0;
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    info.bmWidthBytes = bitmap->width * kBytesPerPixel;
    info.bmPlanes = 1;
    info.bmBitsPixel = 8 * kBytesPerPixel;
    // The pixels are reached through BitmapPixels instead, never through bmBits.
    info.bmBits = nullptr;
    std::memcpy(buffer, &info, sizeof info);
    return int(sizeof(BITMAP));
}

namespace platform {

std::optional<PixelBuffer> BitmapPixels(HBITMAP bitmap)
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const Bitmap* found = t.bitmap(bitmap);
    if (!found) return std::nullopt;
    return PixelBuffer{found->width, found->height, found->width * kBytesPerPixel, found->pixels};
}

GdiObjectCounts LiveGdiObjects()
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The stock bitmap stays in the map for good, so subtracting 1 counts only bitmaps callers
    // made and cannot go below zero.
    return GdiObjectCounts{t.dcs.size(), t.bitmaps.size() - 1};
}

namespace detail {

bool AdoptClipboardBitmap(HBITMAP handle)
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    Bitmap* bitmap = t.bitmap(handle);
    // Adoption is refused for an unknown handle, the stock bitmap, or a bitmap selected into a DC.
    if (!bitmap || bitmap->stock || bitmap->selectedInto) return false;
    bitmap->onClipboard = true;
    return true;
}

void DeleteClipboardBitmap(HBITMAP handle)
{
    GdiTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const Bitmap* bitmap = t.bitmap(handle);
    // A bitmap that was never adopted is left untouched, with no error reported.
    if (bitmap && bitmap->onClipboard) t.bitmaps.erase(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace detail
}  // namespace platform
