#include "pictures.h"

namespace images {

MonoImage selectionCursor()
{
    constexpr int kSize = 32;
    constexpr int kArm = 6;  // pixels per arm
    constexpr int kGap = 3;  // between an arm and the centre dot
    MonoImage img;
    img.width = img.height = kSize;
    img.andMask.assign(kSize * kSize, true);
    img.white.assign(kSize * kSize, false);

    auto paint = [&](int x, int y, bool white) {
        img.andMask[y * kSize + x] = false;
        img.white[y * kSize + x] = white;
    };
    paint(kCursorHotX, kCursorHotY, false);
    // Each arm starts black at its outer end and alternates, so it shows
    // on light and dark pages alike.
    for (int i = 0; i < kArm; ++i)
    {
        const int near = kGap + kArm - i;  // distance from the centre
        const bool white = i % 2 == 1;
        paint(kCursorHotX, kCursorHotY - near, white);
        paint(kCursorHotX, kCursorHotY + near, white);
        paint(kCursorHotX - near, kCursorHotY, white);
        paint(kCursorHotX + near, kCursorHotY, white);
    }
    return img;
}

}  // namespace images
