/*
 * Draws main-window styles 0, 2, 3, 5 and 6 through one shared frame. A constant descriptor per
 * style says which song lines go to which slots and rows, and callbacks add what a style draws
 * beyond that. RunMainStyle picks the current line, redraws the page only when it is flagged or
 * the line has reached the redraw threshold, then overpaints the sung text, places the ball and
 * steps the chord bar. Text positions stored during a page draw are reused by the later calls, so
 * the page has to be drawn before its overpaint.
 */
#include "karaoke/main_styles.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/style1.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "platform/surface/font_guards.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace zv {

using platform::FontGuard;
using platform::FontSizeGuard;
using platform::ILyricSurface;

namespace main_styles {
namespace {

// The layout gives the rows the same left and right edges, so row 1 stands for them all.
int Avail(const LyricDisplayState& d) { return d.LyricRowRect[1].right - d.LyricRowRect[1].left; }

// A row from 251 to 1251 has its middle at 751, so a 400 px text starts at 551.
int CentredX(const platform::SurfaceRect& r, int width) {
    return roundHalfEvenTo<int>((r.left + r.right) / 2.0 - width / 2.0);
}

// Rounds down for negative lines too: -1 gives -1 and so a page starting at line -4, where plain
// division would give page 0.
int64_t FloorDiv4(int64_t line) { return line >= 0 ? line / 4 : -((-line + 3) / 4); }

// Lines are measured as shown: without their colour-set marker.
int ShownWidth(const ILyricSurface& s, const std::string& line) {
    // The local voice index keeps measuring from changing KarVoiceIndex in the display state.
    uint8_t voice = 0;
    return TextWidthPixels(s, StripLineMarker(line, voice));
}

std::string Stripped(const std::string& line) {
    uint8_t voice = 0;
    return StripLineMarker(line, voice);
}

double NextLineScale(const App& app) {
    const double k = app.core.opt.KarNextLineScale;
    // A zero, negative, infinite or NaN scale counts as 1; NaN already fails the first comparison.
    return k > 0 && std::isfinite(k) ? k : 1.0;
}

// The style's own steps around the shared frame.
struct OwnSteps {
    // After the full-size lines of a page were drawn (base: the page's first line).
    std::function<void(App&, ILyricSurface&, int64_t base, int kind)> afterPage;
    // After slot i's sung part was overpainted.
    std::function<void(App&, ILyricSurface&, int slot)> afterOverpaint;
};

// One call draws one frame of a style. Exceptions from the drawing are logged under the style's
// name and stop here, so they do not reach the display tick.
void RunMainStyle(App& app, const MainStyleDescriptor& st, const OwnSteps& own) {
    if (!MainLyricGate(app, st.djPanelGates)) return;
    ILyricSurface* surface = app.kar.MainSurface;
    if (!surface) return;
    ILyricSurface& s = *surface;
    LyricDisplayState& d = app.kar.display;
    LyricState& l = app.song.lyric;
    const Settings& o = app.core.opt;
    try {
        if (MainLyricSheetMode(app)) return;

        int32_t line = 0;
        bool mayPage = true;
        const int kind = app.media.SongKind;
        if (kind == kKindMidi) {
            line = l.KarCurLine;
        } else if (kind == kKindAudio) {
            if (st.audioNeedsSync && l.SyncCount == 0) return;
            if (st.audioBlinkAndTitle) {
                // The blink flips on each call that gets this far for an audio song. Without sync
                // points, row 0 takes the host's current caption as its text.
                app.seq.BeatBlink.store(!app.seq.BeatBlink.load());
                if (l.SyncCount == 0)
                    l.KarRowText[0] = LyricHost(app) ? LyricHost(app)->LabelCurrentCaption() : std::string();
            }
            line = l.SyncCurLine;
        } else if (st.otherKindsPage) {
            line = 0;
        } else if (st.otherKindsOverpaint) {
            line = 0;
            // The overpaint still runs for these kinds, but no page is erased or drawn.
            mayPage = false;
        } else {
            return;
        }
        // Has to come before the widths are taken, because text is measured in the surface's
        // current font.
        s.SetFont(MainLyricFont(app));
        // A row count outside 1..kRowSlots falls back to 4, which also keeps the remainder below
        // from dividing by zero.
        const int rowCount = l.KarRowCount > 0 && l.KarRowCount <= kRowSlots ? l.KarRowCount : 4;
        // The second remainder brings negative lines into range: line -1 of 4 rows is row 3.
        const int row = ((line % rowCount) + rowCount) % rowCount;
        const int64_t base = st.paged ? 4 * FloorDiv4(line) : line;

        if (mayPage && (l.RowDirtyLatchMain || line >= d.KarNextRedrawLine)) {
            RedrawLyrics(app);
            l.RowDirtyLatchMain = false;
            l.KarRowDirty[0] = false;
            // A jump forward draws one page, not one per tick until the threshold passes.
            d.KarNextRedrawLine = st.paged
                ? static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(d.KarNextRedrawLine + 4LL, base + 4),
                                                           std::numeric_limits<int32_t>::min(),
                                                           std::numeric_limits<int32_t>::max()))
                : static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(line) + 1,
                                                                  std::numeric_limits<int32_t>::max()));

            std::array<int, 6> width{};
            // The widths are settled before any position is computed, because a later line can
            // still change the one above it. In a MIDI song widths of 0 and 300 become 300 and
            // 300, so the empty row starts at the same x as the row below. The fill reaches one
            // row up only: 0, 0, 300 becomes 0, 300, 300.
            for (int k = 0; k < st.slotCount; ++k) {
                width[k] = ShownWidth(s, KarLineAt(app, base + st.slots[k].lineOffset));
                if (st.emptyTakesWidthBelow && kind == kKindMidi && k > 0 && k < 4 && width[k - 1] == 0)
                    width[k - 1] = width[k];
            }
            for (int k = 0; k < st.slotCount; ++k) {
                const MainStyleSlot& sl = st.slots[k];
                // Results are stored by slot number, not by k: style 0 has a single entry, and it
                // fills slot 1.
                d.LyricTextWidth[sl.slot] = width[k];
                d.LyricTextPos[sl.slot] = {CentredX(d.LyricRowRect[sl.centreRow], width[k]),
                                           d.LyricRowRect[sl.row].top};
            }
            const int unsungSet = kind == kKindAudio && st.audioUnsungSet0 ? 0 : -1;
            for (int k = 0; k < st.slotCount; ++k) {
                const MainStyleSlot& sl = st.slots[k];
                DrawMainLyricLine(app, s, sl.slot, KarLineAt(app, base + sl.lineOffset), width[k], sl.dy, unsungSet);
            }
            // Runs inside the page branch, so the extra lines are drawn once per page and not on
            // every tick.
            if (own.afterPage) own.afterPage(app, s, base, kind);
        }

        // The sung part: of the current line's slot, or of every slot up to the row.
        const int ballSlot = st.currentSlot >= 0 ? st.currentSlot : row;
        // Styles with a fixed current slot overpaint just that one, with the sung text of the
        // current row. The others go through slots 0 to row on each call, so the rows already sung
        // keep their colour.
        if (st.currentSlot >= 0) {
            OverpaintMainSung(app, s, st.currentSlot, l.KarSungText[row]);
        } else {
            for (int i = 0; i <= row; ++i) {
                OverpaintMainSung(app, s, i, l.KarSungText[i]);
                if (own.afterOverpaint) own.afterOverpaint(app, s, i);
            }
        }

        // The ball is left out in both fit modes, as a fitted row no longer has the spacing of the
        // normal font.
        if (st.ball && o.BallBnc && !d.BallHidden && o.KarFitMode == 0)
            PlaceMainBall(app, ballSlot, MainSungBoundary(app, s, ballSlot, l.KarSungText[row]));

        MainChordBarStep(app);
    } catch (const std::exception& e) {
        // The rest of this frame is dropped; the next call starts again from the gate.
        app.core.debug.Add(st.name, e.what());
    } catch (...) {
        app.core.debug.Add(st.name, "unknown error");
    }
}

// Style 0's next line: smaller, in the next-line colour over a shadow copy
// one pixel left and down, centred (and, for audio songs, wrapped) in row 3.
void DrawSmallNextLine(App& app, ILyricSurface& s, int64_t base, int kind) {
    LyricDisplayState& d = app.kar.display;
    const Settings& o = app.core.opt;
    // The size in force comes back as a whole number (36.75 pt returns as 37).
    const double pt = MainLyricSizePt(app);
    const double whole = std::clamp(std::nearbyint(pt), 0.0, 255.0);
    const FontGuard reduced(s, platform::WithPointSize(s.BaseFont(), pt * NextLineScale(app)),
                            platform::WithPointSize(s.BaseFont(), whole));
    // Unlike the measuring helpers, this stores the next line's colour set in KarVoiceIndex.
    const std::string t = StripLineMarker(d, KarLineAt(app, base + 1));
    // Measured while the reduced font is in force, so the comparison with the space is for the
    // size actually drawn.
    const int w = TextWidthPixels(s, t);
    // The next line's width stands beside the current line's (slot 1) in slot 0.
    d.LyricTextWidth[0] = w;
    const int avail = Avail(d);
    // Declared after the font guard and so destroyed before it: the fit comes off first, then the
    // full size returns. The fit starts from the size in force, so the scale has to be passed
    // again or the line would be fitted from full size. Slot -1 moves no text position.
    std::optional<LyricFontFit> fit;
    if (w > avail) fit.emplace(app, s, w, avail, -1, NextLineScale(app));   // changes only the font
    const unsigned flags = kind == kKindAudio ? platform::kTextCenter | platform::kTextWordBreak : platform::kTextCenter;
    s.DrawTextRect(d.LyricRowShadowRect[0], t, flags, LyricColor(o.KarShadowColor));
    s.DrawTextRect(d.LyricRowRect[3], t, flags, LyricColor(o.KarNextLineColor));
}

// Styles 2 and 3: the four following lines, two to a reduced row, and in
// style 3 the chord names over the four full-size lines.
void DrawReducedRowsAndChords(App& app, ILyricSurface& s, int64_t base, bool chords) {
    LyricDisplayState& d = app.kar.display;
    const Settings& o = app.core.opt;
    const double pt = MainLyricSizePt(app);
    {
        // The inner block ends this guard before the chord names set their own size.
        const FontSizeGuard reduced(s, pt * NextLineScale(app));
        for (int r = 0; r < 2; ++r) {
            const std::string t =
                Stripped(KarLineAt(app, base + 4 + 2 * r)) + "\r\n" + Stripped(KarLineAt(app, base + 5 + 2 * r));
            const unsigned flags = platform::kTextCenter | platform::kTextWordBreak;
            // The shadow colour goes on the row itself and the text colour on the rectangle
            // shifted left and down, the reverse of style 0.
            s.DrawTextRect(d.LyricRowRect[4 + r], t, flags, LyricColor(o.KarShadowColor));
            s.DrawTextRect(d.LyricRowShadowRect[1 + r], t, flags, LyricColor(o.KarNextLineColor));
        }
    }
    if (!chords || !app.song.ChordsLoaded) return;
    const FontSizeGuard half(s, pt * 0.5);
    const auto& lines = app.kar.chords.ChordLineTexts;
    for (int k = 0; k < 4; ++k) {
        const int64_t i = base + k;
        // A page can run past the chord list or start before it, so the index is checked before
        // use; lines without chords are skipped.
        if (i < 0 || i >= static_cast<int64_t>(lines.size()) || lines[static_cast<size_t>(i)].empty()) continue;
        // Not condensed under a fit: the chords start at the line's (moved) x.
        s.DrawText(d.LyricTextPos[k].Left, d.LyricTextPos[k].Top - 16, lines[static_cast<size_t>(i)],
                   LyricColor(o.ChrdColBk));
    }
}

// The reached chords of a row, drawn as the reached text itself on the sung
// layer, so they stay coloured until the page is erased.
constexpr int kChordSlotBase = 16;

void OverpaintReachedChords(App& app, ILyricSurface& s, int slot) {
    // Chord names exist only over the four full-size lines, slots 0..3. They use sung-layer slots
    // 16..19, apart from the lyric slots 0..5.
    if (slot < 0 || slot > 3) return;
    const std::string& reached = app.kar.chords.ChordRowTexts[static_cast<size_t>(slot)];
    if (reached.empty()) return;
    const LyricDisplayState& d = app.kar.display;
    const FontSizeGuard half(s, MainLyricSizePt(app) * 0.5);
    s.DrawSung(kChordSlotBase + slot, d.LyricTextPos[slot].Left, d.LyricTextPos[slot].Top - 16, reached,
               1 << 30, LyricColor(app.core.opt.ChrdCol));
}

// The current line is slot 1 in row 2. The smaller line below it is not in the descriptor;
// DrawSmallNextLine adds it after the page.
MainStyleDescriptor MakeStyle0() {
    MainStyleDescriptor st;
    st.name = "DrawLyricsMode0";
    st.slotCount = 1;
    st.slots[0] = {1, 2, 2, 0, 0};
    st.currentSlot = 1;
    return st;
}

// Shows the current line and the one after it at full size in the top two rows; only the current
// one, slot 0, is overpainted.
MainStyleDescriptor MakeStyle6() {
    MainStyleDescriptor st;
    st.name = "DrawLyricsMode6";
    st.slotCount = 2;
    st.slots[0] = {0, 0, 0, 0, 0};
    st.slots[1] = {1, 1, 0, 1, 0};   // centred on the top row like the current line
    st.currentSlot = 0;
    st.djPanelGates = false;
    return st;
}

// Styles 2 and 3 share this layout of four full-size lines in rows 0..3. They differ in name and
// ball: with chords the ball is off.
MainStyleDescriptor MakeStyle2(bool chords) {
    MainStyleDescriptor st;
    st.name = chords ? "DrawLyricsMode2 (3)" : "DrawLyricsMode2";
    st.slotCount = 4;
    for (int k = 0; k < 4; ++k) st.slots[k] = {k, k, k, k, k == 0 ? 0 : 2};
    st.paged = true;
    st.emptyTakesWidthBelow = true;
    st.otherKindsOverpaint = true;
    st.audioUnsungSet0 = true;
    st.ball = !chords;
    return st;
}

MainStyleDescriptor MakeStyle5() {
    MainStyleDescriptor st;
    st.name = "DrawLyricsMode5";
    st.slotCount = 6;
    for (int k = 0; k < 6; ++k) st.slots[k] = {k, k, k, k, k == 0 ? 0 : 2};
    st.paged = true;
    st.audioBlinkAndTitle = false;
    st.audioNeedsSync = true;
    st.otherKindsPage = true;
    return st;
}

}  // namespace
}  // namespace main_styles

const MainStyleDescriptor& MainStyle0() {
    // Built on the first call and shared as a constant from then on, as are the other descriptors.
    static const MainStyleDescriptor st = main_styles::MakeStyle0();
    return st;
}
const MainStyleDescriptor& MainStyle2() {
    static const MainStyleDescriptor st = main_styles::MakeStyle2(false);
    return st;
}
const MainStyleDescriptor& MainStyle3() {
    static const MainStyleDescriptor st = main_styles::MakeStyle2(true);
    return st;
}
const MainStyleDescriptor& MainStyle5() {
    static const MainStyleDescriptor st = main_styles::MakeStyle5();
    return st;
}
const MainStyleDescriptor& MainStyle6() {
    static const MainStyleDescriptor st = main_styles::MakeStyle6();
    return st;
}

void DrawLyricsMode0(App& app) {
    main_styles::OwnSteps own;
    own.afterPage = main_styles::DrawSmallNextLine;
    main_styles::RunMainStyle(app, MainStyle0(), own);
}

void DrawLyricsMode2(App& app) {
    // Read on each call, so switching between styles 2 and 3 takes effect at the next frame. The
    // callback holds its own copy of the value.
    const bool chords = app.core.opt.LyricDisplayStyle == 3;
    main_styles::OwnSteps own;
    own.afterPage = [chords](App& a, ILyricSurface& s, int64_t base, int) {
        main_styles::DrawReducedRowsAndChords(a, s, base, chords);
    };
    own.afterOverpaint = main_styles::OverpaintReachedChords;
    main_styles::RunMainStyle(app, chords ? MainStyle3() : MainStyle2(), own);
}

void DrawLyricsMode5(App& app) { main_styles::RunMainStyle(app, MainStyle5(), {}); }

void DrawLyricsMode6(App& app) { main_styles::RunMainStyle(app, MainStyle6(), {}); }

// Fills only its own table entries and leaves 1 and 4 untouched. Entries 2 and 3 share one
// function, which tells them apart by LyricDisplayStyle.
void RegisterMainStyleRenderers(App& app) {
    auto& main = app.kar.renderers.main;
    main[0] = DrawLyricsMode0;
    main[2] = DrawLyricsMode2;
    main[3] = DrawLyricsMode2;
    main[5] = DrawLyricsMode5;
    main[6] = DrawLyricsMode6;
}

}  // namespace zv
