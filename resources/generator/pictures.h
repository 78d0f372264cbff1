#pragma once
// The module's two pictures: the tool icon and the selection cursor.

#include "ico_file.h"

namespace images {

// A teal-blue frame on a transparent background whose lower right
// corner gives way to a magnifying glass; `size` is 16 or 24.
ColourImage toolIcon(int size);

// 32 x 32 dashed selection cross around its hot spot.
MonoImage selectionCursor();
constexpr int kCursorHotX = 14;
constexpr int kCursorHotY = 15;

}  // namespace images
