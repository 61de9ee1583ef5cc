/*
 * Draws three styles of the monitor's lyrics, one call at a time. Each style asks MonitorFrame for
 * the current line and stops if that returns false. It lays out text only when MonitorPageDue says
 * so, works from the texts and positions in the shared MonitorState, and notes in
 * ExtMonNextRedrawLine where the next page begins. The sung part is then painted over that layout,
 * on calls without a new layout too, so a page has to be laid out before it can be painted. The
 * entry points wrap each style so that an exception ends in the debug log.
 */
#include "karaoke/monitor_styles.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/monitor_layout.h"
#include "platform/surface/font_guards.h"
#include "song/song_model.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace zv {

using platform::ColorRef;
using platform::FontSpec;
using platform::ILyricSurface;

namespace {

// The next-line factor; zero or below counts as 1.
double MonitorNextScale(const App& app) {
    const double s = app.core.opt.KarNextLineScale;
    return s > 0 ? s : 1.0;
}

// Code points of a UTF-8 text and a cut after the first n of them.
std::string FirstCodePoints(const std::string& utf8, size_t n) {
    // Bytes of the form 10xxxxxx continue a character, so only the other bytes are counted and the
    // cut lands in front of a character, never inside one. With n = 2, characters of 1, 2 and 1
    // bytes are cut at byte 3. A text of n characters or fewer comes back whole.
    size_t seen = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (seen == n) return utf8.substr(0, i);
            ++seen;
        }
    }
    return utf8;
}

// Turns whatever f throws into a debug entry under the name in where, so a failed draw does not
// unwind into the caller. Font guards inside f are destroyed on the way out.
template <typename F>
void Guarded(App& app, const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        app.core.debug.Add(where, e.what());
    } catch (...) {
        app.core.debug.Add(where, "unknown error");
    }
}

const std::string& SungRow(const App& app, int32_t line) {
    const LyricState& l = app.song.lyric;
    const int32_t rows = l.KarRowCount > 0 ? std::min<int32_t>(l.KarRowCount, kRowSlots) : 4;
    return l.KarSungText[static_cast<size_t>(((line % rows) + rows) % rows)];
}

void Classic(App& app) {
    int32_t L = 0;
    if (!MonitorFrame(app, false, L)) return;
    MonitorState& m = app.kar.monitor;
    const auto& rows = m.MonRowRect;
    if (MonitorPageDue(app, L)) {
        ClearMonitorLyrics(app);
        m.ExtMonNextRedrawLine = L + 1;
        m.MonPageLines[0] = MonitorLine(app, L);
        m.MonPageLines[1] = MonitorLine(app, L + 1);
        DrawMonitorLine(app, 0, m.MonPageLines[0], rows[2], rows[2].top, 1.0, 0, true);
        const double scale = MonitorNextScale(app);
        ILyricSurface& s = *app.kar.MonitorSurface;
        platform::FontSizeGuard next(s, s.BaseFont().pointSize * scale);
        DrawMonitorLine(app, 1, m.MonPageLines[1], rows[3], rows[3].top, scale,
                        LyricColor(app.core.opt.KarNextLineColor), false);
    }
    // Runs on calls without a new layout too. The returned width b, added to the slot's left edge,
    // is where the ball goes.
    const int b = OverpaintMonitorSlot(app, 0, SungRow(app, L), 1.0);
    const auto& pos = m.MonTextPos[0];
    PlaceMonitorBall(app, pos.Left + b, pos.Top, app.core.opt.KarFitMode == 0);
}

void Reading(App& app) {
    int32_t L = 0;
    if (!MonitorFrame(app, true, L)) return;
    MonitorState& m = app.kar.monitor;
    m.MonCurLine = L;
    const int32_t mPos = ((L % 4) + 4) % 4;
    const int32_t k = (L - mPos) / 4;
    const auto& rows = m.MonRowRect;
    if (MonitorPageDue(app, L)) {
        m.ExtMonNextRedrawLine = (k + 1) * 4;
        ClearMonitorLyrics(app);
        for (int i = 0; i < 4; ++i) m.MonPageLines[static_cast<size_t>(i)] = MonitorLine(app, 4 * k + i);
        m.MonPageLines[4] = ReadingPreview(app, 4 * k + 4);
        for (int i = 0; i < 4; ++i)
            DrawMonitorLine(app, i, m.MonPageLines[static_cast<size_t>(i)], rows[static_cast<size_t>(i + 1)],
                            rows[static_cast<size_t>(i + 1)].top, 1.0, 0, true);
        ILyricSurface& s = *app.kar.MonitorSurface;
        const double scale = MonitorNextScale(app);
        // The size saved in whole points, the preview at that size times the
        // factor, italic; the earlier font comes back after it.
        platform::FontSizeGuard size(s, std::nearbyint(s.BaseFont().pointSize) * scale);
        platform::FontItalicGuard italic(s, true);
        DrawMonitorLine(app, 4, m.MonPageLines[4], rows[5], rows[5].top, scale,
                        LyricColor(app.core.opt.KarNextLineColor), false, false);
    }
    const LyricState& l = app.song.lyric;
    int b = 0;
    // Rows above the current one are painted again as well, but b keeps only the current row's
    // width, since the ball stands there.
    for (int i = 0; i <= mPos; ++i) {
        const int w = OverpaintMonitorSlot(app, i, l.KarSungText[static_cast<size_t>(i)], 1.0);
        if (i == mPos) b = w;
    }
    const auto& pos = m.MonTextPos[static_cast<size_t>(mPos)];
    PlaceMonitorBall(app, pos.Left + b, pos.Top,
                     app.core.opt.LyricDisplayStyle != 3 && app.core.opt.KarFitMode == 0);
}

// Zoom's preview: lines L+1..L+3 without their markers (the colour set is
// left alone), joined, cut after 40 characters, between a space and "...".
std::string ZoomPreview(const App& app, int32_t line) {
    std::string joined;
    for (int32_t i = 1; i <= 3; ++i) {
        uint8_t voice = 0;
        if (i > 1) joined += ' ';
        joined += StripLineMarker(MonitorLine(app, line + i), voice);
    }
    return " " + FirstCodePoints(joined, 40) + "...";
}

size_t CodePointCount(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void Zoom(App& app) {
    int32_t L = 0;
    if (!MonitorFrame(app, false, L)) return;
    MonitorState& m = app.kar.monitor;
    ILyricSurface& s = *app.kar.MonitorSurface;
    const Settings& o = app.core.opt;
    const auto& rows = m.MonRowRect;
    const int sw = s.Width();
    uint8_t voice = 0;
    const std::string shown = StripLineMarker(MonitorLine(app, L), voice);
    auto& cur = m.MonTextPos[0];
    if (MonitorPageDue(app, L)) {
        ClearMonitorLyrics(app);
        m.ExtMonNextRedrawLine = L + 1;
        app.kar.display.KarVoiceIndex = voice;
        m.ZoomText = WrapMonitorLine(app, shown, sw);
        // Each text row measured as drawn: the break itself has no width.
        const size_t p = m.ZoomText.find('\r');
        // With two rows the wider one sets the width of the block: 300 and 420 give 420, and both
        // rows start at the same left edge.
        if (p != std::string::npos && p > 0) {
            const int w1 = MonitorTextWidth(app, m.ZoomText.substr(0, p));
            const int w2 = MonitorTextWidth(app, m.ZoomText.substr(p + 1));
            m.MonTextWidth[1] = w2;
            m.MonTextWidth[0] = std::max(w1, w2);
        } else {
            m.MonTextWidth[0] = MonitorTextWidth(app, m.ZoomText);
        }
        const int W = m.MonTextWidth[0];
        // Centred on row 2 while it fits: a row from 0 to 1000 and W = 600 give 200. A wider text
        // starts at 0 so that its beginning stays in view.
        cur.Left = W <= sw ? static_cast<int32_t>(std::nearbyint((rows[2].left + rows[2].right) / 2.0 - W / 2.0)) : 0;
        cur.Top = rows[1].top;
        cur.Right = sw;
        cur.Bottom = rows[3].bottom;
        const platform::SurfaceRect rect{cur.Left, cur.Top, cur.Right, cur.Bottom};
        if (o.KarTextEffect != 0)
            s.DrawTextRect(platform::SurfaceRect{rect.left + 3, rect.top + 3, rect.right, rect.bottom}, m.ZoomText,
                           platform::kTextLeft, LyricColor(o.KarShadowColor));
        // Drawn after the shadow so that the text lies on top. H moves the preview down with the
        // text: a top of 50 and H = 80 put the preview at 230.
        const int H = s.DrawTextRect(rect, m.ZoomText, platform::kTextLeft, LyricColor(o.KarTextColor[voice]));

        // Ends with this block, because the sung part below has to be drawn at the size ZoomText
        // was drawn in.
        platform::FontSizeGuard smaller(s, s.BaseFont().pointSize * MonitorNextScale(app));
        auto& pre = m.MonTextPos[1];
        pre.Left = 0;
        pre.Top = cur.Top + H + 100;
        pre.Right = sw - 4;
        pre.Bottom = rows[4].top + H;
        m.MonPageLines[4] = ZoomPreview(app, L);
        const unsigned flags = platform::kTextWordBreak | platform::kTextCenter;
        s.DrawTextRect(platform::SurfaceRect{pre.Left + 3, pre.Top + 3, pre.Right + 3, pre.Bottom}, m.MonPageLines[4],
                       flags, LyricColor(o.KarShadowColor));
        s.DrawTextRect(platform::SurfaceRect{pre.Left, pre.Top, pre.Right, pre.Bottom}, m.MonPageLines[4], flags,
                       LyricColor(o.KarNextLineColor));
    }
    // The sung part runs on across the break, which took a space's place.
    const std::string& sung = SungRow(app, L);
    // Counts characters, not bytes, less a leading "&", which the shown text does not carry:
    // "&Hel" gives 3. The clamp stops a sung text longer than the shown one at the end of
    // ZoomText.
    int n = static_cast<int>(CodePointCount(sung));
    if (!sung.empty() && sung[0] == '&') --n;
    n = std::clamp(n, 0, static_cast<int>(CodePointCount(m.ZoomText)));
    s.DrawSungRect(0, platform::SurfaceRect{cur.Left, cur.Top, cur.Right, cur.Bottom}, m.ZoomText, platform::kTextLeft,
                   n, LyricColor(o.KarSungColor[voice]));
}

}  // namespace

std::string ReadingPreview(const App& app, int32_t first) {
    std::string joined;
    for (int32_t i = 0; i < 3; ++i) {
        uint8_t voice = 0;   // a preview leaves the colour set alone
        if (i > 0) joined += ' ';
        joined += StripLineMarker(MonitorLine(app, first + i), voice);
    }
    // The dots are added even when nothing was cut; three empty lines leave two spaces before
    // them.
    return FirstCodePoints(joined, 30) + "...";
}

void DrawMonitorClassic(App& app) {
    Guarded(app, "DrawMonitorClassic", [&] { Classic(app); });
}

void DrawMonitorReading(App& app) {
    Guarded(app, "DrawMonitorReading", [&] { Reading(app); });
}

void DrawMonitorZoom(App& app) {
    Guarded(app, "DrawMonitorZoom", [&] { Zoom(app); });
}

void RegisterMonitorLyricRenderers(App& app) {
    app.kar.renderers.monitor[1] = [](App& a) { DrawMonitorClassic(a); };
    app.kar.renderers.monitor[3] = [](App& a) { DrawMonitorReading(a); };
    app.kar.renderers.monitor[4] = [](App& a) { DrawMonitorZoom(a); };
}

}  // namespace zv
