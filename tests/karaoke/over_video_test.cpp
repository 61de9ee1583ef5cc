// Lyrics over a background video on two recording strips: the main window's
// (1280 wide, 36 pt) and the monitor's (1920 wide, 62 pt).

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/over_video.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "sequencer/sequencer_state.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "tests/support/recording_lyric_host.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace over_video_test {

using surface_test::FakeMetrics;
using surface_test::RecordingSurface;
using surface_test::SurfaceOp;
using surface_test::SurfaceOpKind;

// Checks the lyric strips laid over a background video, one for the main window and one for the
// monitor, both drawn by the same call. Go moves to a line and marks its row dirty, and Tick
// empties both logs and draws once, so a log holds exactly one tick. A strip is erased and redrawn
// when the line changes, when the monitor appears or after a reset of the lyrics. The last tests
// reach the drawing through the renderer table and measure the strip height on the main surface.
class OverVideoTest : public ::testing::Test {
protected:
    // The main strip is built for a line of 48 px and a next line of 24 px, which are 36 and 18
    // pt.
    OverVideoTest() : mainStrip(1280, VideoLyricStripHeight(48, 24)), monitorStrip(1920, 300) {
        host.width = 1280;
        host.height = 720;
        app.kar.display.Host = &host;
        app.kar.MainVideoLyricBox = &mainStrip;
        app.kar.MonitorVideoLyricBox = &monitorStrip;
        app.kar.monitor.KarMonFontSize = 62;
        ApplyCustomLyricFont(app);
        app.media.SongKind = kKindMidi;
        app.song.lyric.KarLines[0] = "&Hi there";
        app.song.lyric.KarLines[1] = "next line";
        app.song.lyric.KarLines[2] = "third";
    }
    // The dirty flags exist for four rows only, so the line number is taken modulo 4.
    void Go(int line) {
        app.song.lyric.KarCurLine = line;
        SetKarRowDirty(app.song.lyric, line % 4, true);
    }
    void Tick() {
        mainStrip.ClearLog();
        monitorStrip.ClearLog();
        DrawLyricsOverVideo(app);
    }
    static int Erases(const RecordingSurface& s) { return static_cast<int>(s.OpsOf(SurfaceOpKind::Erase).size()); }

    App app;
    lyric_test::RecordingHost host;
    RecordingSurface mainStrip;
    RecordingSurface monitorStrip;
};

// The next line starts at 74 or at the height of the current line, whichever is larger, and the
// strip adds two rows of the next line's height: 74 + 2 * 24 = 122. The monitor's next line has
// three quarters of the point size without the fraction: 62 gives 46.5, so 46. Very large sizes
// stop at 191 and negative ones at 0.
TEST_F(OverVideoTest, StripHeightAndNextLineTop) {
    EXPECT_EQ(VideoLyricStripHeight(48, 24), 122);   // 36 pt, the next line at 18 pt
    EXPECT_EQ(OverVideoNextLineTop(48), 74);
    EXPECT_EQ(OverVideoNextLineTop(97), 97);          // a big monitor font pushes the next line down
    EXPECT_EQ(VideoLyricStripHeight(83, 61), 83 + 122);
    EXPECT_EQ(OverVideoMonitorNextPt(62), 46);
    EXPECT_EQ(OverVideoMonitorNextPt(1000), 191);
    EXPECT_EQ(OverVideoMonitorNextPt(-4), 0);
}

// Unlike the monitor styles, the strips draw the marker as ordinary text. "&Hi there" has 9
// characters and 90 px, so it starts at (1280 - 90) / 2 = 595 and at (1920 - 90) / 2 = 915. For
// the same reason colour set 0 is used and the sung part counts 3 characters with the marker.
TEST_F(OverVideoTest, MainAndMonitorStripsShowTheLineAsStoredAndTheNextBelow) {
    // Without this the monitor's strip would stay empty and the second case would find no text.
    app.kar.monitor.KarMonVisible = true;
    Go(0);
    app.song.lyric.KarSungText[0] = "&Hi";
    Tick();
    const Settings& o = app.core.opt;
    struct Case {
        RecordingSurface* strip;
        int x, px, nextTop, nextPx;
    } cases[] = {{&mainStrip, 595, 48, 74, 24}, {&monitorStrip, 915, 83, 83, 61}};
    for (const Case& c : cases) {
        const auto texts = c.strip->OpsOf(SurfaceOpKind::DrawText);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x, c.x);
        EXPECT_EQ(texts[0].y, 0);
        EXPECT_EQ(texts[0].text, "&Hi there");
        EXPECT_EQ(texts[0].color, LyricColor(o.KarTextColor[0]));
        EXPECT_EQ(RecordingSurface::Px(texts[0]), c.px);
        const auto rects = c.strip->OpsOf(SurfaceOpKind::TextRect);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].rect.top, c.nextTop);
        EXPECT_EQ(rects[0].rect.right, c.strip->Width());
        EXPECT_EQ(rects[0].flags, platform::kTextCenter | platform::kTextWordBreak);
        EXPECT_EQ(rects[0].text, "next line");
        EXPECT_EQ(RecordingSurface::Px(rects[0]), c.nextPx);
        // The next line is drawn in a smaller font on the same surface. If that font stayed set,
        // the sung part and the next tick would be drawn too small.
        EXPECT_EQ(FakeMetrics::PixelSize(c.strip->Font()), c.px);   // the smaller size is gone again
        const auto sung = c.strip->OpsOf(SurfaceOpKind::DrawSung);
        ASSERT_EQ(sung.size(), 1u);
        EXPECT_EQ(sung[0].x, c.x);
        EXPECT_EQ(sung[0].sungChars, 3);   // "&Hi": a prefix of the line as stored
        EXPECT_EQ(sung[0].color, LyricColor(o.KarSungColor[0]));
    }
    EXPECT_EQ(app.kar.overVideo.OverVideoTextX, 595);
    EXPECT_EQ(app.kar.overVideo.OverVideoMonitorTextX, 915);
}

// Row 0 stays dirty through all 30 ticks, yet the strip is erased once. The strips must therefore
// remember by themselves what they have drawn and cannot rely on the flag being cleared.
TEST_F(OverVideoTest, StripsAreRedrawnOncePerLineAndWhenTheMonitorAppears) {
    Go(0);
    int mainErases = 0;
    for (int tick = 0; tick < 30; ++tick) {
        Tick();
        mainErases += Erases(mainStrip);
        EXPECT_EQ(Erases(monitorStrip), 0);   // the hidden monitor's strip is left alone
        EXPECT_TRUE(monitorStrip.ops.empty());
    }
    EXPECT_EQ(mainErases, 1);
    EXPECT_TRUE(app.song.lyric.KarRowDirty[0]);   // row 0's flag stays for the styles
    app.kar.monitor.KarMonVisible = true;
    Tick();
    // The monitor's appearance redraws both strips, not just the new one, and only in the first
    // tick after it.
    EXPECT_EQ(Erases(mainStrip), 1);
    EXPECT_EQ(Erases(monitorStrip), 1);
    EXPECT_EQ(monitorStrip.OpsOf(SurfaceOpKind::DrawText).size(), 1u);
    Tick();
    EXPECT_EQ(Erases(monitorStrip), 0);
    // A seek back starts the lyrics again: one redraw.
    Go(1);
    Tick();
    // The line is set directly here and not through Go, so no row is marked by the test. The
    // redraw has to come from the two reset calls, one for the song's progress and one for the
    // display.
    app.song.lyric.KarCurLine = 0;
    ResetLyricProgress(app.song);
    OnLyricProgressReset(app);
    Tick();
    EXPECT_EQ(Erases(mainStrip), 1);
    Tick();
    EXPECT_EQ(Erases(mainStrip), 0);
}

// Centring 2000 px on 1280 would give (1280 - 2000) / 2 = -360 and cut off the beginning of the
// line, so x is held at 0.
TEST_F(OverVideoTest, ALineWiderThanTheStripStartsAtItsLeftEdge) {
    app.song.lyric.KarLines[0] = std::string(200, 'w');   // 2,000 px on 1,280
    Go(0);
    Tick();
    EXPECT_EQ(mainStrip.OpsOf(SurfaceOpKind::DrawText)[0].x, 0);
}

// The chord grid is visible and has a chord to show, so a count of 0 writes means something. Each
// case undoes its own setting before the next, which leaves one reason at a time for drawing
// nothing. The write count is not reset in between.
TEST_F(OverVideoTest, SheetsCdgAndTheLogoLeaveStripsAndChordCellsAlone) {
    host.chordGridVisible = true;
    app.song.ChordsLoaded = -1;
    app.kar.display.ChordBarCellTexts[0] = "Am";
    struct Case {
        const char* what;
        std::function<void()> set, clear;
    } cases[] = {
        {"sheet", [&] { app.media.SongTextFile = "lyrics.txt"; }, [&] { app.media.SongTextFile.clear(); }},
        {"cdg", [&] { app.seq.peers.CdgPresent = true; }, [&] { app.seq.peers.CdgPresent = false; }},
        {"logo", [&] { host.imageLogo = true; }, [&] { host.imageLogo = false; }},
    };
    for (const Case& c : cases) {
        c.set();
        // A new line is due in each case, so an empty log shows that the condition held the
        // drawing back.
        Go(0);
        Tick();
        EXPECT_TRUE(mainStrip.ops.empty()) << c.what;
        EXPECT_EQ(host.gridTextWrites, 0) << c.what;
        c.clear();
    }
}

// Installing the engine fills in the renderer, and running it through the table has to reach the
// same drawing that the other tests call directly.
TEST_F(OverVideoTest, TheDisplayTickRoutesAVideoBackgroundHere) {
    InstallKaraokeEngine(app);
    EXPECT_TRUE(static_cast<bool>(app.kar.renderers.overVideo));
    Go(0);
    mainStrip.ClearLog();
    RunOverVideoRenderer(app);
    EXPECT_EQ(mainStrip.OpsOf(SurfaceOpKind::DrawText).size(), 1u);
}

}  // namespace over_video_test
}  // namespace zv

namespace zv {
namespace over_video_test {

// With no strip present the line is measured on the main surface. The next line keeps 24 px at
// each size tried, so only the current line can raise the total: 72 pt is 96 px, more than 74, and
// gives 96 + 48 = 144. Both 36 and 18 pt stay at 122.
TEST_F(OverVideoTest, TheMainStripIsTallEnoughForTheLineAndTwoNextRows) {
    app.kar.MainVideoLyricBox = nullptr;
    RecordingSurface stage(1280, 720);
    app.kar.MainSurface = &stage;
    struct Case {
        double pt;
        int height;
    } cases[] = {{36, 74 + 2 * 24}, {18, 74 + 2 * 24}, {72, 96 + 2 * 24}};
    for (const Case& c : cases) {
        app.kar.display.LyricFontPt = c.pt;
        // The surface starts with the font of this case, so the check below can tell whether
        // measuring put it back.
        stage.SetFont(MainLyricFont(app));
        const platform::FontSpec before = stage.BaseFont();
        EXPECT_EQ(MainVideoLyricStripHeight(app), c.height) << c.pt;
        EXPECT_EQ(stage.BaseFont().pointSize, before.pointSize);   // measuring leaves the font alone
    }
    // Without a surface to measure on, 36 pt must still give 122. Clearing the pointer also keeps
    // the app from holding on to the local surface once the test ends.
    app.kar.MainSurface = nullptr;
    app.kar.display.LyricFontPt = 36;
    EXPECT_EQ(MainVideoLyricStripHeight(app), 122);
}

}  // namespace over_video_test
}  // namespace zv
