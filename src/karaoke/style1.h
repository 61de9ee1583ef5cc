#pragma once
// The default main-window lyric style: pages of four lines in the four middle
// rows, the sung part overpainted on every tick, the next page's first two
// lines drawn ahead while the last line is sung, the ball and the chord bar.
// Its gatekeeping, sheet mode, line drawing, overpaint, ball and chord steps
// are separate functions, shared with the other main-window styles.

#include "platform/surface/lyric_surface.h"

#include <cstdint>
#include <string>

namespace zv {

struct App;

// Line i of the song, "" outside the stored lines.
const std::string& KarLineAt(const App& app, int64_t index);

// Gatekeeping: false when the renderer must not draw (the big logo shows,
// CD+G shows (the chord grid is refreshed then), the DJ deck view shows, or
// the playback position is being rewritten).
// djPanelGates false leaves the DJ deck view out (the two-line style that
// stands above the side panels goes on drawing under it).
bool MainLyricGate(App& app, bool djPanelGates = true);

// Sheet mode (a text file stands for the lyrics): erases the area when the
// line changes and runs the chord step. Returns true when it handled the tick.
bool MainLyricSheetMode(App& app);

// Draws one line into a slot at its stored origin: marker stripped, fitted
// when wider than avail, shadow (dy below the text) or outline first, then the
// text in its colour set. Records the shown text for the overpaint.
void DrawMainLyricLine(App& app, platform::ILyricSurface& s, int slot, const std::string& line,
                       int width, int dy);
// The same with the unsung colour taken from colour set unsungSet (0 or 1)
// whatever the line's marker says; -1 uses the line's own set.
void DrawMainLyricLine(App& app, platform::ILyricSurface& s, int slot, const std::string& line,
                       int width, int dy, int unsungSet);

// Overpaints the sung part of a slot in the sung colour of its colour set;
// returns the sung boundary width b (0 for a slot out of range).
int OverpaintMainSung(App& app, platform::ILyricSurface& s, int slot, const std::string& sungText);

// The sung boundary width of a slot for a sung text, in the slot's font as
// drawn (fitted when the slot's text is wider than avail).
int MainSungBoundary(App& app, platform::ILyricSurface& s, int slot, const std::string& sungText);

// Moves the ball to the end of the sung part of a slot, 20 px above its text
// line, white-on-beat (the to-sing colour) else the sung colour.
void PlaceMainBall(App& app, int slot, int sungWidth);

// The chord bar step: changed cells only, and the cursor's column of a fixed bar.
void MainChordBarStep(App& app);

// Style 1's renderer.
void DrawLyricsMode1(App& app);

// Registers the main-window renderers built so far (style 1).
void RegisterMainLyricRenderers(App& app);

}  // namespace zv
