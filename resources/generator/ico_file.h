#pragma once
// Writes .ico and .cur files in the layout that resource compilers read:
// a directory, then per image a DIB with doubled height, the colour
// bitmap bottom-up and a 1-bit AND mask with rows padded to 32 bits.

#include <cstdint>
#include <string>
#include <vector>

namespace images {

// 32 bpp icon image, straight (not premultiplied) alpha, rows top-down.
struct ColourImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;  // width * height * 4
};

// 1 bpp cursor image, rows top-down. A pixel is transparent where
// `andMask` is set, else black or white by `white`.
struct MonoImage
{
    int width = 0;
    int height = 0;
    std::vector<bool> andMask;  // width * height
    std::vector<bool> white;    // width * height
};

// The AND mask of an icon is set exactly where alpha is 0, so that
// readers that ignore alpha still see the transparent background.
std::vector<uint8_t> iconFile(const std::vector<ColourImage>& images);
std::vector<uint8_t> cursorFile(const MonoImage& image, int hotX, int hotY);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace images
