/*
 * Draws the main window's lyrics as pages of four lines and paints the sung part over them.
 * DrawLyricsMode1 passes the gate, leaves the work to the sheet mode if a text file is set, and
 * otherwise finds the line and its page. A new page stores widths, positions and stripped texts by
 * slot in LyricDisplayState; the overpaint and the ball read them back, so a slot has to be drawn
 * before it is painted. While a page's fourth line is sung, slots 0 and 1 already take the first
 * two lines of the next page.
 */
#include "karaoke/style1.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace zv {

using platform::ILyricSurface;

namespace {

// Rounds down below zero too, which plain division does not: 6 / 4 gives 1, and -1 / 4 gives -1
// where the operator gives 0. b must not be 0.
int32_t FloorDivide(int32_t a, int32_t b) {
    int32_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

bool ValidSlot(int slot) { return slot >= 0 && slot <= 5; }

int CodePoints(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The width of row 1 is the limit for whichever slot is tested.
int Avail(const LyricDisplayState& d) { return d.LyricRowRect[1].right - d.LyricRowRect[1].left; }

int CentredX(const platform::SurfaceRect& r, int width) {
    return roundHalfEvenTo<int>((r.left + r.right) / 2.0 - width / 2.0);
}

// The main renderer's own signal for a new page (its latch of row 0's flag).
bool PageFlagged(const App& app) { return app.song.lyric.RowDirtyLatchMain; }
// Lowers row 0's flag along with the latch. The over-video renderer waits on a latch of its own,
// which this leaves alone.
void ClearPageFlag(App& app) {
    app.song.lyric.RowDirtyLatchMain = false;
    app.song.lyric.KarRowDirty[0] = false;
}

int ShownWidth(const ILyricSurface& s, const std::string& line) {
    uint8_t voice = 0;
    return TextWidthPixels(s, StripLineMarker(line, voice));
}

}  // namespace

// An index outside the song gives a shared empty string, so callers may ask past the last line, as
// the page and its preview do. Otherwise the reference points into KarLines and holds only until
// that list changes.
const std::string& KarLineAt(const App& app, int64_t index) {
    static const std::string kNone;
    const auto& lines = app.song.lyric.KarLines;
    if (index < 0 || index >= static_cast<int64_t>(lines.size())) return kNone;
    return lines[static_cast<size_t>(index)];
}

// More than a test: with CD+G graphics the lyrics stay off but the chord grid is still refreshed.
// The logo is checked first, so while it shows the grid is not refreshed here.
bool MainLyricGate(App& app, bool djPanelGates) {
    MainLyricHost* main = LyricHost(app);
    if (!main) return false;
    MainLyricHost& host = *main;
    if (host.ImageLogoVisible()) return false;
    if (app.seq.peers.CdgPresent) {
        RefreshChordGrid(app);
        return false;
    }
    if (djPanelGates && host.DjPanelVisible()) return false;
    if (app.seq.TickLock.load()) return false;
    return true;
}

// True tells the caller that the text file has taken the place of the lyric lines and that the
// chord bar step is already done.
bool MainLyricSheetMode(App& app) {
    if (app.media.SongTextFile.empty()) return false;
    LyricDisplayState& d = app.kar.display;
    const int32_t line = app.song.lyric.KarCurLine;
    if (PageFlagged(app) || line >= d.KarNextRedrawLine) {
        RedrawLyrics(app);
        ClearPageFlag(app);
        d.KarNextRedrawLine = line + 1;
    }
    MainChordBarStep(app);
    return true;
}

void DrawMainLyricLine(App& app, ILyricSurface& s, int slot, const std::string& line, int width, int dy) {
    DrawMainLyricLine(app, s, slot, line, width, dy, -1);
}

void DrawMainLyricLine(App& app, ILyricSurface& s, int slot, const std::string& line, int width, int dy,
                       int unsungSet) {
    if (!ValidSlot(slot)) return;
    LyricDisplayState& d = app.kar.display;
    const Settings& o = app.core.opt;
    // The colour set is read after this call, because stripping with the display state can change
    // KarVoiceIndex.
    const std::string shown = StripLineMarker(d, line);
    const uint8_t voice = d.KarVoiceIndex;
    // Stored even when empty, so that a later overpaint does not work on the slot's previous text.
    d.LyricSlotText[slot] = shown;
    const int avail = Avail(d);
    // Held to the end of the function, so shadow and text are both drawn in the fitted font.
    std::optional<LyricFontFit> fit;
    if (width > avail) fit.emplace(app, s, width, avail, slot, 0);
    if (shown.empty()) return;
    const int x = d.LyricTextPos[slot].Left;
    const int y = d.LyricTextPos[slot].Top;
    if (o.KarTextEffect == 1)
        s.DrawText(x - 2, y + dy, shown, LyricColor(o.KarShadowColor));
    else if (o.KarTextEffect == 2)
        DrawOutlinedText(s, shown, x, y, LyricColor(o.KarShadowColor));
    const int set = unsungSet == 0 || unsungSet == 1 ? unsungSet : voice;
    s.DrawText(x, y, shown, LyricColor(o.KarTextColor[static_cast<size_t>(set)]));
}

int OverpaintMainSung(App& app, ILyricSurface& s, int slot, const std::string& sungText) {
    if (!ValidSlot(slot)) return 0;
    LyricDisplayState& d = app.kar.display;
    const int width = d.LyricTextWidth[slot];
    const int avail = Avail(d);
    // Repeats the fit test of DrawMainLyricLine, because sung letters in another size would not
    // cover the drawn ones.
    std::optional<LyricFontFit> fit;
    if (width > avail) fit.emplace(app, s, width, avail, slot, 0);
    const std::string sung = StripLineMarker(d, sungText);
    const platform::ColorRef color = LyricColor(app.core.opt.KarSungColor[d.KarVoiceIndex]);
    return s.DrawSung(slot, d.LyricTextPos[slot].Left, d.LyricTextPos[slot].Top, d.LyricSlotText[slot],
                      CodePoints(sung), color);
}

int MainSungBoundary(App& app, ILyricSurface& s, int slot, const std::string& sungText) {
    if (!ValidSlot(slot)) return 0;
    LyricDisplayState& d = app.kar.display;
    const int width = d.LyricTextWidth[slot];
    const int avail = Avail(d);
    std::optional<LyricFontFit> fit;
    if (width > avail) fit.emplace(app, s, width, avail, slot, 0);
    // A local colour set keeps this measurement from changing KarVoiceIndex. The count is cut to
    // the shown text, so the ball cannot run past its end.
    uint8_t voice = 0;
    const std::string& shown = d.LyricSlotText[slot];
    const int n = std::min(CodePoints(StripLineMarker(sungText, voice)), CodePoints(shown));
    return n > 0 ? s.TextAdvance(shown, n) : 0;
}

void PlaceMainBall(App& app, int slot, int sungWidth) {
    if (!ValidSlot(slot)) return;
    const LyricDisplayState& d = app.kar.display;
    const Settings& o = app.core.opt;
    const platform::ColorRef color =
        LyricColor(app.seq.BeatBlink.load() ? o.KarTextColor[0] : o.KarSungColor[0]);
    HideMainBall(app);
    MoveMainBall(app, d.LyricTextPos[slot].Left + sungWidth, d.LyricTextPos[slot].Top - 20, color);
}

void MainChordBarStep(App& app) { RefreshChordGrid(app); }

void DrawLyricsMode1(App& app) {
    if (!MainLyricGate(app)) return;
    ILyricSurface* surface = app.kar.MainSurface;
    if (!surface) return;
    ILyricSurface& s = *surface;
    LyricDisplayState& d = app.kar.display;
    LyricState& l = app.song.lyric;
    const Settings& o = app.core.opt;
    try {
        if (MainLyricSheetMode(app)) return;
        s.SetFont(MainLyricFont(app));

        int32_t line = 0;
        const int kind = app.media.SongKind;
        if (kind == kKindMidi) {
            line = l.KarCurLine;
        } else if (kind == kKindAudio) {
            // Flipped on each call that gets here, so for audio PlaceMainBall changes between its
            // two colours from one draw to the next. The MIDI branch only leaves the flag as it
            // finds it.
            app.seq.BeatBlink.store(!app.seq.BeatBlink.load());
            line = l.SyncCurLine;
            if (l.SyncCount == 0) l.KarRowText[0] = LyricHost(app) ? LyricHost(app)->LabelCurrentCaption() : std::string();
        } else {
            return;
        }
        const int rowCount = l.KarRowCount > 0 && l.KarRowCount <= kRowSlots ? l.KarRowCount : 4;
        const int row = ((line % rowCount) + rowCount) % rowCount;
        const int64_t base = 4 * static_cast<int64_t>(FloorDivide(line, 4));

        // A new page.
        if (PageFlagged(app) || line >= d.KarNextRedrawLine) {
            RedrawLyrics(app);
            ClearPageFlag(app);
            d.KarPageFresh = true;
            d.KarNextRedrawLine = std::max<int32_t>(d.KarNextRedrawLine + 4, static_cast<int32_t>(base) + 4);
            for (int k = 0; k < 4; ++k) {
                d.LyricTextWidth[k] = ShownWidth(s, KarLineAt(app, base + k));
                // An empty MIDI line stands where the line below it would.
                if (kind == kKindMidi && k > 0 && d.LyricTextWidth[k - 1] == 0)
                    d.LyricTextWidth[k - 1] = d.LyricTextWidth[k];
            }
            // Positions wait for a second loop because an empty MIDI line takes its width from the
            // line after it: 0, 300, 200, 100 become 300, 300, 200, 100.
            for (int k = 0; k < 4; ++k) {
                d.LyricTextPos[k].Left = CentredX(d.LyricRowRect[k + 1], d.LyricTextWidth[k]);
                d.LyricTextPos[k].Top = d.LyricRowRect[k + 1].top;
            }
            for (int k = 0; k < 4; ++k)
                DrawMainLyricLine(app, s, k, KarLineAt(app, base + k), d.LyricTextWidth[k], k == 0 ? 0 : 2);
        }

        // The next page's first two lines, while the last line is sung.
        if (row == 3 && d.KarPageFresh) {
            EraseLyricRow(s, d.LyricRowRect[1]);
            EraseLyricRow(s, d.LyricRowRect[2]);
            d.LyricTextWidth[4] = ShownWidth(s, KarLineAt(app, base + 4));
            if (d.LyricTextWidth[3] == 0) d.LyricTextWidth[3] = d.LyricTextWidth[4];
            d.LyricTextWidth[5] = ShownWidth(s, KarLineAt(app, base + 5));
            if (d.LyricTextWidth[4] == 0) d.LyricTextWidth[4] = d.LyricTextWidth[5];
            d.LyricTextPos[0] = {CentredX(d.LyricRowRect[1], d.LyricTextWidth[4]), d.LyricRowRect[1].top};
            d.LyricTextPos[1] = {CentredX(d.LyricRowRect[2], d.LyricTextWidth[5]), d.LyricRowRect[2].top};
            // Slot 0 is about to hold a line not yet sung, so the old sung text must not be
            // painted over it.
            l.KarSungText[0].clear();
            DrawMainLyricLine(app, s, 0, KarLineAt(app, base + 4), d.LyricTextWidth[4], 0);
            DrawMainLyricLine(app, s, 1, KarLineAt(app, base + 5), d.LyricTextWidth[5], 2);
            d.KarPageFresh = false;
        }

        // The sung parts.
        for (int i = 0; i <= row; ++i) {
            // By now slot 1 shows a line of the next page, while the sung text of row 1 still
            // belongs to the old one.
            if (i == 1 && !d.KarPageFresh) continue;
            OverpaintMainSung(app, s, i, l.KarSungText[i]);
        }

        // The ball, only when no line is ever fitted.
        if (o.BallBnc && !d.BallHidden && o.KarFitMode == 0)
            PlaceMainBall(app, row, MainSungBoundary(app, s, row, l.KarSungText[row]));

        MainChordBarStep(app);
    } catch (const std::exception& e) {
        app.core.debug.Add("DrawLyricsMode1", e.what());
    } catch (...) {
        app.core.debug.Add("DrawLyricsMode1", "unknown error");
    }
}

void RegisterMainLyricRenderers(App& app) { app.kar.renderers.main[1] = DrawLyricsMode1; }

}  // namespace zv
