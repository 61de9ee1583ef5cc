/*
 * Text helpers under the lyric renderers: stripping the colour-set marker, choosing and measuring
 * the font, outlining, formatting times and fitting rows that are too wide. The size in force in
 * the display state is the base of both the normal font and the fits. The fit arithmetic sits in
 * plain functions, and LyricFontFit applies their result to a surface in its constructor and takes
 * it off again in its destructor.
 */
#include "karaoke/lyric_text.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_display_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zv {

using platform::ColorRef;
using platform::FontSpec;
using platform::ILyricSurface;

std::string StripLineMarker(const std::string& line, uint8_t& voiceIndex) {
    if (!line.empty() && line[0] == '&') {
        voiceIndex = 1;
        return line.substr(1);
    }
    voiceIndex = 0;
    return line;
}

std::string StripLineMarker(LyricDisplayState& d, const std::string& line) {
    return StripLineMarker(line, d.KarVoiceIndex);
}

double MainLyricSizePt(const App& app) {
    const double inForce = app.kar.display.LyricFontPt;
    return inForce > 0 ? inForce : static_cast<double>(app.core.opt.FontSizeMain);
}

FontSpec MainLyricFont(const App& app) {
    const Settings& o = app.core.opt;
    FontSpec f;
    f.family = o.KarFontName;
    f.pointSize = MainLyricSizePt(app);
    // At 4/3 pixel per point a tiny size can round to no pixels: 0.3 pt gives 0.4, which rounds to
    // 0, so a height of 1 px is forced.
    if (std::lround(f.pointSize * 4.0 / 3.0) < 1) f.pixelSize = 1;
    f.bold = o.Mbld;
    f.italic = o.Mitlc;
    f.underline = o.MainFontUnderline;
    f.strikeout = o.MainFontStrikethru;
    return f;
}

double AverageCharWidth(const ILyricSurface& s) {
    return s.TextAdvance(kAverageWidthSample) / 53.0;
}

int TextWidthPixels(const ILyricSurface& s, const std::string& text) {
    if (text.empty()) return 0;
    return s.TextAdvance(text);
}

void DrawOutlinedText(ILyricSurface& s, const std::string& text, double x, double y, ColorRef color) {
    constexpr double d = 2;   // both lyric windows measure in pixels
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            s.DrawText(roundHalfEvenTo<int>(x + i * d), roundHalfEvenTo<int>(y + j * d), text, color);
}

void EraseLyricRow(ILyricSurface& s, const platform::SurfaceRect& r) { s.Erase(r); }

namespace {

// A field with at least `digits` digits after its sign.
std::string Padded(int64_t v, size_t digits) {
    std::string body = std::to_string(v < 0 ? -v : v);
    if (body.size() < digits) body.insert(0, digits - body.size(), '0');
    return v < 0 ? "-" + body : body;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // C++ division truncates toward zero, so an inexact quotient of mixed signs is lowered by one:
    // -61 / 60 gives -1 and becomes -2.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::string FormatTime(int32_t value, bool isMs, bool withHours) {
    int64_t v = value;
    int64_t ms = 0;
    if (isMs) {
        ms = v % 1000;
        v = FloorDiv(v, 1000);
    }
    const int64_t s = v % 60;
    // Minutes wrap at 60 whether or not hours are shown: 3725 seconds give "2:05" without hours
    // and "01h2:05" with them.
    const int64_t m = ((v - s) / 60) % 60;
    std::string out = std::to_string(m) + ":" + Padded(s, 2);
    if (isMs) out += ":" + Padded(ms, 3);
    if (withHours) out = Padded(FloorDiv(v, 3600), 2) + "h" + out;
    return out;
}

int ShrunkLyricPt(double basePt, double factor, int textWidth, int avail) {
    if (factor == 0) factor = 1;
    if (textWidth <= 0) return static_cast<int>(std::floor(basePt * factor));
    // A 900 px text in 600 px has ratio 1.5, so 36 pt becomes 24. With no space the ratio is
    // infinite and the size 0. A text narrower than the space gives a ratio below 1 and so a
    // larger size.
    const double ratio = static_cast<double>(textWidth) / std::max(avail, 0);
    const double pt = std::floor(basePt * factor / ratio);
    return std::isfinite(pt) ? static_cast<int>(std::max(pt, 0.0)) : 0;
}

CondensedFit CondensedLyricFit(double basePt, double factor, int textWidth, int avail,
                               double averageWidth) {
    if (factor == 0) factor = 1;
    CondensedFit f;
    f.cellHeight = std::max(1, roundHalfEvenTo<int>(basePt * factor * 1.5));
    // For 600 px of space, a 900 px text and an average width of 15, c is 10 and the target 10 /
    // 1.25 = 8. The floor of 8 on c keeps the target at 6 or more.
    double c = textWidth > 0 ? static_cast<double>(std::max(avail, 0)) / textWidth * averageWidth : 8;
    c = std::max(c, 8.0);
    f.averageWidth = std::max(6, roundHalfEvenTo<int>(c / 1.25));
    return f;
}

LyricFontFit::LyricFontFit(App& app, ILyricSurface& s, int textWidth, int avail, int slot,
                           double factor)
    : app_(app), s_(s) {
    LyricDisplayState& d = app.kar.display;
    if (factor == 0) factor = 1;
    // The move comes before the check for a live fit, so a nested guard still shifts its slot.
    if (slot >= 0 && slot <= 4)
        d.LyricTextPos[slot].Left = d.LyricRowRect[slot + 1].left;
    else if (slot == 5)
        d.LyricTextPos[5].Left = d.LyricLeftMargin;
    // pushed_ stays false here, so this guard's destructor leaves the outer fit in place.
    if (s.FitLive()) return;

    const double basePt = MainLyricSizePt(app);
    const int mode = app.core.opt.KarFitMode;
    if (mode == 1) {
        FontSpec f = s.Font();
        // The shrink starts from the size in force, not from the surface's present font, so a line
        // drawn smaller must hand its reduction in as factor.
        f.pointSize = ShrunkLyricPt(basePt, factor, textWidth, avail);
        f.pixelSize = std::lround(f.pointSize * 4.0 / 3.0) < 1 ? 1 : 0;
        f.cellHeight = 0;
        s.PushFit(f);
        pushed_ = true;
    } else if (mode == 2) {
        const CondensedFit c = CondensedLyricFit(basePt, factor, textWidth, avail, AverageCharWidth(s));
        const FontSpec& current = s.Font();
        FontSpec f;
        f.family = current.family;
        f.pointSize = basePt * factor;
        f.cellHeight = c.cellHeight;
        f.bold = app.core.opt.Mbld;
        f.italic = current.italic;   // an italic preview stays italic when condensed
        f.scaleX = 1;
        // The font goes on unscaled first because its own average width can be measured only while
        // it is in use. A target of 8 against an own width of 10 then gives a scale of 0.8.
        s.PushFit(f);
        pushed_ = true;
        // The scale that brings this font's own average width to the target.
        const double own = AverageCharWidth(s);
        f.scaleX = own > 0 ? c.averageWidth / own : 1;
        s.PushFit(f);
    }
    d.LyricFitLive = pushed_;
}

LyricFontFit::~LyricFontFit() {
    if (!pushed_) return;
    s_.PopFit();
    app_.kar.display.LyricFitLive = false;
}

}  // namespace zv
