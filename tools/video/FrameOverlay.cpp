// Draws the caption band and the pointer straight into the frame's pixels, smoothed by supersampling, so the
// overlay is the same on every machine whatever renderer or fonts are installed.
#include "tools/video/FrameOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

// Shapes are described as functions that give a colour and an opacity for a point, and Paint turns
// such a function into pixels by averaging samples and handing the result to Blend. The band and
// the pointer each supply a bounding box and a function built on the distance helpers. Nothing is
// kept between calls: the frame's pixels are the only thing changed, so whatever is painted later
// lies on top.
struct Colour {
    double r, g, b;
};

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kOutline{0x3A, 0x6E, 0xA5};
constexpr Colour kTrack{0xDC, 0xE9, 0xF5};
constexpr Colour kDarkBlue{0x07, 0x21, 0x34};
constexpr Colour kYellow{0xFF, 0xD5, 0x4A};

// Sixteen samples a pixel, so the edge of a solid shape gets opacity in steps of 1/16.
constexpr int kSamples = 4;   // per axis

void Blend(platform::headless::Frame& frame, int x, int y, const Colour& c, double alpha)
{
    // Clipping happens here, pixel by pixel, so callers may pass boxes that reach over the frame's
    // edge, as the pointer does near a border.
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height || alpha <= 0)
        return;
    std::uint32_t& p = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
    auto mix = [alpha](double under, double over) {
        // A straight mix, rounded: white at 0.5 over black gives 128. The cap stops an opacity
        // above 1 from overshooting the colour.
        return static_cast<std::uint32_t>(std::lround(under + (over - under) * std::min(1.0, alpha)));
    };
    const std::uint32_t r = mix((p >> 16) & 0xFF, c.r), g = mix((p >> 8) & 0xFF, c.g), b = mix(p & 0xFF, c.b);
    // The top byte is set to full, whatever it was before.
    p = 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Paints the pixels of a box with the colour and opacity `shade` gives for a point, averaged over samples.
// `shade` returns the opacity at the point (0 outside) and sets the colour.
void Paint(platform::headless::Frame& frame, int left, int top, int right, int bottom,
           const std::function<double(double, double, Colour&)>& shade)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    Colour c{};
                    // Samples lie at the centres of a 4 by 4 grid, at 0.125, 0.375, 0.625 and
                    // 0.875 of the pixel.
                    const double alpha = shade(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, c);
                    // Colours are weighted by opacity so that empty samples do not darken an edge:
                    // four white samples of sixteen give pure white at 0.25, not a grey.
                    r += c.r * alpha;
                    g += c.g * alpha;
                    b += c.b * alpha;
                    a += alpha;
                }
            if (a > 0)
                Blend(frame, x, y, Colour{r / a, g / a, b / a}, a / (kSamples * kSamples));
        }
}

// Signed distance from a point to a rounded rectangle (negative inside).
double RoundedBoxDistance(double px, double py, double left, double top, double right, double bottom, double radius)
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    // The box is shrunk by the radius, the distance to that inner box is taken, and the radius is
    // subtracted again. For a box of 100 by 40 with radius 10, the middle of the top edge gives 10
    // - 10 = 0, and the corner gives 14.1 - 10 = 4.1, which is outside.
    const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const double qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    // The nearest point on the line, held between the two ends: from (5, 3) to the segment (0,
    // 0)–(0, 30), t is 0.1 and the distance 5. The ends must differ, or this divides by zero.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The arrow, tip at the origin, in pixels: large enough to be followed from a metre away.
constexpr std::array<std::array<double, 2>, 7> kArrow{{
    {0, 0},
    {0, 30},
    {7.4, 23.4},
    {12.4, 34.2},
    {17.6, 31.8},
    {12.6, 21.2},
    {21.6, 21.2},
}};

}

void FrameOverlay::DrawBand(platform::headless::Frame& frame, double progress)
{
    // A scene that outruns its planned length keeps a full bar.
    progress = std::clamp(progress, 0.0, 1.0);
    const double barLeft = kBandLeft + 24, barRight = kBandRight - 24, barTop = kBandBottom - 16,
                 barBottom = barTop + 5;
    // The fill is two pixels wide at progress 0 and reaches the bar's right end at 1; in a bar of
    // 200 pixels, half progress fills 2 + 198 * 0.5 = 101.
    const double filled = barLeft + 2 + (barRight - barLeft - 2) * progress;
    Paint(frame, kBandLeft - 1, kBandTop - 1, kBandRight + 1, kBandBottom + 1, [&](double x, double y, Colour& c) {
        const double d = RoundedBoxDistance(x, y, kBandLeft, kBandTop, kBandRight, kBandBottom, 14);
        if (d > 0)
            return 0.0;
        // The outermost two pixels inside the edge form the outline.
        if (d > -2) {
            c = kOutline;
            return 1.0;
        }
        const double bar = RoundedBoxDistance(x, y, barLeft, barTop, barRight, barBottom, 2.5);
        if (bar <= 0) {
            // The radius is half the bar's height, so both the track and the fill end in half
            // circles.
            c = RoundedBoxDistance(x, y, barLeft, barTop, filled, barBottom, 2.5) <= 0 ? kOutline : kTrack;
            return 1.0;
        }
        c = kWhite;
        // Slightly see-through: a black pixel beneath comes out as 240.
        return 0.94;
    });
}

void FrameOverlay::DrawPointer(platform::headless::Frame& frame, double x, double y, bool pressed)
{
    // The ring is painted first, so the arrow stays whole on top of it. It covers distances 13 to
    // 17 from the pointer, inside the box of 19.
    if (pressed) {
        constexpr double kRing = 15, kWidth = 4;
        Paint(frame, static_cast<int>(x - kRing - kWidth), static_cast<int>(y - kRing - kWidth),
              static_cast<int>(x + kRing + kWidth) + 1, static_cast<int>(y + kRing + kWidth) + 1,
              [&](double px, double py, Colour& c) {
                  c = kYellow;
                  return std::abs(std::hypot(px - x, py - y) - kRing) <= kWidth / 2 ? 0.9 : 0.0;
              });
    }
    // The box holds the arrow, 21.6 wide and 34.2 high, with room for its outline; a larger arrow
    // needs larger numbers here.
    Paint(frame, static_cast<int>(x) - 2, static_cast<int>(y) - 2, static_cast<int>(x) + 25, static_cast<int>(y) + 38,
          [&](double px, double py, Colour& c) {
              const double ax = px - x, ay = py - y;
              bool inside = false;
              double edge = 1e9;
              // j trails i and starts at the last corner, so the side that closes the outline is
              // included.
              for (std::size_t i = 0, j = kArrow.size() - 1; i < kArrow.size(); j = i++) {
                  const auto& a = kArrow[i];
                  const auto& b = kArrow[j];
                  // Counts the sides crossed going right from the point; an odd number means
                  // inside. Level sides fail the first test, so the division never meets a zero
                  // height. The point (3, 10) crosses only the slanting side, at x = 10.2, and is
                  // inside.
                  if ((a[1] > ay) != (b[1] > ay) && ax < (b[0] - a[0]) * (ay - a[1]) / (b[1] - a[1]) + a[0])
                      inside = !inside;
                  edge = std::min(edge, SegmentDistance(ax, ay, a[0], a[1], b[0], b[1]));
              }
              if (inside) {
                  // The dark rim takes 1.8 pixels inside the outline and 0.6 outside it, which
                  // keeps the white arrow visible on a white background.
                  c = edge < 1.8 ? kDarkBlue : kWhite;
                  return 1.0;
              }
              c = kDarkBlue;
              return edge < 0.6 ? 1.0 : 0.0;
          });
}
