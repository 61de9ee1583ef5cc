/*
 * Builds the fonts that scoped changes put on a surface and puts the earlier font back. The base
 * constructor saves BaseFont(), or a font the caller names, before SetFont runs, and the
 * destructor sets the saved one; the size and italic guards only compute the font they pass up.
 */
#include "platform/surface/font_guards.h"

#include <algorithm>
#include <cmath>

namespace zv::platform {

int ClampedPixelSize(double points) {
    if (!std::isfinite(points)) return kMinFontPixels;
    const double px = std::round(points * 4.0 / 3.0);
    return static_cast<int>(std::clamp(px, static_cast<double>(kMinFontPixels), static_cast<double>(kMaxFontPixels)));
}

FontSpec WithPointSize(FontSpec f, double points) {
    // Three quarters turns pixels into points, so 1 to 2048 pixels become 0.75 to 1536 points.
    const double maxPt = kMaxFontPixels * 0.75;
    const double minPt = kMinFontPixels * 0.75;
    f.pointSize = std::isfinite(points) ? std::clamp(points, minPt, maxPt) : minPt;
    f.pixelSize = 0;
    f.cellHeight = 0;
    return f;
}

FontGuard::FontGuard(ILyricSurface& s, const FontSpec& font) : s_(s), saved_(s.BaseFont()) { s_.SetFont(font); }

FontGuard::FontGuard(ILyricSurface& s, const FontSpec& font, const FontSpec& restore) : s_(s), saved_(restore) {
    s_.SetFont(font);
}

FontGuard::~FontGuard() { s_.SetFont(saved_); }

FontSizeGuard::FontSizeGuard(ILyricSurface& s, double points) : FontGuard(s, WithPointSize(s.BaseFont(), points)) {}

namespace {
FontSpec ItalicOf(FontSpec f, bool italic) {
    f.italic = italic;
    return f;
}
}  // namespace

FontItalicGuard::FontItalicGuard(ILyricSurface& s, bool italic) : FontGuard(s, ItalicOf(s.BaseFont(), italic)) {}

}  // namespace zv::platform
