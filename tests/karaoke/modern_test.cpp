// The Modern monitor style at 1920 x 1080: slot tops 257, 411, 589, 743.

#include "karaoke/modern.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/monitor_layout.h"
#include "media/media_state.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "tests/support/recording_main_view.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

namespace zv::modern_test {

using main_view_test::RecordingMainView;
using main_view_test::RecordingMonitorView;
using platform::SurfaceRect;
using surface_test::RecordingSurface;
using surface_test::SurfaceOp;
using surface_test::SurfaceOpKind;

// Checks a monitor style that shows four lines as two pairs, where the pair being sung stays put
// while the other is replaced by the lines to come. At sets the current line, clears the log and
// renders once; the helpers then pick texts by slot and erases by rectangle. Two values carried
// between ticks decide what is drawn: ExtMonNextRedrawLine, the line at which the page is next
// drawn, and ModernPrevLine, which tells a normal step from a jump. ResetLyricProgress clears the
// first and keeps the second.
constexpr uint32_t kToSing = 0xFFFFFF;
constexpr uint32_t kNext = 0x808080;
constexpr uint32_t kSung = 0x0000FF;
constexpr int kSlotTop[4] = {257, 411, 589, 743};

class ModernTest : public ::testing::Test {
protected:
    // Width and font size are set before LayoutMonitorLines so that the slots are laid out for
    // them. The second entry of each colour pair differs from the first, so taking the wrong set
    // would fail the colour checks.
    ModernTest() {
        InstallKaraokeEngine(app);
        app.kar.MonitorSurface = &surface;
        app.kar.tick.view = &main;
        app.kar.monitor.view = &monitor;
        app.kar.monitor.KarMonWidth = 1920;
        app.kar.monitor.KarMonFontSize = 62;
        app.media.SongKind = 1;
        Settings& o = app.core.opt;
        o.KarTextEffect = 0;
        o.KarTextColor = {static_cast<int>(kToSing), 0x00FFFF};
        o.KarNextLineColor = static_cast<int>(kNext);
        o.KarSungColor = {static_cast<int>(kSung), 0xFFFF00};
        LayoutMonitorLines(app, 7);
        for (int i = 0; i < 40; ++i) app.song.lyric.KarLines[static_cast<size_t>(i)] = "Line " + std::to_string(i);
        ResetLyricProgress(app.song);  // a song starts: every renderer draws its page
    }
    // Moves to line L as the lyric engine would and runs one monitor tick.
    void At(int32_t line) {
        app.song.lyric.KarCurLine = line;
        surface.ClearLog();
        DrawMonitorModern(app);
    }
    // Text drawn this tick at a slot's top, with its colour.
    std::vector<std::pair<std::string, uint32_t>> TextsAt(int slot) const {
        std::vector<std::pair<std::string, uint32_t>> out;
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::DrawText))
            if (op.y == kSlotTop[slot]) out.emplace_back(op.text, op.color);
        return out;
    }
    std::vector<SurfaceRect> Erases() const {
        std::vector<SurfaceRect> out;
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::Erase)) out.push_back(op.rect);
        return out;
    }
    static bool Same(const SurfaceRect& a, const SurfaceRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    bool WholeAreaErased() const {
        for (const SurfaceRect& r : Erases())
            if (Same(r, SurfaceRect{0, 20, 1920, 1070})) return true;
        return false;
    }

    using Texts = std::vector<std::pair<std::string, uint32_t>>;
    App app;
    RecordingSurface surface{1920, 1080};
    RecordingMainView main;
    RecordingMonitorView monitor;
};

TEST_F(ModernTest, PairsAreReplacedOnlyOnceSung) {
    At(0);
    EXPECT_EQ(TextsAt(0), (Texts{{"Line 0", kToSing}}));
    EXPECT_EQ(TextsAt(1), (Texts{{"Line 1", kToSing}}));
    EXPECT_EQ(TextsAt(2), (Texts{{"Line 2", kNext}}));
    EXPECT_EQ(TextsAt(3), (Texts{{"Line 3", kNext}}));

    At(1);
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::DrawText).empty());

    At(2);
    ASSERT_EQ(Erases().size(), 1u);
    EXPECT_TRUE(Same(Erases()[0], SurfaceRect{0, 257, 1920, 605}));
    EXPECT_EQ(TextsAt(0), (Texts{{"Line 4", kNext}}));
    EXPECT_EQ(TextsAt(1), (Texts{{"Line 5", kNext}}));
    EXPECT_EQ(TextsAt(2), (Texts{{"Line 2", kToSing}}));
    EXPECT_EQ(TextsAt(3), (Texts{{"Line 3", kToSing}}));

    At(3);
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::DrawText).empty());

    At(4);
    ASSERT_EQ(Erases().size(), 1u);
    EXPECT_TRUE(Same(Erases()[0], SurfaceRect{0, 589, 1920, 938}));
    EXPECT_EQ(TextsAt(0), (Texts{{"Line 4", kToSing}}));
    EXPECT_EQ(TextsAt(2), (Texts{{"Line 6", kNext}}));
    EXPECT_EQ(TextsAt(3), (Texts{{"Line 7", kNext}}));
    EXPECT_EQ(app.kar.monitor.ExtMonNextRedrawLine, 6);
}

TEST_F(ModernTest, RedrawThresholdIsTheNextEvenLine) {
    for (int32_t line : {0, 1, 2, 3, 4, 7, 10}) {
        ResetLyricProgress(app.song);
        At(line);
        EXPECT_EQ(app.kar.monitor.ExtMonNextRedrawLine, (line / 2 + 1) * 2) << line;
    }
}

TEST_F(ModernTest, JumpsEraseTheWholeAreaStepsOfTwoDoNot) {
    At(0);
    At(2);
    At(3);
    EXPECT_FALSE(WholeAreaErased());

    At(10);  // a seek forward
    EXPECT_TRUE(WholeAreaErased());
    EXPECT_EQ(TextsAt(0), (Texts{{"Line 12", kNext}}));
    EXPECT_EQ(TextsAt(1), (Texts{{"Line 13", kNext}}));
    EXPECT_EQ(TextsAt(2), (Texts{{"Line 10", kToSing}}));
    EXPECT_EQ(TextsAt(3), (Texts{{"Line 11", kToSing}}));

    At(9);   // backwards by one: erased; the page waits for the reset's redraw
    EXPECT_TRUE(WholeAreaErased());
    ResetLyricProgress(app.song);
    At(4);
    EXPECT_TRUE(WholeAreaErased());
    EXPECT_EQ(TextsAt(0), (Texts{{"Line 4", kToSing}}));
    EXPECT_EQ(TextsAt(2), (Texts{{"Line 6", kNext}}));

    At(6);
    EXPECT_FALSE(WholeAreaErased());
}

TEST_F(ModernTest, SungOverpaintCoversTheCurrentPairUpToTheCurrentLine) {
    auto& sung = app.song.lyric.KarSungText;
    struct Case {
        int32_t line;
        std::vector<int> slots;
    } cases[] = {{0, {0}}, {1, {0, 1}}, {2, {2}}, {3, {2, 3}}};
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) sung[static_cast<size_t>(i)] = "Line";
        At(c.line);
        std::vector<int> slots;
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::DrawSung)) {
            slots.push_back(op.slot);
            EXPECT_EQ(op.y, kSlotTop[op.slot]);
            EXPECT_EQ(op.sungChars, 4);
            EXPECT_EQ(op.color, kSung);
        }
        EXPECT_EQ(slots, c.slots) << c.line;
    }
}

TEST_F(ModernTest, UnsyncedAudioSongDrawsNothing) {
    app.media.SongKind = 2;
    app.song.lyric.SyncCount = 0;
    At(0);
    EXPECT_TRUE(surface.ops.empty());
}

TEST_F(ModernTest, BallSitsAtTheCurrentLineStartEvenWhenFitted) {
    app.core.opt.BallBnc = true;
    for (int mode : {0, 1, 2}) {
        app.core.opt.KarFitMode = mode;
        app.song.lyric.KarLines[1] = "Line 1";
        ResetLyricProgress(app.song);
        At(1);
        // No sung text is set here, so the ball stands at the left edge of the line, 20 px above
        // its slot: 411 - 20 = 391.
        EXPECT_EQ(surface.ball.x, app.kar.monitor.MonTextPos[1].Left) << mode;
        EXPECT_EQ(surface.ball.y, kSlotTop[1] - 20) << mode;
        EXPECT_TRUE(surface.ball.visible);

        app.song.lyric.KarLines[1] = std::string(300, 'w');  // 3000 px: fitted
        ResetLyricProgress(app.song);
        At(1);
        // 300 characters of 10 px exceed the 1920 px width, so the fitted line starts at the left
        // edge and the ball must use that 0 and not a negative centred position.
        EXPECT_EQ(surface.ball.x, 0) << mode;
        EXPECT_FALSE(surface.FitLive());
    }
    surface.ClearLog();
    app.core.opt.LyricDisplayStyle = 3;
    DrawMonitorModern(app);
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::SetBall).empty());
}

TEST_F(ModernTest, RedrawsOnceWhenTheMainRendererNeverClearsTheRowFlag) {
    // The main window's renderer is gated (DJ deck view shown) and leaves the
    // shared row-0 flag set: the monitor consumes only its own latch.
    At(1);
    EXPECT_FALSE(surface.OpsOf(SurfaceOpKind::DrawText).empty());
    EXPECT_TRUE(app.song.lyric.KarRowDirty[0]);
    At(1);
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::DrawText).empty());
}

TEST_F(ModernTest, ChordOnlyStyleClearsTheSharedRowFlag) {
    // Style 4 is the exception to the monitor leaving the shared row flag alone: here the flag
    // must be down after the tick.
    app.core.opt.LyricDisplayStyle = 4;
    At(0);
    EXPECT_FALSE(app.song.lyric.KarRowDirty[0]);
}

TEST_F(ModernTest, PagesPastTheLastLineSlotAreEmptyAndSafe) {
    app.core.opt.KarFitMode = 2;
    app.song.lyric.KarLines[4094] = std::string(5000, 'x');
    ResetLyricProgress(app.song);
    app.kar.monitor.ModernPrevLine = 4092;
    At(4094);
    const auto texts = surface.OpsOf(SurfaceOpKind::DrawText);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "");  // line 4096, the last slot, is empty; 4097 is past it
    EXPECT_EQ(texts[1].text, "");
    EXPECT_EQ(texts[2].text.size(), 5000u);
    EXPECT_FALSE(surface.FitLive());
    EXPECT_TRUE(app.core.debug.Entries().empty());
}

TEST_F(ModernTest, ModernPrevLineSurvivesTheLyricReset) {
    At(0);
    At(2);
    ResetLyricProgress(app.song);
    // If the reset cleared this as well, the first move after it could not be recognised as a
    // jump, and the whole area would not be erased.
    EXPECT_EQ(app.kar.monitor.ModernPrevLine, 2);
    EXPECT_EQ(app.kar.monitor.ExtMonNextRedrawLine, 0);
}

}  // namespace zv::modern_test
