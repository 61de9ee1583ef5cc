/*
 * Redraws the two pairs of lines as singing moves on. The shared frame check supplies the current
 * line, a jump wipes the area, and a due page rewrites all four slots. The sung overpaint and the
 * ball then run on every call that passes the check. They read the slot texts, positions and
 * widths kept in the monitor state by the last page draw, so the page step has to come first.
 */
#include "karaoke/modern.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/monitor_layout.h"
#include "song/song_model.h"

#include <exception>

namespace zv {

using platform::SurfaceRect;

namespace {

void Draw(App& app) {
    int32_t L = 0;
    if (!MonitorFrame(app, true, L)) return;
    MonitorState& m = app.kar.monitor;
    m.MonCurLine = L;

    // A jump (more than two lines on, or any step back) clears the whole area.
    if (L - m.ModernPrevLine > 2 || L < m.ModernPrevLine) ClearMonitorLyrics(app);
    m.ModernPrevLine = L;

    // The second modulo keeps the position in 0..3 for a negative line too: L = -1 gives mPos 3
    // and k -1, while L = 6 gives mPos 2 and k 1.
    const int32_t mPos = ((L % 4) + 4) % 4;
    const int32_t k = (L - mPos) / 4;
    const auto& rows = m.MonRowRect;
    const int slotY[4] = {rows[1].top - kModernPairOffset, rows[2].top - kModernPairOffset,
                          rows[3].top + kModernPairOffset, rows[4].top + kModernPairOffset};
    const bool upperCurrent = mPos < 2;

    if (MonitorPageDue(app, L)) {
        // The next page falls due at the next pair: L = 4 or 5 both give 6.
        m.ExtMonNextRedrawLine = (L / 2 + 1) * 2;
        int32_t lines[4];
        // Only the pair not being sung is erased, because only its lines change. At L = 6 the
        // slots hold 8, 9, 6, 7; at L = 8 they hold 8, 9, 10, 11.
        if (upperCurrent) {
            for (int i = 0; i < 4; ++i) lines[i] = 4 * k + i;
            EraseMonitorRect(app, SurfaceRect{rows[3].left, rows[3].top + kModernPairOffset, rows[3].right,
                                              rows[4].bottom + kModernPairOffset});
        } else {
            lines[0] = 4 * k + 4;
            lines[1] = 4 * k + 5;
            lines[2] = 4 * k + 2;
            lines[3] = 4 * k + 3;
            EraseMonitorRect(app, SurfaceRect{rows[1].left, rows[1].top - kModernPairOffset, rows[1].right,
                                              rows[2].bottom - kModernPairOffset});
        }
        for (int i = 0; i < 4; ++i) m.MonPageLines[static_cast<size_t>(i)] = MonitorLine(app, lines[i]);
        const platform::ColorRef next = LyricColor(app.core.opt.KarNextLineColor);
        for (int i = 0; i < 4; ++i) {
            const bool current = (i < 2) == upperCurrent;
            DrawMonitorLine(app, i, m.MonPageLines[static_cast<size_t>(i)], rows[static_cast<size_t>(i + 1)],
                            slotY[i], 1.0, next, current);
        }
    }

    // The sung part of the current pair, up to the current line.
    const auto& sung = app.song.lyric.KarSungText;
    // Sung text is indexed by position in the block of four, like the slots. At mPos 3 slots 2 and
    // 3 are painted, so the finished line of the pair stays sung.
    for (int i = upperCurrent ? 0 : 2; i <= mPos; ++i)
        OverpaintMonitorSlot(app, i, sung[static_cast<size_t>(i)], 1.0);

    const auto& pos = m.MonTextPos[static_cast<size_t>(mPos)];
    PlaceMonitorBall(app, pos.Left, pos.Top, app.core.opt.LyricDisplayStyle != 3);
}

}  // namespace

void DrawMonitorModern(App& app) {
    try {
        Draw(app);
    } catch (const std::exception& e) {
        app.core.debug.Add("DrawMonitorModern", e.what());
    } catch (...) {
        app.core.debug.Add("DrawMonitorModern", "unknown error");
    }
}

}  // namespace zv
