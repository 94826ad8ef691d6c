#pragma once

#include <algorithm>

namespace pellorin::scaling {

// The layout is drawn at 96 pixels per inch for a 12-pixel text height.
constexpr int kLayoutPpi = 96;
constexpr int kLayoutTextHeight = 12;

struct Rect {
    int left;
    int top;
    int width;
    int height;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Nearest whole number of a / b (b > 0), halves away from zero.
constexpr long roundDiv(long a, long b)
{
    return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
}

// The window font's pixel height on a screen of `ppi`.
constexpr int windowFontPixels(int layoutPixels, int ppi)
{
    return static_cast<int>(roundDiv(static_cast<long>(layoutPixels) * ppi, kLayoutPpi));
}

// A length of the layout for measured text height `n`.
constexpr int scaleLength(int v, int n)
{
    return static_cast<int>(roundDiv(static_cast<long>(v) * n, kLayoutTextHeight));
}

// Right and bottom edges scale as edges, so neighbours stay edge to edge.
constexpr Rect scaleRect(Rect r, int n)
{
    const int left = scaleLength(r.left, n);
    const int top = scaleLength(r.top, n);
    return {left, top, scaleLength(r.left + r.width, n) - left, scaleLength(r.top + r.height, n) - top};
}

// A control's own font: its pixel height as whole points on this screen,
// scaled in whole points, back to whole pixels.
constexpr int ownFontPixels(int layoutPixels, int ppi, int n)
{
    const long points = roundDiv(static_cast<long>(layoutPixels) * 72, ppi);
    const long scaledPoints = roundDiv(points * n, kLayoutTextHeight);
    return static_cast<int>(roundDiv(scaledPoints * ppi, 72));
}

// A label's own font: as any control's, but never past the layout's own
// proportion. Beyond it (27 px for 12 at 192 dpi, whole points rounding
// 4.5 pt up) the captions grow faster than the room the scaled layout
// gives them, and run under the editor beside them.
constexpr int labelFontPixels(int layoutPixels, int ppi, int n)
{
    return std::min(ownFontPixels(layoutPixels, ppi, n), scaleLength(layoutPixels, n));
}

} // namespace pellorin::scaling
