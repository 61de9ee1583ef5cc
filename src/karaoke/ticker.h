#pragma once
// The subtitle ticker's engine: the arithmetic of its scroll, the strip's
// set-up and one tick's drawing, and the text transforms of the panel. The
// strip is a lyric surface like the lyric areas; the monitor window shows it.

#include "platform/surface/lyric_surface.h"

#include <string>

namespace zv {

struct App;
struct Settings;
struct SubtitleState;

inline constexpr int kSubtitleMaxChars = 500;
inline constexpr int kSubtitleMinFontPt = 4;
inline constexpr int kSubtitleMaxFontPt = 72;
inline constexpr int kTickerIntervalMs = 10;

// Speed kept to 1..100: 0 would freeze the ticker and a negative speed run it
// away to the right.
int ClampSubtitleSpeed(int speed);
int ClampSubtitleFontPt(int points);
// The first 500 characters (code points) of a text.
std::string CutSubtitleText(const std::string& utf8);
// The text box's text as the ticker gets it: every CR and every LF becomes
// two spaces, so a CR LF pair becomes four.
std::string SubtitleTextFromBox(const std::string& boxText);

// The ticker font from the six font settings (size kept to 4..72 pt).
platform::FontSpec SubtitleFontFromOptions(const Settings& o);
// The six font settings from a font (the size as a whole number of points).
void StoreSubtitleFont(Settings& o, const platform::FontSpec& font);

// What SET_SCROLLING_BAR passes: the text, on or off, the font, the colours
// and the speed.
struct ScrollingBar {
    std::string text;
    bool show = false;
    platform::FontSpec font;
    int backColor = 0;
    int foreColor = 0xFFFFFF;
    int speed = 20;
};

// The engine's part of SET_SCROLLING_BAR on the strip's surface: the font,
// SubtitleShown, the step, SubtitleBarHeight (the font's cell height while
// on, else 0), SubtitleText and its width, and the strip's colours. The
// window then shows, sizes and lays out.
void ApplyScrollingBar(App& app, platform::ILyricSurface& strip, const ScrollingBar& bar);
// SET_SPEED: only the step changes.
void SetTickerSpeed(App& app, int speed);

// One step of the position: left by the step while the text is still partly
// on screen, else back to the frame width (the re-entry from the right).
float NextTickerPos(float pos, float step, int textWidth, int frameWidth);

// One BLITTIMER tick on a shown strip: the step, the strip cleared, and the
// text drawn from floor(TickerPos) with "&" as a mnemonic marker.
void TickerTick(App& app, platform::ILyricSurface& strip, int frameWidth);

}  // namespace zv
