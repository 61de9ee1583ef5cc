// The paged main-window styles on a recording surface: styles 2 and 3 (four
// lines, four more reduced below, chords over the lines in style 3) and
// style 5 (six lines). Stage 1280 × 720 at 36 pt: row tops 120 ... 520.

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/main_styles.h"
#include "karaoke/style1.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/karaoke/main_stage.h"
#include "tests/support/recording_lyric_host.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

namespace zv {
namespace mode2_test {

using surface_test::FakeMetrics;
using surface_test::RecordingSurface;
using surface_test::SurfaceOp;
using surface_test::SurfaceOpKind;

// Runs the paged main-window lyric renderers on a surface that logs its drawing calls and compares
// positions, colours, fonts and erases with expected pixels. A test changes options or lines on
// the staged App, moves with Go, renders with Tick and queries the log of that tick. App and
// surface keep their state between ticks, so a page draw can be told from a tick that leaves the
// page standing. Widths count 10 px per character: "aaaa" measures 40 and starts at (1280 - 40) /
// 2 = 620.
class PagedStyleTest : public ::testing::Test {
protected:
    PagedStyleTest() : surface(1280, 720) {
        main_stage::StageMain(app, host, 0);
        app.kar.MainSurface = &surface;
        app.core.opt.LyricDisplayStyle = 2;
        const char* lines[] = {"aaaa", "", "bb", "", "cccccc", "d", "", ""};
        for (int i = 0; i < 8; ++i) app.song.lyric.KarLines[i] = lines[i];
    }
    void Go(int line) {
        main_stage::GoToLine(app, line);
        app.song.lyric.SyncCurLine = line;
    }
    void Tick(void (*renderer)(App&)) {
        surface.ClearLog();
        renderer(app);
    }
    std::vector<std::pair<int, int>> TextOrigins() const {
        std::vector<std::pair<int, int>> out;
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::DrawText)) out.push_back({op.x, op.y});
        return out;
    }
    // Takes an erase that starts at y = 10 as the page erase; one starting at another height does
    // not count as a page turn.
    int PageErases() const {
        int n = 0;
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::Erase)) n += op.rect.top == 10 ? 1 : 0;
        return n;
    }

    App app;
    lyric_test::RecordingHost host;
    RecordingSurface surface;
};

TEST_F(PagedStyleTest, Style2PageOfFourLinesAndTwoReducedRows) {
    Go(0);
    Tick(DrawLyricsMode2);
    const auto& d = app.kar.display;
    EXPECT_EQ((std::vector<int>(d.LyricTextWidth.begin(), d.LyricTextWidth.begin() + 4)),
              (std::vector<int>{40, 20, 20, 0}));
    const int xs[4] = {620, 630, 630, 640};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(d.LyricTextPos[k].Left, xs[k]) << k;
        EXPECT_EQ(d.LyricTextPos[k].Top, 120 + 80 * k) << k;
    }
    // Empty lines draw nothing.
    EXPECT_EQ(TextOrigins(), (std::vector<std::pair<int, int>>{{620, 120}, {630, 280}}));
    const auto rects = surface.OpsOf(SurfaceOpKind::TextRect);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].text, "cccccc\r\nd");
    EXPECT_EQ(rects[0].flags, platform::kTextCenter | platform::kTextWordBreak);
    EXPECT_EQ(rects[0].rect.top, 440);
    EXPECT_EQ(rects[0].rect.bottom, 520);
    EXPECT_EQ(rects[0].color, LyricColor(app.core.opt.KarShadowColor));
    EXPECT_EQ(rects[1].rect.left, -1);
    EXPECT_EQ(rects[1].rect.top, 441);
    EXPECT_EQ(rects[1].color, LyricColor(app.core.opt.KarNextLineColor));
    for (const SurfaceOp& op : rects) EXPECT_EQ(RecordingSurface::Px(op), 29);
    EXPECT_EQ(FakeMetrics::PixelSize(surface.Font()), 48);
}

TEST_F(PagedStyleTest, AudioPagesKeepEmptyWidthsAndUnsungSetZero) {
    app.media.SongKind = kKindAudio;
    app.song.lyric.SyncCount = 4;
    app.song.lyric.KarLines[0] = "&aaa";
    Go(0);
    Tick(DrawLyricsMode2);
    const auto& d = app.kar.display;
    EXPECT_EQ((std::vector<int>(d.LyricTextWidth.begin(), d.LyricTextWidth.begin() + 4)),
              (std::vector<int>{30, 0, 20, 0}));
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::DrawText)[0].color, LyricColor(app.core.opt.KarTextColor[0]));
}

TEST_F(PagedStyleTest, Style3DrawsChordLinesAndReachedChordsButNoBall) {
    app.core.opt.LyricDisplayStyle = 3;
    app.core.opt.BallBnc = true;
    app.song.ChordsLoaded = -1;
    auto& chords = app.kar.chords;
    for (int i = 0; i < 4; ++i) chords.ChordLineTexts[i] = "C   F   G   ";
    chords.ChordRowTexts[0] = "C   F";
    Go(0);
    Tick(DrawLyricsMode2);
    std::vector<std::pair<int, int>> chordOrigins;
    for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::DrawText))
        if (op.color == LyricColor(app.core.opt.ChrdColBk)) {
            chordOrigins.push_back({op.x, op.y});
            EXPECT_EQ(RecordingSurface::Px(op), 24);
        }
    EXPECT_EQ(chordOrigins, (std::vector<std::pair<int, int>>{{620, 104}, {630, 184}, {630, 264}, {640, 344}}));
    // Go is not called between the ticks, so the second pass shows that reached chords are painted
    // again without a line change.
    for (int tick = 0; tick < 2; ++tick) {
        std::vector<SurfaceOp> reached;
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::DrawSung))
            if (op.color == LyricColor(app.core.opt.ChrdCol)) reached.push_back(op);
        ASSERT_EQ(reached.size(), 1u);
        EXPECT_EQ(reached[0].x, 620);
        EXPECT_EQ(reached[0].y, 104);
        EXPECT_EQ(reached[0].text, "C   F");
        EXPECT_EQ(RecordingSurface::Px(reached[0]), 24);
        Tick(DrawLyricsMode2);
    }
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::SetBall).empty());
    EXPECT_FALSE(app.kar.display.BallVisible);
    // Without chords loaded style 3 draws no chord line.
    app.song.ChordsLoaded = 0;
    Go(0);
    Tick(DrawLyricsMode2);
    for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::DrawText))
        EXPECT_NE(op.color, LyricColor(app.core.opt.ChrdColBk));
}

TEST_F(PagedStyleTest, ASeekFarAheadDrawsOnePage) {
    for (void (*renderer)(App&) : {DrawLyricsMode2, DrawLyricsMode5}) {
        app.kar.display.KarNextRedrawLine = 0;
        Go(2);
        Tick(renderer);
        EXPECT_EQ(app.kar.display.KarNextRedrawLine, 4);
        // Writing the line directly touches no redraw flag, so the page turns because 100 has
        // passed the threshold of 4. The new threshold is (100 / 4 + 1) * 4 = 104, reached with a
        // single erase and not one for each page skipped.
        app.song.lyric.KarCurLine = 100;
        Tick(renderer);
        EXPECT_EQ(PageErases(), 1);
        EXPECT_EQ(app.kar.display.KarNextRedrawLine, 104);
        Tick(renderer);
        EXPECT_EQ(PageErases(), 0);
    }
}

TEST_F(PagedStyleTest, APageAtTheLastLinesCompletesAndLeavesNoReducedFont) {
    for (void (*renderer)(App&) : {DrawLyricsMode2, DrawLyricsMode5}) {
        app.song.lyric.KarLines[4092] = "last page";
        Go(4092);
        Tick(renderer);
        EXPECT_EQ(FakeMetrics::PixelSize(surface.Font()), 48);
        EXPECT_FALSE(surface.FitLive());
        EXPECT_EQ(app.kar.display.LyricTextWidth[0], 90);
        EXPECT_TRUE(app.core.debug.Entries().empty());
        const size_t expected = renderer == DrawLyricsMode2 ? 4u : 0u;
        EXPECT_EQ(surface.OpsOf(SurfaceOpKind::TextRect).size(), expected);
    }
}

TEST_F(PagedStyleTest, Style5ShowsSixLinesAndTurnsEveryFour) {
    app.core.opt.KarTextEffect = 1;
    Go(0);
    Tick(DrawLyricsMode5);
    std::vector<std::pair<int, int>> lines;
    const auto texts = surface.OpsOf(SurfaceOpKind::DrawText);
    for (size_t i = 0; i < texts.size(); i += 2) {   // shadow, then text
        EXPECT_EQ(texts[i].x, texts[i + 1].x - 2);
        // The shadow lies 2 px left of its text and 2 px below it, except on the top row at y =
        // 120, where it is not lowered.
        EXPECT_EQ(texts[i].y, texts[i + 1].y + (texts[i + 1].y == 120 ? 0 : 2));
        lines.push_back({texts[i + 1].x, texts[i + 1].y});
    }
    // Empty lines are not drawn; their origins still say where they stand.
    EXPECT_EQ(lines, (std::vector<std::pair<int, int>>{{620, 120}, {630, 280}, {610, 440}, {635, 520}}));
    const auto& pos = app.kar.display.LyricTextPos;
    const int xs[6] = {620, 640, 630, 640, 610, 635};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(pos[k].Left, xs[k]) << k;
    Go(4);
    Tick(DrawLyricsMode5);
    EXPECT_EQ(PageErases(), 1);
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::DrawText)[1].text, "cccccc");
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::DrawText)[1].y, 120);
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::DrawText)[3].text, "d");
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::DrawText)[3].y, 200);
}

TEST_F(PagedStyleTest, Style5AudioWithoutSyncDrawsNothingAtAll) {
    app.media.SongKind = kKindAudio;
    app.song.lyric.SyncCount = 0;
    // The grid is visible and has a cell to show, so a zero write count means the renderer skips
    // its grid work too, not just the lyrics.
    host.chordGridVisible = true;
    app.song.ChordsLoaded = -1;
    app.kar.display.ChordBarCellTexts[0] = "Am";
    const bool blink = app.seq.BeatBlink.load();
    Go(0);
    Tick(DrawLyricsMode5);
    EXPECT_TRUE(surface.ops.empty());
    EXPECT_EQ(host.gridTextWrites, 0);
    EXPECT_EQ(app.seq.BeatBlink.load(), blink);
}

TEST_F(PagedStyleTest, NoLyricsPutTheBallAtTheCentreOfRowZero) {
    app.core.opt.BallBnc = true;
    for (int i = 0; i < 8; ++i) app.song.lyric.KarLines[i].clear();
    for (void (*renderer)(App&) : {DrawLyricsMode2, DrawLyricsMode5}) {
        Go(0);
        Tick(renderer);
        // A line of width 0 starts at the centre, 1280 / 2 = 640, and the ball sits 20 px above
        // the row top, 120 - 20 = 100.
        EXPECT_EQ(app.kar.display.BallX, 640);
        EXPECT_EQ(app.kar.display.BallY, 100);
    }
}

// Ruling on persistence: the audio page empties the row before the current
// one, and the style must not paint that row back to unsung.
TEST_F(PagedStyleTest, SungRowsStaySungWhenTheirSungTextIsEmptied) {
    app.media.SongKind = kKindAudio;
    app.song.lyric.SyncCount = 5;
    const char* lines[] = {"one one", "two two", "three", "four"};
    for (int i = 0; i < 4; ++i) app.song.lyric.KarLines[i] = lines[i];
    auto& sung = app.song.lyric.KarSungText;
    for (void (*renderer)(App&) : {DrawLyricsMode5, DrawLyricsMode1}) {
        app.core.opt.LyricDisplayStyle = renderer == DrawLyricsMode5 ? 5 : 1;
        Go(0);
        sung = {};
        sung[0] = "one one";
        Tick(renderer);
        Go(1);
        sung[1] = "two two";
        Tick(renderer);
        Go(2);
        sung[1].clear();   // the audio page empties the row before the current one
        sung[2] = "th";
        Tick(renderer);
        const int slot1 = renderer == DrawLyricsMode5 ? 1 : 1;
        ASSERT_TRUE(surface.sungSpans.count(slot1));
        EXPECT_EQ(surface.sungSpans.at(slot1).width, 70);   // "two two" still wholly sung
    }
}

}  // namespace mode2_test
}  // namespace zv
