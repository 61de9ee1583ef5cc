#pragma once
// Lyrics over a background video: the current line at the top of the lyric
// strip (PictureLogVid) of the main window and, while the karaoke monitor is
// shown, of the monitor; the next line smaller below it; the sung part
// overpainted on every tick. Lines show as stored (a leading "&" included),
// in the first colour set, with no effect, fit or ball.

namespace zv {

struct App;

// The top of the next line on a strip: 74 px, or the cell height of the
// strip's font when that is taller (a big monitor font would overlap).
int OverVideoNextLineTop(int fontCellPx);
// The height a strip needs: the next line's top and two rows of it.
int VideoLyricStripHeight(int fontCellPx, int nextCellPx);

// The main window's strip height: its font at the size in force (36 pt at
// least) over two rows of the 18-pt next line, measured on the main strip
// (or the lyric stage while no strip exists; pixel sizes without either).
int MainVideoLyricStripHeight(App& app);

// The main strip's next line is always 18 pt; the monitor's is three
// quarters of its font size in whole points.
inline constexpr double kOverVideoMainNextPt = 18;
int OverVideoMonitorNextPt(int monitorPt);

void DrawLyricsOverVideo(App& app);

// Registers DrawLyricsOverVideo in app.kar.renderers.overVideo.
void RegisterOverVideoRenderer(App& app);

}  // namespace zv
