// The default main-window style on a recording surface: pages, drawing ahead,
// the sung overpaint, fitting, the ball and the gatekeeping.

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/style1.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/support/recording_lyric_host.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace {

using surface_test::RecordingSurface;
using surface_test::SurfaceOp;
using surface_test::SurfaceOpKind;

constexpr platform::ColorRef kWhite = 0xFFFFFF;
// The low byte holds red, so 0x0000FF is red here and not the blue that an RGB hex triple would
// give.
constexpr platform::ColorRef kRed = 0x0000FF;

class Style1Test : public ::testing::Test {
protected:
    Style1Test() {
        app.kar.display.Host = &host;
        app.kar.MainSurface = &surface;
        // Texts() and the fixed DrawText indices in the tests count one operation per line, so the
        // text effect is pinned to 0 here.
        app.core.opt.KarTextEffect = 0;
        ApplyCustomLyricFont(app);   // 36 pt, 9 rows: slot tops 160, 227, 293, 360
        app.media.SongKind = kKindMidi;
        for (int i = 0; i < 16; ++i) app.song.lyric.KarLines[i] = "line " + std::to_string(i);
        // Drops whatever the set-up recorded, so a test starts from an empty log.
        surface.ClearLog();
    }
    // The lyric advance reaching line n: its row is flagged (row 0 raises the latches).
    void Go(int line) {
        app.song.lyric.KarCurLine = line;
        SetKarRowDirty(app.song.lyric, line % 4, true);
    }
    void Tick() {
        // The log is cleared before the call, so the assertions after a Tick see that one call
        // only. State in app, such as KarNextRedrawLine, carries over from tick to tick.
        surface.ClearLog();
        DrawLyricsMode1(app);
    }
    // A page erase is told from the erase of a single row by its rectangle, which runs from 10 to
    // 590. If the page rectangle changes in the layout, this count silently drops to 0.
    int PageErases() const {
        int n = 0;
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::Erase))
            if (op.rect.top == 10 && op.rect.bottom == 590) ++n;
        return n;
    }
    // Slots are listed in drawing order and with repeats, so comparing the vector checks both
    // which slots were overpainted and in which order.
    std::vector<int> SungSlots() const {
        std::vector<int> slots;
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::DrawSung)) slots.push_back(op.slot);
        return slots;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::DrawText)) t.push_back(op.text);
        return t;
    }

    // app keeps the addresses of host and surface, so all three are members and last for the whole
    // test body.
    App app;
    lyric_test::RecordingHost host;
    RecordingSurface surface;
};

TEST_F(Style1Test, PagesTurnEveryFourLinesAndTheNextPageIsDrawnAhead) {
    std::vector<int> pageLines, aheadLines;
    for (int line = 0; line < 10; ++line) {
        Go(line);
        Tick();
        if (PageErases() > 0) pageLines.push_back(line);
        // Drawing ahead erases two single rows before it writes the next page's first two lines.
        // Two erases beyond the page erases therefore mark it, whether or not a page was turned in
        // the same tick.
        if (surface.OpsOf(SurfaceOpKind::Erase).size() == 2u + PageErases()) aheadLines.push_back(line);
    }
    EXPECT_EQ(pageLines, (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(aheadLines, (std::vector<int>{3, 7}));
    EXPECT_EQ(app.kar.display.KarNextRedrawLine, 12);
}

TEST_F(Style1Test, PageDrawAndDrawAheadInOneCall) {
    Go(3);
    Tick();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"line 0", "line 1", "line 2", "line 3", "line 4", "line 5"}));
    auto erases = surface.OpsOf(SurfaceOpKind::Erase);
    ASSERT_EQ(erases.size(), 3u);
    // The first erase is the page. The row rectangles are numbered one higher than the slots: slot
    // 0 lies in LyricRowRect[1] and slot 1 in LyricRowRect[2].
    EXPECT_EQ(erases[1].rect.top, app.kar.display.LyricRowRect[1].top);
    EXPECT_EQ(erases[2].rect.top, app.kar.display.LyricRowRect[2].top);
    auto drawn = surface.OpsOf(SurfaceOpKind::DrawText);
    EXPECT_EQ(drawn[4].y, 160);
    EXPECT_EQ(drawn[5].y, 227);
    EXPECT_EQ(drawn[3].y, 360);
    EXPECT_EQ(drawn[4].x, 400 - 30);   // "line 4" centred on its 60 px
    EXPECT_TRUE(app.song.lyric.KarSungText[0].empty());
    EXPECT_FALSE(app.kar.display.KarPageFresh);
}

TEST_F(Style1Test, OverpaintCoversTheSlotsUpToTheRow) {
    auto& sung = app.song.lyric.KarSungText;
    Go(0);
    Tick();
    // Row 1 is never flagged in this test, yet its slot is repainted as well: the overpaint runs
    // from slot 0 up to the current row.
    Go(2);
    sung[0] = "line 0";
    sung[1] = "line 1";
    sung[2] = "li";
    Tick();
    EXPECT_EQ(SungSlots(), (std::vector<int>{0, 1, 2}));
    auto last = surface.OpsOf(SurfaceOpKind::DrawSung).back();
    EXPECT_EQ(last.text, "line 2");
    // The overpaint gets the whole line and a boundary in pixels, not a cut string: "li" is 2
    // characters of 10 px, so the sung colour ends at 20.
    EXPECT_EQ(last.boundary, 20);
    EXPECT_EQ(last.color, kRed);
    EXPECT_EQ(last.y, 293);

    // Once the next page's lines stand in slots 0 and 1, slot 1 is left alone
    // and slot 0 has nothing sung.
    Go(3);
    sung[3] = "line";
    Tick();
    EXPECT_EQ(SungSlots(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::DrawSung)[0].boundary, 0);
    // The sung part never exceeds the shown line, even when the sung text does.
    sung[3] = "line 3 and a lot more than the line";
    Tick();
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::DrawSung).back().boundary, 60);
}

TEST_F(Style1Test, SecondColourSetLinesAreCentredOnTheShownText) {
    app.song.lyric.KarLines[0] = "&abcd";
    Go(0);
    // The sung text carries the marker too. It has to be stripped before measuring, or the
    // boundary would be 30 instead of the 20 px of "ab".
    app.song.lyric.KarSungText[0] = "&ab";
    Tick();
    auto first = surface.OpsOf(SurfaceOpKind::DrawText)[0];
    EXPECT_EQ(first.text, "abcd");
    // Centring uses the 40 px left without the marker: 400 - 20 = 380. Measuring the raw "&abcd"
    // would give 375.
    EXPECT_EQ(first.x, 380);
    EXPECT_EQ(first.color, LyricColor(app.core.opt.KarTextColor[1]));
    auto s = surface.OpsOf(SurfaceOpKind::DrawSung)[0];
    EXPECT_EQ(s.color, LyricColor(app.core.opt.KarSungColor[1]));
    EXPECT_EQ(s.boundary, 20);
    EXPECT_EQ(app.kar.display.LyricTextWidth[0], 40);
    // The next line goes back to the first set.
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::DrawText)[1].color, LyricColor(app.core.opt.KarTextColor[0]));
}

TEST_F(Style1Test, EmptyMidiLinesTakeTheWidthOfTheLineBelow) {
    // The borrowed width is that of the next line's own text and does not cascade. For MIDI, slot
    // 1 takes the 50 px of "fives" and starts at 400 - 25 = 375, while slot 0 has an empty line
    // below and stays 0. For audio nothing is borrowed, so slot 1 starts at the centre, 400.
    struct Case {
        int kind;
        std::array<int, 4> widths;
        int slot1x;
    } cases[] = {{kKindMidi, {0, 50, 50, 70}, 375}, {kKindAudio, {0, 0, 50, 70}, 400}};
    for (const Case& c : cases) {
        app.media.SongKind = c.kind;
        app.song.lyric.SyncCount = 4;
        auto& lines = app.song.lyric.KarLines;
        lines[0] = "";
        lines[1] = "";
        lines[2] = "fives";
        lines[3] = "sevenss";
        app.song.lyric.KarCurLine = 0;
        app.song.lyric.SyncCurLine = 0;
        // The line is 0 in both passes, so the flag on row 0, not a change of line, signals that
        // the page must be laid out again.
        SetKarRowDirty(app.song.lyric, 0, true);
        Tick();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(app.kar.display.LyricTextWidth[k], c.widths[k]) << c.kind;
        EXPECT_EQ(app.kar.display.LyricTextPos[1].Left, c.slot1x) << c.kind;
    }
}

// The page mark goes straight from 4 to 104 in one call. The 24 pages between are skipped, not
// drawn one after the other, and the next tick on the same line erases nothing.
TEST_F(Style1Test, ForwardJumpDrawsOnePage) {
    Go(2);
    Tick();
    ASSERT_EQ(app.kar.display.KarNextRedrawLine, 4);
    app.song.lyric.KarCurLine = 100;   // no row flag: a jump inside the model
    Tick();
    EXPECT_EQ(PageErases(), 1);
    EXPECT_EQ(app.kar.display.KarNextRedrawLine, 104);
    EXPECT_TRUE(Texts().empty());   // lines 100 to 103 are empty: nothing to draw
    Tick();
    EXPECT_EQ(PageErases(), 0);
}

TEST_F(Style1Test, FitModesOnALineTwiceTooWide) {
    const std::string wide(160, 'w');   // 1,600 px on 800
    for (int mode : {0, 1, 2}) {
        app.core.opt.KarFitMode = mode;
        app.song.lyric.KarLines[0] = wide;
        app.song.lyric.KarSungText[0] = std::string(80, 'w');
        Go(0);
        Tick();
        auto texts = surface.OpsOf(SurfaceOpKind::DrawText);
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0].x, 0) << mode;   // moved to the row's Left
        EXPECT_EQ(texts[0].fitLive, mode != 0) << mode;
        // The fit covers the one line that is too wide. The line after it is drawn in the plain 36
        // pt font again.
        EXPECT_FALSE(texts[1].fitLive) << mode;
        EXPECT_DOUBLE_EQ(texts[1].font.pointSize, 36) << mode;
        auto sungOps = surface.OpsOf(SurfaceOpKind::DrawSung);
        // The overpaint is fitted like the text below it; otherwise the sung colour would not lie
        // on the same glyphs.
        EXPECT_EQ(sungOps[0].fitLive, mode != 0);
        EXPECT_EQ(sungOps[0].x, 0);
        if (mode == 1) {
            // Mode 1 shrinks by the overflow ratio: 36 * 800 / 1600 = 18.
            EXPECT_DOUBLE_EQ(texts[0].font.pointSize, 18);
        }
        if (mode == 2) {
            // Mode 2 narrows the glyphs: 800 / 1600 * 10 = 5 is raised to 8, and 8 / 1.25 rounds
            // to 6 px a character, which is 0.6 of the usual 10. The cell height is 36 * 1.5 = 54.
            EXPECT_EQ(texts[0].font.cellHeight, 54);
            EXPECT_DOUBLE_EQ(texts[0].font.scaleX, 0.6);
            EXPECT_EQ(sungOps[0].boundary, 480);   // 80 characters at 6 px
        }
        EXPECT_FALSE(surface.FitLive());
    }
}

TEST_F(Style1Test, BallFollowsTheSungPartInFitModeZero) {
    app.core.opt.BallBnc = true;
    app.core.opt.KarFitMode = 0;
    app.song.lyric.KarLines[0] = "abcdef";
    app.song.lyric.KarSungText[0] = "abc";
    struct Case {
        bool beat;
        platform::ColorRef color;
    } cases[] = {{true, kWhite}, {false, kRed}};
    for (const Case& c : cases) {
        app.seq.BeatBlink = c.beat;
        Go(0);
        Tick();
        EXPECT_TRUE(surface.ball.visible);
        // The ball stands at the line's left edge plus the sung width: "abcdef" starts at 400 - 30
        // = 370, and "abc" adds 30. Its height is 20 px above the slot top of 160.
        EXPECT_EQ(surface.ball.x, 370 + 30);
        EXPECT_EQ(surface.ball.y, 140);
        EXPECT_EQ(surface.ball.color, c.color);
    }
    // An 85-character sung part: the ball stands at its real end.
    app.song.lyric.KarLines[0] = std::string(85, 'a');
    app.song.lyric.KarSungText[0] = app.song.lyric.KarLines[0];
    Go(0);
    Tick();
    // The line is 850 px wide on 800, so it starts at 0 and the ball goes past the right edge. In
    // mode 0 nothing is shrunk and the position is not clamped.
    EXPECT_EQ(surface.ball.x, 850);

    // Hidden, or a fit mode that may shrink lines: the ball stays where it is.
    for (int mode : {1, 2}) {
        app.core.opt.KarFitMode = mode;
        Tick();
        EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::SetBall).empty()) << mode;
    }
    app.core.opt.KarFitMode = 0;
    app.kar.display.BallHidden = true;
    Tick();
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::SetBall).empty());
}

TEST_F(Style1Test, BallOverASongWithoutLyrics) {
    app.core.opt.BallBnc = true;
    app.core.opt.KarFitMode = 0;
    for (auto& l : app.song.lyric.KarLines) l.clear();
    Go(0);
    Tick();
    EXPECT_TRUE(Texts().empty());
    // An empty line has no width, so its left edge is the centre and no sung part is added.
    EXPECT_EQ(surface.ball.x, 400);
    EXPECT_EQ(surface.ball.y, 140);
}

TEST_F(Style1Test, GatekeepingStopsTheRenderer) {
    app.song.ChordsLoaded = 1;
    app.kar.display.ChordBarCellTexts = {"C", "G", "Am", "F"};
    // All four conditions keep the surface untouched, but they act at different depths: with CDG
    // present the chord grid is still refreshed, while the other three stop the call before that
    // step.
    struct Case {
        const char* name;
        void (*set)(App&, lyric_test::RecordingHost&);
        bool gridRefreshed;
    } cases[] = {
        {"logo", [](App&, lyric_test::RecordingHost& h) { h.imageLogo = true; }, false},
        {"dj", [](App&, lyric_test::RecordingHost& h) { h.djPanel = true; }, false},
        {"ticklock", [](App& a, lyric_test::RecordingHost&) { a.seq.TickLock = true; }, false},
        {"cdg", [](App& a, lyric_test::RecordingHost&) { a.seq.peers.CdgPresent = true; }, true},
    };
    // Each case gets its own App, host and surface, so a condition set for one cannot block the
    // next. The row is flagged before set() runs, so there is a line waiting to be drawn.
    for (const Case& c : cases) {
        App fresh;
        lyric_test::RecordingHost h;
        RecordingSurface s;
        fresh.kar.display.Host = &h;
        fresh.kar.MainSurface = &s;
        fresh.media.SongKind = kKindMidi;
        fresh.song.ChordsLoaded = 1;
        fresh.kar.display.ChordBarCellTexts = {"C", "G"};
        fresh.song.lyric.KarLines[0] = "text";
        SetKarRowDirty(fresh.song.lyric, 0, true);
        c.set(fresh, h);
        DrawLyricsMode1(fresh);
        EXPECT_TRUE(s.ops.empty()) << c.name;
        EXPECT_EQ(h.gridTextWrites > 0, c.gridRefreshed) << c.name;
    }
}

TEST_F(Style1Test, SheetModeErasesOnLineChangesAndRunsTheChordStep) {
    app.media.SongTextFile = "song.txt";
    app.song.ChordsLoaded = 1;
    app.kar.display.ChordBarCellTexts = {"C", "G", "Am", "F"};
    for (int kind : {kKindMidi, kKindAudio}) {
        app.media.SongKind = kind;
        app.kar.display.KarNextRedrawLine = 0;
        app.song.lyric.SyncCurLine = 7;   // the sheet follows KarCurLine for audio too
        Go(0);
        Tick();
        EXPECT_EQ(PageErases(), 1);
        EXPECT_TRUE(Texts().empty());
        // In sheet mode the mark moves by one line and not by four, so the area is erased at each
        // new line. No lyric text is drawn.
        EXPECT_EQ(app.kar.display.KarNextRedrawLine, 1);
        Tick();
        EXPECT_EQ(PageErases(), 0);
        // No row is flagged here: the change of line alone brings the erase.
        app.song.lyric.KarCurLine = 1;
        Tick();
        EXPECT_EQ(PageErases(), 1);
        EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::DrawSung).empty());
    }
    // The fourth chord has reached the host's grid, so the chord step runs even though sheet mode
    // draws no lyrics.
    EXPECT_EQ(host.grid[3], "F");
}

TEST_F(Style1Test, AudioSongs) {
    app.media.SongKind = kKindAudio;
    // Without sync points the caption takes the place of the first row, and each tick flips
    // BeatBlink: false, true, false.
    app.song.lyric.SyncCount = 0;
    host.caption = "My Song";
    app.seq.BeatBlink = false;
    Tick();
    EXPECT_EQ(app.song.lyric.KarRowText[0], "My Song");
    EXPECT_TRUE(app.seq.BeatBlink.load());
    Tick();
    EXPECT_FALSE(app.seq.BeatBlink.load());

    // Synced: the line is SyncCurLine.
    app.song.lyric.SyncCount = 10;
    app.song.lyric.SyncCurLine = 5;
    app.song.lyric.KarCurLine = 0;
    app.song.lyric.KarSungText[1] = "li";
    Tick();
    EXPECT_EQ(Texts()[0], "line 4");
    EXPECT_EQ(SungSlots(), (std::vector<int>{0, 1}));
}

TEST_F(Style1Test, HostileLinesNeverLeaveAFitOrReadOutside) {
    app.core.opt.KarTextEffect = 2;
    auto& l = app.song.lyric;
    l.KarLines[4092] = std::string(5000, 'x');
    l.KarLines[4093] = "&&&";
    l.KarLines[4094] = "&";
    // The length is given because the text has a NUL after its first letter, where a plain C
    // string would end. The 14 bytes are 3 single bytes, 10 bytes of multi-byte UTF-8 and the
    // literal's own terminator.
    l.KarLines[4095] = std::string("a\0b\xd7\xa9\xd7\x9c\xcc\x81\xf0\x9f\x8e\xa4", 14);
    l.KarLines[4096] = "last";
    for (int line : {4092, 4094, 4095, 4096, 5000}) {
        // The sung text is longer than any of the lines, so the boundary must be held to the shown
        // text, down to 0 for an empty one.
        l.KarSungText[line % 4] = std::string(6000, 'y');
        Go(line);
        Tick();
        EXPECT_FALSE(surface.FitLive()) << line;
        EXPECT_FALSE(app.kar.display.LyricFitLive) << line;
        // Each boundary is compared with the width in the font recorded for that operation,
        // because a fitted line is narrower than the same text at the normal size.
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::DrawSung))
            EXPECT_LE(op.boundary, surface_test::FakeMetrics::Advance(op.font, op.text, -1));
    }
    // DrawLyricsMode1 swallows exceptions and logs them, so an error inside it would show up only
    // in this list.
    EXPECT_TRUE(app.core.debug.Entries().empty());
}

class ThrowingSurface : public RecordingSurface {
public:
    bool fail = true;
    void DrawText(int x, int y, const std::string& t, platform::ColorRef c) override {
        // The throw comes before the base class records anything, so a failed draw leaves no
        // DrawText in the log.
        if (fail) throw std::runtime_error("no device");
        RecordingSurface::DrawText(x, y, t, c);
    }
};

TEST(Style1Errors, AnErrorEndsTheCallQuietly) {
    App app;
    lyric_test::RecordingHost host;
    ThrowingSurface surface;
    app.kar.display.Host = &host;
    app.kar.MainSurface = &surface;
    ApplyCustomLyricFont(app);
    app.media.SongKind = kKindMidi;
    app.song.lyric.KarLines[0] = std::string(200, 'x');   // fitted, then the draw fails
    SetKarRowDirty(app.song.lyric, 0, true);
    DrawLyricsMode1(app);
    // The exception does not reach the caller. It becomes one debug entry named after the
    // function, and the fit is undone on the way out.
    ASSERT_EQ(app.core.debug.Entries().size(), 1u);
    EXPECT_EQ(app.core.debug.Entries()[0].where, "DrawLyricsMode1");
    EXPECT_FALSE(surface.FitLive());
    surface.fail = false;
    SetKarRowDirty(app.song.lyric, 0, true);
    DrawLyricsMode1(app);
    EXPECT_EQ(app.core.debug.Entries().size(), 1u);
    // The log was never cleared, but failed draws are not recorded, so these operations come from
    // the second call: the renderer works again after an error.
    EXPECT_FALSE(surface.OpsOf(SurfaceOpKind::DrawText).empty());
}

TEST(Style1Register, StyleOneIsRegistered) {
    App app;
    RegisterMainLyricRenderers(app);
    // The renderer table is indexed by style number, so style 1 fills entry 1 and entry 0 stays
    // empty.
    EXPECT_TRUE(static_cast<bool>(app.kar.renderers.main[1]));
    EXPECT_FALSE(static_cast<bool>(app.kar.renderers.main[0]));
}

}  // namespace
}  // namespace zv
