#pragma once
// What every karaoke monitor renderer shares: the row geometry, erasing,
// measuring, fitting a too-wide line, the word wrap, the background picture,
// and the renderer frame (the checks made first, drawing one line of a page,
// the sung overpaint and the ball marker). Drawing goes to the monitor's
// lyric surface (app.kar.MonitorSurface); with no surface nothing is drawn.

#include "platform/surface/lyric_surface.h"

#include <cstdint>
#include <string>

namespace zv {

struct App;

// Row rectangles MonRowRect0..5 for 5, 7, 9 or 11 rows from the monitor's size.
void LayoutMonitorLines(App& app, int rows);

// Erases the lyric area (below the banner strip); nothing for a text, picture
// or YouTube item, nor while CD+G graphics are present.
void ClearMonitorLyrics(App& app);
void EraseMonitorRect(App& app, const platform::SurfaceRect& r);

// Width of a text in the monitor's font in use (texts of any length); 0 on
// any error or without a surface.
int MonitorTextWidth(App& app, const std::string& text);
double AverageMonitorCharWidth(App& app);

// The monitor's lyric font: KarFontName at KarMonFontSize with Mbld and Mitlc.
platform::FontSpec MonitorBaseFont(const App& app);

// Fits one too-wide text for as long as the guard lives (FitMonitorFont /
// RestoreMonitorFont as one scope): the slot's x moves to 0 and, by
// KarFitMode, the font shrinks (1) or is condensed (2). The base font comes
// back when the guard ends, on an exception too. A guard made while another
// fit is live only moves the slot.
class MonitorFontFit {
public:
    MonitorFontFit(App& app, int width, int maxWidth, int slot, double scale);
    ~MonitorFontFit();
    MonitorFontFit(const MonitorFontFit&) = delete;
    MonitorFontFit& operator=(const MonitorFontFit&) = delete;

private:
    platform::ILyricSurface* s_ = nullptr;
    bool pushed_ = false;
};

// Breaks a text at most once, at the space before the first word that would
// make it wider than maxWidth; the break replaces the space with "\r" and the
// broken text ends with a space.
std::string WrapMonitorLine(App& app, const std::string& text, int maxWidth);

// A song picture the monitor shows as its background: a GIF, BMP or JPG file
// by its last three characters, in any case.
bool IsSongPicturePath(const std::string& path);

// Sets the monitor's background for the current song (the default picture
// ImageKar, or the song's own picture) and marks every lyric row for redraw.
void LoadMonitorBackground(App& app);

// --- the renderer frame ---------------------------------------------------

// Frame steps 1-7: logos, CD+G, the lock, the current line. Returns false
// when the renderer must stop; otherwise line holds the current line. With
// needSync, an audio song without synchronised syllables stops too.
bool MonitorFrame(App& app, bool needSync, int32_t& line);

// Whether the page must be redrawn (the monitor's row-0 latch, or the line at
// the threshold); consumes the latch, and in the chord-only main style also
// clears the shared row-0 flag.
bool MonitorPageDue(App& app, int32_t line);

// A monitor line's text by index; "" past the last slot.
const std::string& MonitorLine(const App& app, int32_t index);

// Draws one line of a page in slot s (0..4) at row rectangle `row`'s centre
// and the given y, in `color` (the to-sing colour of its set when
// useVoiceColor), measuring and fitting it; the slot's x, y and width are
// stored. A text that was already stripped (a preview) passes
// stripMarker = false, so a leading "&" it shows stays.
void DrawMonitorLine(App& app, int slot, const std::string& text, const platform::SurfaceRect& row,
                     int y, double scale, platform::ColorRef color, bool useVoiceColor,
                     bool stripMarker = true);

// Overpaints slot s's sung part: sungText (marker dropped) over the slot's
// line MonPageLines(s), in the sung colour of its set. Returns the sung
// boundary width as drawn (0 without a surface or for a bad slot).
int OverpaintMonitorSlot(App& app, int slot, const std::string& sungText, double scale);

// The ball marker at (x, y - 20) when BallBnc is on, the ball is not parked,
// no CD+G is present and the style allows it.
void PlaceMonitorBall(App& app, int x, int y, bool styleAllows);

// The monitor's ball hidden and parked off screen at (-40, -40).
void HideMonitorBall(App& app);

}  // namespace zv
