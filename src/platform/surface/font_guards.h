#pragma once
// Scoped font changes on a lyric surface. Every temporary size or italic
// change a renderer makes (a smaller next line, half-size chords, an italic
// preview) is one of these, so the surface gets its earlier font back when
// the scope ends, also when the code in between throws.
//
// A guard saves and restores the surface's base font (the one SetFont set);
// a fit made inside the guard's scope must end inside it too.

#include "platform/surface/lyric_surface.h"

namespace zv::platform {

// A font's pixel size as the surface would realise it, kept inside
// [kMinFontPixels, kMaxFontPixels].
int ClampedPixelSize(double points);

class FontGuard {
public:
    // Sets `font` until the guard ends.
    FontGuard(ILyricSurface& s, const FontSpec& font);
    // Sets `font` and, when the guard ends, `restore` instead of the font
    // found (a caller that hands back a rounded size).
    FontGuard(ILyricSurface& s, const FontSpec& font, const FontSpec& restore);
    ~FontGuard();
    FontGuard(const FontGuard&) = delete;
    FontGuard& operator=(const FontGuard&) = delete;

    // The font the surface had before the guard.
    const FontSpec& Saved() const { return saved_; }

protected:
    ILyricSurface& s_;
    FontSpec saved_;
};

// The current font at another size in points (its pixel size clamped).
class FontSizeGuard : public FontGuard {
public:
    FontSizeGuard(ILyricSurface& s, double points);
};

// The current font with italic set or cleared.
class FontItalicGuard : public FontGuard {
public:
    FontItalicGuard(ILyricSurface& s, bool italic);
};

// The font at a size in points: pixel size and cell height are dropped so the
// point size rules, and the size is clamped to what a surface can realise.
FontSpec WithPointSize(FontSpec f, double points);

}  // namespace zv::platform
