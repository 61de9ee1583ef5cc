#pragma once
// Readability of text in a window grab: the contrast ratio of two colours
// (WCAG 2 relative luminance) and of a line of text against its face.

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace zv::test {

inline double Luminance(QColor c) {
    auto lin = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

inline double Contrast(QColor a, QColor b) {
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// The text's contrast inside `line` of a grab: the line's most common colour
// is its face; the colour (of at least four pixels) farthest from it in
// luminance is the text.
// The colours inside `line` (its two-pixel border left out) with their pixel
// counts, and the most common of them, the line's face.
struct LineColours {
    std::map<QRgb, int> count;
    QRgb face = 0;
};

inline LineColours ColoursOfLine(const QImage& grab, const QRect& line) {
    LineColours c;
    for (int y = line.top() + 2; y < line.bottom() - 1; ++y)
        for (int x = line.left() + 2; x < line.right() - 1; ++x) ++c.count[grab.pixel(x, y) & 0xffffff];
    int best = -1;
    for (const auto& [rgb, n] : c.count)
        if (n > best) best = n, c.face = rgb;
    return c;
}

inline double TextContrast(const QImage& grab, const QRect& line) {
    const auto [count, face] = ColoursOfLine(grab, line);
    double most = 1.0;
    for (const auto& [rgb, n] : count)
        if (n >= 4) most = std::max(most, Contrast(QColor(face), QColor(rgb)));
    return most;
}

// The same where the face is not flat (a gradient button, a picture behind
// the text): the face is the most common colour; the text's contrast is what
// its `minPixels` pixels farthest from the face reach at least, whatever
// their exact colours (antialiased text over a gradient has few pixels of any
// one colour).
inline double TextContrastOnAnyFace(const QImage& grab, const QRect& line, int minPixels = 4) {
    const auto [count, face] = ColoursOfLine(grab, line);
    std::map<double, int, std::greater<double>> byContrast;
    for (const auto& [rgb, n] : count) byContrast[Contrast(QColor(face), QColor(rgb))] += n;
    int seen = 0;
    for (const auto& [ratio, n] : byContrast) {
        seen += n;
        if (seen >= minPixels) return ratio;
    }
    return 1.0;
}

}  // namespace zv::test
