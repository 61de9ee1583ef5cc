/*
 * Works out where the main window's lyric rows sit and keeps the font size, ball marker, chord
 * grid and style choice in step with them. The geometry lives in app.kar.display, which the layout
 * writes and the renderers read, while controls are placed through the host. A new font size has
 * to be stored before LayoutLyricArea runs, because the row heights come from it. Changes of size,
 * margin or main style flag the rows and erase the area; drawing the text again is left to the
 * renderers.
 */
#include "karaoke/main_layout.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/rounding.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/monitor_layout.h"
#include "song/song_model.h"

#include <algorithm>
#include <cmath>

namespace zv {

using platform::SurfaceRect;

namespace {

void FlagAllRows(App& app) {
    for (int r = 0; r < 4; ++r) SetKarRowDirty(app.song.lyric, r, true);
}

// Nine is the size of ChordBarCellTexts, and zero must be refused because the callers divide by
// the cell count.
bool ChordCellsValid(int cells) { return cells >= 1 && cells <= 9; }

// Rows, shadows and margin move together: the shadows stay one pixel to the left, and a fitted
// slot takes its x from either a row or the margin.
void SetRowsLeft(LyricDisplayState& d, int left) {
    for (auto& r : d.LyricRowRect) r.left = left;
    for (auto& r : d.LyricRowShadowRect) r.left = left - 1;
    d.LyricLeftMargin = left;
}

// Indexes the preset table unchecked, so step must be 0..2. The size is stored before the layout,
// which reads it through MainLyricSizePt.
void ApplyPreset(App& app, int step) {
    const LyricSizePreset& p = kLyricSizePresets[step];
    const bool ball = app.core.opt.BallBnc;
    if (ball) HideMainBall(app);
    app.kar.display.LyricFontPt = p.points;
    FlagAllRows(app);
    RedrawLyrics(app);
    LayoutLyricArea(app, p.rows);
    if (ball) HideMainBall(app);
}

}  // namespace

MainLyricHost* LyricHost(App& app) { return app.kar.display.Host; }

int LyricRowOffset(int rows) {
    switch (rows) {
        case 11: return 4;
        case 9: return 3;
        case 7: return 2;
        case 5: return 1;
        default: return 0;
    }
}

void LayoutLyricArea(App& app, int rows) {
    LyricDisplayState& d = app.kar.display;
    if (!LyricHost(app)) return;
    MainLyricHost& host = *LyricHost(app);
    const Settings& o = app.core.opt;
    // This is half a row's height. At 36 pt it is 27, which the minimum below raises to 40, so a
    // row is 80 px high at all three presets.
    int h = static_cast<int>(std::floor(MainLyricSizePt(app) * 0.75));
    int hn = h;
    // In styles 2 and 3 rows 4 and 5 each hold two reduced lines, hence the factor 2. It works on
    // h before the minimum is applied: 27 at scale 1 gives 54.
    if (o.LyricDisplayStyle == 2 || o.LyricDisplayStyle == 3) {
        const double scale = o.KarNextLineScale > 0 ? o.KarNextLineScale : 1.0;
        hn = roundHalfEvenTo<int>(scale * 2 * h);
    }
    h = std::max(h, 40);
    hn = std::max(hn, 40);
    const int off = LyricRowOffset(rows);
    const int n = std::max(rows, 1);
    const int width = host.ScaleWidth();
    const double height = host.ScaleHeight();
    for (int i = 0; i < 6; ++i) {
        // With a height of 900 and 9 rows the offset is 3, so row 0 is centred at 100 * (9 - 3 -
        // 4) = 200 and row 5 at 700.
        const int y = roundHalfEvenTo<int>(height / n * (n - off - 4 + i));
        const int half = i < 4 ? h : hn;
        d.LyricRowRect[i] = {0, y - half, width, y + half};
    }
    for (int k = 0; k < 3; ++k) {
        SurfaceRect r = d.LyricRowRect[3 + k];
        r.left -= 1;
        r.top += 1;
        d.LyricRowShadowRect[k] = r;
    }
    for (int k = 0; k < 4; ++k) d.LyricTextPos[k].Top = d.LyricRowRect[k + 1].top;
    // The rectangles were just built with left 0, so the margin has to be set after them. An open
    // mixer takes the first 251 pixels.
    if (host.MixerVisible()) {
        SetRowsLeft(d, 251);
        host.PlaceImageCdg(251, width - 251);
    } else {
        SetRowsLeft(d, 0);
        host.PlaceImageCdg(0, width);
    }
}

void ApplyLyricPresetSmall(App& app) { ApplyPreset(app, 0); }
void ApplyLyricPresetMedium(App& app) { ApplyPreset(app, 1); }
void ApplyLyricPresetLarge(App& app) { ApplyPreset(app, 2); }

void ApplyLyricFontSize(App& app) {
    const int step = app.core.derived.LyricSizeStep;
    // An unknown step changes nothing, which also keeps the table index in range.
    if (step < 0 || step > 2) return;
    ApplyPreset(app, step);
    app.kar.display.BallDiameter = kLyricSizePresets[step].ballHeight;
    LyricDisplayState& d = app.kar.display;
    if (app.kar.MainSurface)
        app.kar.MainSurface->SetBall(d.BallX, d.BallY, d.BallDiameter, d.BallColor, d.BallVisible);
}

void NextLyricFontSize(App& app) {
    int& step = app.core.derived.LyricSizeStep;
    // Steps 0, 1, 2 and back to 0. The reference stores the new step before it is applied.
    step = step > 1 ? 0 : step + 1;
    ApplyLyricFontSize(app);
}

void ApplyCustomLyricFont(App& app) {
    const int size = app.core.opt.FontSizeMain;
    app.kar.display.LyricFontPt = size;
    FlagAllRows(app);
    RedrawLyrics(app);
    // A custom size picks its own row count: up to 22 pt gives 11 rows, up to 48 gives 9, above
    // that 7. So a custom 36 pt has 9 rows where the 36 pt preset has 7.
    LayoutLyricArea(app, size <= 22 ? 11 : size <= 48 ? 9 : 7);
}

void LayoutMainPanels(App& app) {
    LyricDisplayState& d = app.kar.display;
    if (!LyricHost(app)) return;
    MainLyricHost& host = *LyricHost(app);
    const int cells = app.core.opt.ChordBarCells;
    const int p = host.EditViewVisible() && host.ChannelDetailVisible() ? host.ChannelDetailWidth() : 0;
    const int outer = host.OuterWidth();
    const int side = host.MixerVisible() ? 251 : 0;
    // With the mixer open the rows must clear both the indicator and the channel panel behind the
    // mixer: an indicator at 280 and a panel 300 wide give max(280, 551) = 551.
    const int margin = host.MixerVisible() ? std::max(host.IndicatorLeft(), p + 251) : host.IndicatorLeft();
    SetRowsLeft(d, margin);
    host.PlaceImageCdg(side, host.ScaleWidth() - side);
    host.PlaceLyricSheet(side, outer - side);
    host.PlaceSideControls(side);
    if (ChordCellsValid(cells)) {
        // Column widths are in twips, 15 to a pixel: 1000 px over 8 cells gives 1875 each.
        const int twips = roundHalfEvenTo<int>((outer - side) * 15.0 / cells);
        for (int c = 0; c < cells; ++c) host.SetChordColumnWidth(c, twips);
    }
    // The margin may have moved, so the page drawn at the old one is erased and its rows flagged.
    ResetLyricLines(app);
    if (host.WindowVisible()) host.FocusKeySink();
}

void LayoutChordGrid(App& app) {
    const LyricDisplayState& d = app.kar.display;
    if (!LyricHost(app)) return;
    MainLyricHost& host = *LyricHost(app);
    const int g = host.ChordGridVisible() ? host.ChordGridHeight() : 0;
    int b = 0;
    // Takes the bottom of the lowest row the style relies on; styles not listed need no check.
    switch (app.core.opt.LyricDisplayStyle) {
        case 1: b = d.LyricRowRect[4].bottom; break;
        case 2:
        case 3:
        case 5: b = d.LyricRowRect[5].bottom; break;
        default: return;
    }
    // With the list at 600 and a grid 40 high, 560 px remain; a last row ending at 570 does not
    // fit, so the panels are laid out again.
    if (host.FrameListTop() - g < b) LayoutMainPanels(app);
}

void RefreshChordGrid(App& app) {
    if (app.song.ChordsLoaded == 0) return;
    const int cells = app.core.opt.ChordBarCells;
    if (!ChordCellsValid(cells)) return;
    if (!LyricHost(app)) return;
    MainLyricHost& host = *LyricHost(app);
    const LyricDisplayState& d = app.kar.display;
    for (int i = 0; i < cells; ++i) {
        const std::string& text = d.ChordBarCellTexts[static_cast<size_t>(i)];
        if (host.ChordGridText(i) != text) host.SetChordGridText(i, text);
    }
    if (app.core.opt.ScrollChordBar) return;
    // Adding cells before the second remainder keeps a negative cursor in range: with 8 cells, 9
    // selects column 1 and -1 selects column 7.
    const int col = ((d.ChordCursor % cells) + cells) % cells;
    if (host.ChordGridColumn() != col) host.SetChordGridColumn(col);
}

void ResetLyricLines(App& app) {
    FlagAllRows(app);
    HideMainBall(app);
    RedrawLyrics(app);
}

void RedrawLyrics(App& app) {
    platform::ILyricSurface* s = app.kar.MainSurface;
    MainLyricHost* host = LyricHost(app);
    if (!s || !host) return;
    // Ten pixels at the top and at the bottom are left out of the erase.
    EraseLyricRow(*s, {0, 10, host->ScaleWidth(), host->ScaleHeight() - 10});
}

void RefreshBackground(App& app) {
    MainLyricHost* host = LyricHost(app);
    const int mode = app.core.opt.MediaImgMode;
    if (host && host->SongMediaExists() && !host->VideoBackgroundActive() && (mode == 0 || mode == 2))
        host->RefreshMainBackground();
}

void EraseVideoLyricBox(App& app, bool alsoMonitor) {
    MainLyricHost* host = LyricHost(app);
    if (!host) return;
    const int width = host->ScaleWidth();
    for (bool monitor : {false, true}) {
        if (monitor && !alsoMonitor) break;
        // Either box may be null on its own. The larger of the window's and the box's width is
        // used, so a box wider than the window is still cleared to its edge.
        if (platform::ILyricSurface* box = monitor ? app.kar.MonitorVideoLyricBox : app.kar.MainVideoLyricBox)
            EraseLyricRow(*box, {0, 0, std::max(width, box->Width()), box->Height()});
    }
}

std::string LyricStyleName(const App& app, bool monitor, int style) {
    // These are the numbers passed to Ui. Monitor styles start at 1, so entry 0 only fills the
    // place.
    static constexpr int kMain[7] = {18, 19, 20, 21, 22, 401, 402};
    static constexpr int kMonitor[6] = {0, 18, 19, 658, 381, 22};
    if (monitor) {
        if (style < 1 || style > 5) return {};
        return Ui(app.core.lang, kMonitor[style]);
    }
    if (style < 0 || style > 6) return {};
    return Ui(app.core.lang, kMain[style]);
}

void CycleExternalMonitor(App& app, bool monitor) {
    Settings& o = app.core.opt;
    std::string message;
    if (monitor) {
        // Monitor styles run 1..5 and wrap to 1, main styles 0..6 and wrap to 0. The change is
        // made even without a host; only the message needs one.
        o.KarMonStyle = o.KarMonStyle > 4 ? 1 : o.KarMonStyle + 1;
        LoadMonitorBackground(app);
        message = "EXT :" + LyricStyleName(app, true, o.KarMonStyle);
        if (o.KarMonStyle == 4 || o.KarMonStyle == 5) HideMonitorBall(app);
    } else {
        o.LyricDisplayStyle = o.LyricDisplayStyle > 5 ? 0 : o.LyricDisplayStyle + 1;
        ResetLyricLines(app);
        message = LyricStyleName(app, false, o.LyricDisplayStyle);
        if (o.LyricDisplayStyle == 4) HideMainBall(app);
    }
    if (MainLyricHost* host = LyricHost(app)) host->ShowTransientMessage(message);
}

void HideMainBall(App& app) {
    LyricDisplayState& d = app.kar.display;
    // Position, colour and diameter are kept, so only the visibility changes on the surface.
    d.BallVisible = false;
    if (app.kar.MainSurface)
        app.kar.MainSurface->SetBall(d.BallX, d.BallY, d.BallDiameter, d.BallColor, false);
}

void MoveMainBall(App& app, int x, int y, uint32_t color) {
    LyricDisplayState& d = app.kar.display;
    d.BallX = x;
    d.BallY = y;
    d.BallColor = color;
    d.BallVisible = true;
    if (app.kar.MainSurface) app.kar.MainSurface->SetBall(x, y, d.BallDiameter, color, true);
}

}  // namespace zv
