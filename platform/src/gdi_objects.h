#pragma once
// What the clipboard may do with GDI bitmaps beyond the public calls:
// take one over and delete it again.

#include "platform/gdi.h"

namespace platform::detail {

// Marks a live bitmap as the clipboard's, so that nobody else can select
// or delete it. False for an unknown bitmap, the stock bitmap, or one
// selected into a DC.
bool AdoptClipboardBitmap(HBITMAP bitmap);

// Deletes a bitmap that AdoptClipboardBitmap took over.
void DeleteClipboardBitmap(HBITMAP bitmap);

}  // namespace platform::detail
