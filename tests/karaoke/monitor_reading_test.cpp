// The Reading monitor style at 1920 x 1080 and 62 pt: four lines on rows 1
// to 4 (tops 269, 423, 577, 731) and the italic preview on row 5 (886).

#include "karaoke/monitor_styles.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/monitor_layout.h"
#include "media/media_state.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "tests/karaoke/monitor_stage.h"
#include "tests/support/recording_main_view.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

namespace zv::monitor_reading_test {

using namespace monitor_stage;

using main_view_test::RecordingMainView;
using main_view_test::RecordingMonitorView;
using surface_test::FakeMetrics;
using surface_test::RecordingSurface;
using surface_test::SurfaceOp;
using surface_test::SurfaceOpKind;

// Drives the Reading style through whole draws and checks which text lands on which row. Texts are
// found by comparing their y with these row tops, so the table must agree with LayoutMonitorLines
// for 7 rows at height 1080. Each draw goes through At, which sets the line, empties the log and
// draws. What was drawn earlier still counts, as a page is only drawn again when its group ends or
// the lyrics are reset.
constexpr int kRowTop[6] = {114, 269, 423, 577, 731, 886};

class ReadingTest : public ::testing::Test {
protected:
    // Text effect 0 keeps each line to a single text operation, which the checks for exactly one
    // text per row rely on.
    ReadingTest() {
        monitor_stage::StageMonitor(app, surface, main, monitor, 1920, 62, 0);
        Settings& o = app.core.opt;
        o.Mitlc = false;
        LayoutMonitorLines(app, 7);
        for (int i = 0; i < 12; ++i) app.song.lyric.KarLines[static_cast<size_t>(i)] = "Line " + std::to_string(i);
        ResetLyricProgress(app.song);
    }
    void At(int32_t line) {
        app.song.lyric.KarCurLine = line;
        surface.ClearLog();
        DrawMonitorReading(app);
    }
    // Only DrawText operations are looked at, so sung parts painted on the same row are not
    // counted.
    std::vector<SurfaceOp> TextsOnRow(int row) const {
        std::vector<SurfaceOp> out;
        for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::DrawText))
            if (op.y == kRowTop[row]) out.push_back(op);
        return out;
    }

    App app;
    RecordingSurface surface{1920, 1080};
    RecordingMainView main;
    RecordingMonitorView monitor;
};

// The lines are joined with single spaces, cut to 30 characters and given three dots, even when
// nothing was cut. In the first case 16 + 1 + 12 + 1 = 30, so the last character kept is a space.
// The Greek case also ends at 30 characters, which shows that letters and not bytes are counted.
// Only the leading marker is removed; the "&" inside the text stays.
TEST_F(ReadingTest, PreviewJoinsTheNextThreeLinesCutAtThirtyCharacters) {
    auto& lines = app.song.lyric.KarLines;
    struct Case {
        std::vector<std::string> next;   // lines 4..6
        std::string preview;
    } cases[] = {
        {{"Twinkle, twinkle", "Little star,", "How I wonder"}, "Twinkle, twinkle Little star, ..."},
        {{"Then you show your", "little light", ""}, "Then you show your little ligh..."},
        {{"", "", ""}, "  ..."},
        {{"&Rock & Roll tonight", "", ""}, "Rock & Roll tonight  ..."},
        {{"Καλησπέρα σας φίλοι μου καλοί και", "", ""}, "Καλησπέρα σας φίλοι μου καλοί ..."},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) lines[static_cast<size_t>(4 + i)] = c.next[static_cast<size_t>(i)];
        app.kar.display.KarVoiceIndex = 0;
        EXPECT_EQ(ReadingPreview(app, 4), c.preview);
        EXPECT_EQ(app.kar.display.KarVoiceIndex, 0) << "a preview leaves the colour set alone";
    }
}

TEST_F(ReadingTest, PageOfFourLinesAndTheItalicPreview) {
    At(0);
    for (int row = 1; row <= 4; ++row) {
        const auto texts = TextsOnRow(row);
        ASSERT_EQ(texts.size(), 1u) << row;
        EXPECT_EQ(texts[0].text, "Line " + std::to_string(row - 1));
        EXPECT_EQ(texts[0].color, kToSing);
        EXPECT_FALSE(texts[0].font.italic);
    }
    const auto preview = TextsOnRow(5);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(preview[0].text, "Line 4 Line 5 Line 6...");
    EXPECT_EQ(preview[0].color, kNext);
    EXPECT_TRUE(preview[0].font.italic);
    // The preview is drawn at 0.6 of the size: 62 * 0.6 = 37.2 pt, or 49.6 px, rounded to 50. Its
    // 23 characters take 230 px, so x is (1920 - 230) / 2 = 845.
    EXPECT_EQ(FakeMetrics::PixelSize(preview[0].font), 50);
    EXPECT_EQ(preview[0].x, 845);   // 23 characters centred
    EXPECT_FALSE(surface.Font().italic);
    EXPECT_DOUBLE_EQ(surface.Font().pointSize, 62);
    EXPECT_EQ(app.kar.monitor.ExtMonNextRedrawLine, 4);
}

// The preview needs 230 px and the monitor now has 200, while the lines of 60 px still fit. Only
// the width changes, so the row tops used for the lookup stay valid.
TEST_F(ReadingTest, ATooWidePreviewIsFittedAndStaysItalic) {
    surface.Resize(200, 1080);
    app.kar.monitor.KarMonWidth = 200;
    LayoutMonitorLines(app, 7);
    for (int mode : {1, 2}) {
        app.core.opt.KarFitMode = mode;
        // Without this reset the second pass would still be inside the page drawn by the first,
        // and no preview would be logged.
        ResetLyricProgress(app.song);
        At(0);
        const auto preview = TextsOnRow(5);
        ASSERT_EQ(preview.size(), 1u);
        EXPECT_TRUE(preview[0].fitLive) << mode;
        EXPECT_TRUE(preview[0].font.italic) << mode;
        EXPECT_EQ(preview[0].x, 0);
        EXPECT_FALSE(surface.FitLive());
        EXPECT_FALSE(surface.Font().italic);
    }
}

TEST_F(ReadingTest, SeekIntoAGroupDrawsItsPageAndOverpaintsTheRowsUpToTheLine) {
    auto& sung = app.song.lyric.KarSungText;
    sung[0] = "Line 4";
    sung[1] = "Line 5";
    sung[2] = "Li";
    At(6);
    EXPECT_EQ(TextsOnRow(1)[0].text, "Line 4");
    EXPECT_EQ(TextsOnRow(4)[0].text, "Line 7");
    EXPECT_EQ(TextsOnRow(5)[0].text, "Line 8 Line 9 Line 10...");
    const auto ops = surface.OpsOf(SurfaceOpKind::DrawSung);
    ASSERT_EQ(ops.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ops[static_cast<size_t>(i)].slot, i);
    EXPECT_EQ(ops[2].sungChars, 2);
    EXPECT_EQ(app.kar.monitor.ExtMonNextRedrawLine, 8);
    // Within the group nothing is redrawn; at its end the next page comes.
    At(7);
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::DrawText).empty());
    At(8);
    EXPECT_EQ(TextsOnRow(1)[0].text, "Line 8");
}

TEST_F(ReadingTest, BallNeedsFitModeZeroAndAStyleOtherThanThree) {
    app.core.opt.BallBnc = true;
    struct Case {
        int fit, style;
        bool ball;
    } cases[] = {{0, 1, true}, {1, 1, false}, {2, 1, false}, {0, 3, false}};
    for (const Case& c : cases) {
        app.core.opt.KarFitMode = c.fit;
        app.core.opt.LyricDisplayStyle = c.style;
        // The surface keeps the last ball it was given, so it is emptied here; otherwise the ball
        // of the first case would still look visible in the later ones.
        surface.ball = {};
        ResetLyricProgress(app.song);   // (empties the sung rows)
        app.song.lyric.KarSungText[1] = "Line";
        At(1);
        EXPECT_EQ(surface.ball.visible, c.ball) << c.fit << " " << c.style;
        if (c.ball) {
            EXPECT_EQ(surface.ball.x, 930 + 40);   // slot 1's x + "Line"
            EXPECT_EQ(surface.ball.y, 423 - 20);
        }
    }
}

// An audio song with no synchronised lines offers no line to page by. Other operations may be
// logged, but neither text nor sung text.
TEST_F(ReadingTest, AudioWithoutSyncDrawsNothing) {
    app.media.SongKind = 2;
    app.song.lyric.SyncCount = 0;
    At(0);
    EXPECT_TRUE(surface.ops.empty() || surface.OpsOf(SurfaceOpKind::DrawText).empty());
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::DrawSung).empty());
}

}  // namespace zv::monitor_reading_test
