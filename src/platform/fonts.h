#pragma once
// The Windows font families that layouts and stored options name, mapped to
// the metric-compatible fonts this system ships (fonts-dejavu,
// fonts-liberation2, fonts-crosextra-carlito), so text keeps its width and
// the documented layouts still fit.

#include <span>
#include <string>
#include <string_view>

namespace zv::platform {

struct FontSubstitution {
    std::string_view family;      // as a layout or an option names it
    std::string_view replacement; // the installed family that stands in
};

// The one table. A family in it is looked up without regard to case.
std::span<const FontSubstitution> FontSubstitutions();

// The stand-in for a family that is neither in the table nor installed (or is
// empty): the substitution the table falls back on.
const FontSubstitution& FontFallback();

// The installed family that draws a requested one: the table's replacement,
// else the family itself when it is installed, else the fallback. Without a
// running GUI application nothing can be asked of the font database, and a
// family outside the table is returned as it is.
std::string ResolveFontFamily(std::string_view family);

// Sizes are set in pixels at 96 dpi, so a layout never depends on the
// screen: px = round(pt * 4 / 3) (halves to even), at least 1; the size
// reported back is px * 0.75 points.
int PointsToPixels(double points);
double PixelsToPoints(int pixels);

// Registers the table with Qt's font substitution (QFont::insertSubstitution);
// called once at start-up, before any window is made. Calling it again does
// no harm.
void ApplyFontSubstitutions();

}  // namespace zv::platform
