/*
 * Paints the current and the next lyric line on the main window's video strip and, while the
 * monitor is shown, on the monitor's. DrawLyricsOverVideo checks its gates, takes the line that
 * fits the kind of song, and has DrawStrip redraw the strips only when the line, the dirty latch
 * or a newly shown monitor calls for it. The x that DrawStrip returns is kept in OverVideoState,
 * and later calls paint the sung prefix from there. The height functions and the drawing share
 * OverVideoNextLineTop, so both place the next line at the same top.
 */
#include "karaoke/over_video.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/monitor_layout.h"
#include "karaoke/style1.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "platform/surface/font_guards.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

namespace zv {

using platform::ILyricSurface;

namespace over_video {
namespace {

int CodePointCount(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A line wider than the strip starts at its left edge, so the part sung
// first stays in view.
int StartX(int stripWidth, int textWidth) {
    // A strip of 800 and a text of 300 give 250; a strip of 400 and a text of 500 give -50, which
    // is raised to 0.
    return std::max(0, roundHalfEvenTo<int>(stripWidth / 2.0 - textWidth / 2.0));
}

// Current line on a strip at y 0 and the next line below it in a smaller
// size, centred and wrapped; returns the current line's x.
int DrawStrip(ILyricSurface& s, const platform::FontSpec& font, double nextPt, const std::string& line,
              const std::string& next, platform::ColorRef color) {
    // This font stays set on the surface after the return, and the sung overpaint of later calls
    // relies on it without setting it again. The cell height below is read before the smaller size
    // comes into force, because the next line has to clear the current line's font.
    s.SetFont(font);
    const int x = StartX(s.Width(), TextWidthPixels(s, line));
    s.DrawText(x, 0, line, color);
    const int top = OverVideoNextLineTop(s.CellHeight());
    const platform::FontSizeGuard smaller(s, nextPt);
    s.DrawTextRect({0, top, s.Width(), s.Height()}, next, platform::kTextCenter | platform::kTextWordBreak, color);
    return x;
}

}  // namespace
}  // namespace over_video

int OverVideoNextLineTop(int fontCellPx) { return std::max(74, fontCellPx); }

int VideoLyricStripHeight(int fontCellPx, int nextCellPx) {
    // Cells of 48 and 24 give 74 + 48 = 122; cells of 90 and 24 give 90 + 48 = 138. A negative
    // next cell counts as 0.
    return OverVideoNextLineTop(fontCellPx) + 2 * std::max(nextCellPx, 0);
}

int MainVideoLyricStripHeight(App& app) {
    const double pt = std::max(MainLyricSizePt(app), 36.0);
    ILyricSurface* s = app.kar.MainVideoLyricBox ? app.kar.MainVideoLyricBox : app.kar.MainSurface;
    if (!s) return VideoLyricStripHeight(platform::ClampedPixelSize(pt), platform::ClampedPixelSize(kOverVideoMainNextPt));
    // The guards change the surface for this measurement only. The first cell height has to be
    // read before the second guard shrinks the font.
    const platform::FontGuard font(*s, platform::WithPointSize(MainLyricFont(app), pt));
    const int cell = s->CellHeight();
    const platform::FontSizeGuard next(*s, kOverVideoMainNextPt);
    return VideoLyricStripHeight(cell, s->CellHeight());
}

int OverVideoMonitorNextPt(int monitorPt) {
    // A size of 30 gives 22.5 and so 22; sizes above 255 count as 255 and give 191.
    const int whole = std::clamp(monitorPt, 0, 255);
    return static_cast<int>(std::floor(whole * 0.75));
}

void DrawLyricsOverVideo(App& app) {
    MainLyricHost* host = LyricHost(app);
    if (!host) return;
    if (host->ImageLogoVisible() || app.seq.peers.CdgPresent || host->DjPanelVisible() ||
        !app.media.SongTextFile.empty())
        return;
    try {
        if (app.seq.TickLock.load()) return;
        LyricState& l = app.song.lyric;
        int32_t line = 0;
        if (app.media.SongKind == kKindMidi)
            line = l.KarCurLine;
        else if (app.media.SongKind == kKindAudio)
            line = l.SyncCurLine;
        else
            return;

        OverVideoState& ov = app.kar.overVideo;
        const Settings& o = app.core.opt;
        const bool monitorShown = app.kar.monitor.KarMonVisible;
        ILyricSurface* main = app.kar.MainVideoLyricBox;
        ILyricSurface* monitor = monitorShown ? app.kar.MonitorVideoLyricBox : nullptr;
        const std::string& text = KarLineAt(app, line);
        const platform::ColorRef unsung = LyricColor(o.KarTextColor[0]);

        const bool monitorNewlyShown = monitorShown && !ov.MonitorStripDrawn;
        if (l.RowDirtyLatchOverVideo || line >= ov.OverVideoNextRedrawLine || monitorNewlyShown) {
            EraseVideoLyricBox(app, monitorShown);
            l.RowDirtyLatchOverVideo = false;   // its own latch: row 0's flag stays for the styles
            // The sum is made in 64 bits and capped, so the largest line number does not overflow.
            ov.OverVideoNextRedrawLine =
                static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(line) + 1, std::numeric_limits<int32_t>::max()));
            ov.MonitorStripDrawn = monitorShown;
            const std::string& next = KarLineAt(app, static_cast<int64_t>(line) + 1);
            if (main) ov.OverVideoTextX = over_video::DrawStrip(*main, MainLyricFont(app), kOverVideoMainNextPt, text, next, unsung);
            if (monitor) {
                const int pt = app.kar.monitor.KarMonFontSize;
                ov.OverVideoMonitorTextX = over_video::DrawStrip(*monitor, MonitorBaseFont(app),
                                                                 OverVideoMonitorNextPt(pt), text, next, unsung);
            }
        }

        // The sung part: a prefix of the line as stored.
        const int rowCount = l.KarRowCount > 0 && l.KarRowCount <= kRowSlots ? l.KarRowCount : 4;
        const int row = ((line % rowCount) + rowCount) % rowCount;
        // Both counts include a leading "&", since the line is drawn as stored. The smaller one is
        // taken so that the sung part ends with the line.
        const int n = std::min(over_video::CodePointCount(l.KarSungText[row]), over_video::CodePointCount(text));
        const platform::ColorRef sung = LyricColor(o.KarSungColor[0]);
        if (main) main->DrawSung(0, ov.OverVideoTextX, 0, text, n, sung);
        if (monitor) monitor->DrawSung(0, ov.OverVideoMonitorTextX, 0, text, n, sung);

        MainChordBarStep(app);
    } catch (const std::exception& e) {
        app.core.debug.Add("DrawLyricsOverVideo", e.what());
    } catch (...) {
        app.core.debug.Add("DrawLyricsOverVideo", "unknown error");
    }
}

void RegisterOverVideoRenderer(App& app) { app.kar.renderers.overVideo = DrawLyricsOverVideo; }

}  // namespace zv
