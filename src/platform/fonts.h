#pragma once
// The Windows font families that layouts and stored options name, mapped to
// the metric-compatible fonts this system ships (fonts-dejavu,
// fonts-liberation2, fonts-crosextra-carlito), so text keeps its width and
// the documented layouts still fit.

#include <span>
#include <string_view>

namespace zv::platform {

struct FontSubstitution {
    std::string_view family;      // as a layout or an option names it
    std::string_view replacement; // the installed family that stands in
};

// The one table. A family in it is looked up without regard to case.
std::span<const FontSubstitution> FontSubstitutions();

// Registers the table with Qt's font substitution (QFont::insertSubstitution);
// called once at start-up, before any window is made. Calling it again does
// no harm.
void ApplyFontSubstitutions();

}  // namespace zv::platform
