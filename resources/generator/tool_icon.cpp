/*
 * Draws the tool icon by supersampling. toolIcon splits each pixel into a 4 x 4 grid of sample
 * points and asks paintAt for the topmost paint at each one. It then averages the samples with
 * premultiplied alpha into BGRA bytes. layoutFor fixes the geometry once per call, and paintAt
 * reads it for every sample.
 */
#include "pictures.h"

#include <algorithm>
#include <cmath>

namespace images {
namespace {

struct Rgba
{
    // toolIcon multiplies these by alpha before summing, so colours here are never premultiplied.
    double r, g, b, a;  // 0..1, straight alpha
};

constexpr Rgba kFrame{0x1B / 255.0, 0x8A / 255.0, 0xA6 / 255.0, 1.0};
constexpr Rgba kRim{0x0E / 255.0, 0x5E / 255.0, 0x78 / 255.0, 1.0};
constexpr Rgba kLens{0xBF / 255.0, 0xE6 / 255.0, 0xF0 / 255.0, 0.55};
constexpr Rgba kHandle{0x37 / 255.0, 0x47 / 255.0, 0x4F / 255.0, 1.0};
constexpr Rgba kNone{0, 0, 0, 0};

// Geometry in pixels; both sizes share one drawing, with strokes that stay
// crisp at 16 pixels.
struct Layout
{
    double frameLeft, frameTop, frameRight, frameBottom, frameWidth;
    double lensX, lensY, lensRadius, rimWidth;
    double handleEnd, handleWidth;
    double gap;  // room left between the frame and the glass
};

// Only 16 is special-cased, and every other size takes the 24-pixel strokes; the lens scales with
// size, e.g. at 16 its centre is (9.6, 9.6) and its radius is 3.36.
Layout layoutFor(int size)
{
    const double s = size;
    Layout l{};
    l.frameLeft = 1.0;
    l.frameTop = s == 16 ? 2.0 : 3.0;
    l.frameRight = s - 1.0;
    l.frameBottom = s - (s == 16 ? 2.0 : 3.0);
    l.frameWidth = s == 16 ? 1.0 : 2.0;
    l.lensX = s * 0.60;
    l.lensY = s * 0.60;
    l.lensRadius = s * 0.21;
    l.rimWidth = s == 16 ? 1.3 : 1.8;
    l.handleEnd = s - 1.2;
    l.handleWidth = s == 16 ? 2.0 : 2.8;
    l.gap = s == 16 ? 1.2 : 1.6;
    return l;
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    // t is where p projects onto AB as a fraction of its length, clamped so that a point beyond
    // either end measures to that endpoint.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The topmost paint at one point of the icon.
Rgba paintAt(const Layout& l, double x, double y)
{
    const double lensDistance = std::hypot(x - l.lensX, y - l.lensY);
    // The handle starts where the lens circle meets its 45-degree diagonal down and to the right,
    // and runs to (handleEnd, handleEnd).
    const double diagonal = l.lensRadius / std::sqrt(2.0);
    const double handleDistance =
        distanceToSegment(x, y, l.lensX + diagonal, l.lensY + diagonal, l.handleEnd, l.handleEnd);

    // The order of these tests is the stacking order: handle over rim over lens fill over frame.
    if (handleDistance <= l.handleWidth / 2) return kHandle;
    if (lensDistance <= l.lensRadius && lensDistance >= l.lensRadius - l.rimWidth) return kRim;
    if (lensDistance < l.lensRadius) return kLens;

    const bool inOuter = x >= l.frameLeft && x <= l.frameRight && y >= l.frameTop && y <= l.frameBottom;
    const bool inInner = x > l.frameLeft + l.frameWidth && x < l.frameRight - l.frameWidth &&
                         y > l.frameTop + l.frameWidth && y < l.frameBottom - l.frameWidth;
    // The last term clears the whole quadrant right of and below the lens centre, which opens the
    // frame's lower right corner; the other two keep a gap around the glass.
    const bool besideGlass = lensDistance < l.lensRadius + l.gap ||
                             handleDistance < l.handleWidth / 2 + l.gap || (x > l.lensX && y > l.lensY);
    if (inOuter && !inInner && !besideGlass) return kFrame;
    return kNone;
}

}  // namespace

ColourImage toolIcon(int size)
{
    constexpr int kSamples = 4;  // per axis, for smooth edges
    const Layout layout = layoutFor(size);
    ColourImage img;
    img.width = img.height = size;
    img.bgra.resize(size_t(size) * size * 4);
    for (int py = 0; py < size; ++py)
    {
        for (int px = 0; px < size; ++px)
        {
            double r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
            for (int sy = 0; sy < kSamples; ++sy)
            {
                for (int sx = 0; sx < kSamples; ++sx)
                {
                    // Sample points sit at offsets 0.125, 0.375, 0.625 and 0.875 within the pixel.
                    const Rgba c = paintAt(layout, px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            uint8_t* out = &img.bgra[(size_t(py) * size + px) * 4];
            // Alpha is the mean of the samples' alphas; e.g. 8 samples of kLens (0.55) and 8 empty
            // ones give 4.4 / 16 * 255 = 70.
            const uint8_t alpha = uint8_t(std::lround(a / (kSamples * kSamples) * 255));
            // resize zero-filled the buffer, and skipping here also avoids dividing by a zero sum.
            if (alpha == 0) continue;  // stays fully transparent black
            // Dividing the premultiplied sum by a gives the alpha-weighted mean colour of the
            // covered samples.
            out[0] = uint8_t(std::lround(b / a * 255));
            out[1] = uint8_t(std::lround(g / a * 255));
            out[2] = uint8_t(std::lround(r / a * 255));
            out[3] = alpha;
        }
    }
    return img;
}

}  // namespace images
