/*
 * Keeps the process's single clipboard as one mutex-guarded record: which window and thread have
 * it open, which window last emptied it, and the bitmap it owns. Each Windows-shaped call checks
 * `openedByCaller` before it changes anything, and bitmaps pass to and from the GDI table through
 * `AdoptClipboardBitmap` and `DeleteClipboardBitmap`. `ForeignClipboardHold` marks it open for a
 * window of no thread here, so that every open and every change fails until the hold is destroyed.
 */
#include "platform/clipboard.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "gdi_objects.h"

namespace {

// No window of this process; below 2^31 like the GDI handles, so that
// the host's 32-bit form of a window handle keeps it.
const HWND kForeignWindow = reinterpret_cast<HWND>(uintptr_t(0x7FFF0004));

struct Clipboard
{
    // Taken before the GDI table's lock, never after it.
    std::mutex mutex;
    bool open = false;
    // Set only by ForeignClipboardHold; while it is true, openedByCaller is false on every thread.
    bool foreign = false;
    HWND openWindow = nullptr;
    std::thread::id openThread;
    HWND owner = nullptr;
    HBITMAP bitmap = nullptr;

    bool openedByCaller() const
    {
        return open && !foreign && openThread == std::this_thread::get_id();
    }
};

Clipboard& clipboard()
{
    // Never destroyed, like the GDI table whose bitmap it holds.
    static Clipboard* instance = new Clipboard;
    return *instance;
}

}  // namespace

BOOL OpenClipboard(HWND owner)
{
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Reopening succeeds only for the same thread and the same window, and does not nest, so one
    // CloseClipboard closes it.
    if (c.open) return c.openedByCaller() && c.openWindow == owner ? TRUE : FALSE;
    c.open = true;
    c.openWindow = owner;
    c.openThread = std::this_thread::get_id();
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.openedByCaller()) return FALSE;
    if (c.bitmap) platform::detail::DeleteClipboardBitmap(c.bitmap);
    c.bitmap = nullptr;
    c.owner = c.openWindow;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.openedByCaller() || !c.openWindow || format != CF_BITMAP || !data) return nullptr;
    const auto bitmap = static_cast<HBITMAP>(data);
    // Returning at once here keeps the held bitmap from being adopted a second time and then
    // deleted below as the one replaced.
    if (bitmap == c.bitmap) return data;
    // Adopting comes before the old bitmap is deleted, so a refused bitmap leaves the clipboard's
    // contents as they were.
    if (!platform::detail::AdoptClipboardBitmap(bitmap)) return nullptr;
    if (c.bitmap) platform::detail::DeleteClipboardBitmap(c.bitmap);
    c.bitmap = bitmap;
    return data;
}

BOOL CloseClipboard()
{
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.openedByCaller()) return FALSE;
    // Only the open state is cleared; the owner and the bitmap stay for the next open.
    c.open = false;
    c.openWindow = nullptr;
    c.openThread = std::thread::id();
    return TRUE;
}

HWND GetClipboardOwner()
{
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.owner;
}

HWND GetOpenClipboardWindow()
{
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.open ? c.openWindow : nullptr;
}

namespace platform {

std::optional<ClipboardBitmap> ReadClipboardBitmap()
{
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.bitmap) return std::nullopt;
    const auto source = BitmapPixels(c.bitmap);
    if (!source) return std::nullopt;
    ClipboardBitmap copy;
    copy.width = source->width;
    copy.height = source->height;
    // Copied row by row because the source stride may exceed width * 4, while the copy has no
    // padding.
    const size_t row = size_t(source->width) * 4;
    copy.pixels.resize(row * size_t(source->height));
    for (int y = 0; y < source->height; ++y)
        std::memcpy(copy.pixels.data() + row * size_t(y), source->data.get() + size_t(source->stride) * size_t(y), row);
    return copy;
}

ForeignClipboardHold::ForeignClipboardHold()
{
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    // When anyone already has it open, held_ stays false and the destructor leaves the clipboard
    // alone.
    if (c.open) return;
    c.open = true;
    c.foreign = true;
    c.openWindow = kForeignWindow;
    held_ = true;
}

ForeignClipboardHold::~ForeignClipboardHold()
{
    if (!held_) return;
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.open = false;
    c.foreign = false;
    c.openWindow = nullptr;
}

HWND ForeignClipboardHold::window()
{
    return kForeignWindow;
}

}  // namespace platform
