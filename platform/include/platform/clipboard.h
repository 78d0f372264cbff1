#pragma once
// The clipboard: one per process, shared by the module file and the host
// through this library. It holds at most one CF_BITMAP, which it owns.
//
// As on Windows, the clipboard is opened by a thread for a window:
// EmptyClipboard, SetClipboardData and CloseClipboard fail on any thread
// but the one that opened it. Opening it again from that thread for the
// same window succeeds without nesting (one CloseClipboard closes it);
// any other open fails while it is open.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi.h"
#include "platform/win_types.h"

constexpr UINT CF_BITMAP = 2;

// FALSE while another window (or this window from another thread) holds
// the clipboard open. `owner` may be NULL, but then nothing can be set.
BOOL OpenClipboard(HWND owner);

// Deletes the clipboard's bitmap and makes the window that opened the
// clipboard its owner. FALSE when the calling thread has not opened it.
BOOL EmptyClipboard();

// Puts `data`, a bitmap, on the clipboard, which then owns it: it cannot
// be selected or deleted any more, and the clipboard deletes it when it
// is emptied or the bitmap replaced. Returns `data`; NULL, with the
// clipboard and the bitmap untouched, when the calling thread has not
// opened the clipboard, it was opened without a window, `format` is not
// CF_BITMAP, or `data` is not a live bitmap free of every device context.
HANDLE SetClipboardData(UINT format, HANDLE data);

// FALSE when the calling thread has not opened the clipboard.
BOOL CloseClipboard();

// The window that last emptied the clipboard; NULL before that.
HWND GetClipboardOwner();
// The window that has the clipboard open; NULL while it is closed.
HWND GetOpenClipboardWindow();

// Windows has no calls for the following; the host and the tests look
// at the clipboard and play the other applications of the desktop
// through them.
namespace platform {

struct ClipboardBitmap
{
    int width = 0;
    int height = 0;
    // B, G, R, X per pixel (see gdi.h), rows top-down, no padding.
    std::vector<uint8_t> pixels;
};

// A copy of the clipboard's bitmap, whether or not it is open; nothing
// when it holds none.
std::optional<ClipboardBitmap> ReadClipboardBitmap();

// Another application's window holding the clipboard open, for as long
// as this object lives: every OpenClipboard fails, and so do the other
// calls, as no thread here has it open.
class ForeignClipboardHold
{
public:
    ForeignClipboardHold();
    ~ForeignClipboardHold();
    ForeignClipboardHold(const ForeignClipboardHold&) = delete;
    ForeignClipboardHold& operator=(const ForeignClipboardHold&) = delete;

    // False when the clipboard was already open, so that nothing is held.
    bool held() const { return held_; }
    // The foreign window, as GetOpenClipboardWindow reports it.
    static HWND window();

private:
    bool held_ = false;
};

}  // namespace platform
