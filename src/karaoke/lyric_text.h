#pragma once
// Text primitives shared by every lyric renderer: the line marker of the
// second colour set, the main lyric font and its fitting guard, measuring,
// outlined text, erasing a row and time formatting.

#include "platform/surface/lyric_surface.h"

#include <cstdint>
#include <string>

namespace zv {

struct App;
struct LyricDisplayState;

// The 53-character sample whose width / 53 is a font's average character width.
inline constexpr const char* kAverageWidthSample =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ";

// A line that starts with "&" belongs to the second colour set: returns it
// without that first "&" and sets voiceIndex to 1; otherwise returns it
// unchanged and sets voiceIndex to 0.
std::string StripLineMarker(const std::string& line, uint8_t& voiceIndex);
// The same, keeping the colour set in KarVoiceIndex.
std::string StripLineMarker(LyricDisplayState& d, const std::string& line);

// A stored colour option as a surface colour (its low 24 bits).
inline platform::ColorRef LyricColor(int option) {
    return static_cast<platform::ColorRef>(option) & 0xFFFFFFu;
}

// The main window's lyric font size in force (points): the preset or custom
// size the layout chose, else FontSizeMain.
double MainLyricSizePt(const App& app);
// The main window's lyric font: KarFontName with Mbld, Mitlc and the main
// font's underline and strikethrough, at the size in force, never below 1 px.
platform::FontSpec MainLyricFont(const App& app);

// Average character width of the surface's font in use: the sample's width / 53.
double AverageCharWidth(const platform::ILyricSurface& s);
// Width in pixels of a text in the surface's font in use; 0 for "".
int TextWidthPixels(const platform::ILyricSurface& s, const std::string& text);

// Nine copies of the text in the outline colour around (x, y), 2 px apart,
// the centre one included; the caller draws the text itself on top.
void DrawOutlinedText(platform::ILyricSurface& s, const std::string& text, double x, double y,
                      platform::ColorRef color);

// Erases a rectangle of the lyric area so the background shows again.
void EraseLyricRow(platform::ILyricSurface& s, const platform::SurfaceRect& r);

// "m:ss", with ":mmm" when value is in milliseconds and "hh" "h" in front when
// asked. Negative values give negative fields, each keeping its digits after
// the sign ("-2:-05").
std::string FormatTime(int32_t value, bool isMs, bool withHours);

// The arithmetic of the two fits, for a base size in points and a size factor
// (0 counts as 1).
// Fit mode 1: the base shrunk by the overflow ratio, in whole points.
int ShrunkLyricPt(double basePt, double factor, int textWidth, int avail);
// Fit mode 2: the condensed font's cell height and target average width.
struct CondensedFit {
    int cellHeight = 0;
    int averageWidth = 0;
};
CondensedFit CondensedLyricFit(double basePt, double factor, int textWidth, int avail,
                               double averageWidth);

// Fits a row that is too wide for its space, for as long as the guard lives:
// the slot's text moves to its row's Left edge and, by KarFitMode, the font
// shrinks (1) or is condensed with a horizontal scale (2). The previous font
// comes back when the guard ends, also on an exception. One fit at a time: a
// guard made while another fit is live only moves the slot.
class LyricFontFit {
public:
    // slot 0..5 (others move nothing); factor 0 stands for 1.
    LyricFontFit(App& app, platform::ILyricSurface& s, int textWidth, int avail, int slot,
                 double factor = 0);
    ~LyricFontFit();
    LyricFontFit(const LyricFontFit&) = delete;
    LyricFontFit& operator=(const LyricFontFit&) = delete;

    bool Pushed() const { return pushed_; }

private:
    App& app_;
    platform::ILyricSurface& s_;
    bool pushed_ = false;
};

}  // namespace zv
