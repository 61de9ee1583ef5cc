// The karaoke monitor's shared lyric steps: rows, erasing, fitting, the word
// wrap, the background picture and the renderer frame, on a recording surface.

#include "karaoke/monitor_layout.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "media/media_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/support/recording_main_view.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zv::monitor_layout_test {

using main_view_test::RecordingMainView;
using main_view_test::RecordingMonitorView;
using platform::SurfaceRect;
using surface_test::RecordingSurface;
using surface_test::SurfaceOpKind;

// Checks the karaoke monitor's layout helpers by changing fields of one App, calling a helper and
// reading what it logged or left behind. The fixture wires that App to a recording surface and two
// recording views, so nothing is painted on a screen. The surface log grows from call to call, so
// a test that looks at a single call clears it first. MonitorBackgroundTest builds on the same
// fixture and adds a temporary folder for picture files. Expected positions rest on a recorded
// text width of 10 px a character.
class MonitorLayoutTest : public ::testing::Test {
protected:
    MonitorLayoutTest() {
        app.kar.MonitorSurface = &surface;
        app.kar.tick.view = &main;
        app.kar.monitor.view = &monitor;
        app.kar.monitor.KarMonWidth = 800;
        app.kar.monitor.KarMonFontSize = 45;
        app.media.SongKind = 1;
        // The base font is derived from the app, so the font size has to be in place before it.
        // The log is cleared last, so that a test starts without whatever this call recorded.
        surface.SetFont(MonitorBaseFont(app));
        surface.ClearLog();
    }
    // The surface size and KarMonWidth are stored separately. Both must change together, or code
    // that reads one would disagree with code that reads the other.
    void Resize(int w, int h) {
        surface.Resize(w, h);
        app.kar.monitor.KarMonWidth = w;
    }

    App app;
    RecordingSurface surface{800, 700};
    RecordingMainView main;
    RecordingMonitorView monitor;
};

// Boundary n lies at n * height / 7, rounded. Row k begins 40 px above boundary k + 1 and ends on
// boundary k + 2, so neighbouring rows overlap by 40 px. At height 1080, boundary 2 is 308.57,
// rounded to 309: row 1 starts at 269 and row 0 ends at 309.
TEST_F(MonitorLayoutTest, SevenRowsDivideTheHeightIntoEqualBands) {
    struct Case {
        int height;
        std::array<int, 6> tops;
        std::array<int, 5> bottoms;
    } cases[] = {
        {700, {60, 160, 260, 360, 460, 560}, {200, 300, 400, 500, 600}},
        {1080, {114, 269, 423, 577, 731, 886}, {309, 463, 617, 771, 926}},
    };
    for (const Case& c : cases) {
        Resize(1920, c.height);
        LayoutMonitorLines(app, 7);
        for (int k = 0; k < 6; ++k) {
            const SurfaceRect& r = app.kar.monitor.MonRowRect[static_cast<size_t>(k)];
            EXPECT_EQ(r.top, c.tops[static_cast<size_t>(k)]) << c.height << " row " << k;
            EXPECT_EQ(r.left, 0);
            EXPECT_EQ(r.right, 1920);
            // Row 5 has its top checked but not its bottom, as the table holds five bottoms for
            // six tops.
            if (k < 5) {
                EXPECT_EQ(r.bottom, c.bottoms[static_cast<size_t>(k)]) << c.height << " row " << k;
            }
        }
    }
    // Other counts keep the middle six boundaries; a zero height stays safe.
    Resize(100, 0);
    // With no height the boundary falls on 0, and only the fixed 40 px offset is left: 0 - 40 =
    // -40.
    LayoutMonitorLines(app, 11);
    EXPECT_EQ(app.kar.monitor.MonRowRect[0].top, -40);
}

// Without a banner the erased area starts at 20. With a loaded banner of height 180 it starts at
// 190, which is 10 px below it. The bottom stays 10 px above the surface's lower edge, 690 of 700.
TEST_F(MonitorLayoutTest, ClearingStartsBelowTheBannerAndSkipsCdgAndDocuments) {
    Resize(1000, 700);
    ClearMonitorLyrics(app);
    monitor.bannerLoaded = true;
    monitor.bannerHeight = 180;
    ClearMonitorLyrics(app);
    auto erases = surface.OpsOf(SurfaceOpKind::Erase);
    ASSERT_EQ(erases.size(), 2u);
    EXPECT_EQ(erases[0].rect.top, 20);
    EXPECT_EQ(erases[0].rect.left, 0);
    EXPECT_EQ(erases[0].rect.right, 1000);
    EXPECT_EQ(erases[0].rect.bottom, 690);
    EXPECT_EQ(erases[1].rect.top, 190);

    // The two erases above would hide a wrong one here, so the log is emptied before the cases
    // that must erase nothing.
    surface.ClearLog();
    for (int kind : {4, 5}) {
        app.media.SongKind = kind;
        ClearMonitorLyrics(app);
    }
    // SongKind goes back to 1, which erased above, so that only the CD+G flag can hold back the
    // erase.
    app.media.SongKind = 1;
    app.seq.peers.CdgPresent = true;
    ClearMonitorLyrics(app);
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::Erase).empty());
}

// MonitorFontFit works by scope: the constructor changes the font and moves the slot to x 0, and
// the end of the scope undoes the font change. Mode 1 shrinks the point size by available over
// needed width and drops the fraction: 45 * 800 / 1600 = 22.5 gives 22, and with scale 0.6 it is
// 13.5, which gives 13. Mode 2 condenses the glyphs, and mode 0 leaves the font as it is.
TEST_F(MonitorLayoutTest, FitModesShrinkCondenseOrOnlyMoveAndAlwaysRestore) {
    const double base = surface.Font().pointSize;
    struct Case {
        int mode;
        double scale;
        int width;
        double wantPt;  // mode 1
    } cases[] = {{1, 1.0, 1600, 22}, {1, 0.6, 1600, 13}, {2, 1.0, 100000, 0}, {0, 1.0, 1600, 0}};
    for (const Case& c : cases) {
        app.core.opt.KarFitMode = c.mode;
        // A left edge other than 0 is set each time, so the check for 0 proves that the fit moved
        // the slot in this very pass.
        app.kar.monitor.MonTextPos[2].Left = 300;
        surface.ClearLog();
        {
            MonitorFontFit fit(app, c.width, 800, 2, c.scale);
            EXPECT_EQ(app.kar.monitor.MonTextPos[2].Left, 0) << c.mode;
            EXPECT_EQ(surface.FitLive(), c.mode != 0) << c.mode;
            if (c.mode == 1) {
                EXPECT_EQ(surface.Font().pointSize, c.wantPt);
            }
            // Width 100000 against 800 would ask for glyphs far below 1 px wide, so this case
            // lands on the lower limit. The small tolerance only absorbs floating point error.
            if (c.mode == 2) {
                // A line far too long still gets glyphs at least 6 px wide on average.
                EXPECT_GE(surface.TextAdvance(kAverageWidthSample) / 53.0, 6.0 - 1e-9);
                EXPECT_EQ(surface.Font().cellHeight, 68);  // round(45 * 1.5)
            }
        }
        // These checks stand outside the inner block because the font comes back when the fit
        // object is destroyed, not earlier.
        EXPECT_FALSE(surface.FitLive()) << c.mode;
        EXPECT_EQ(surface.Font().pointSize, base) << c.mode;
    }
}

// Once a word would pass the limit, a break replaces the space before it and the rest follows
// unbroken, however long it is. With limit 45, "aa" takes 20 px and "aa bb" 50, so the break goes
// before "bb". A broken line ends in a space, while a line that fits or has a single word comes
// back unchanged. Callers that measure the result must count that last space.
TEST_F(MonitorLayoutTest, WrapBreaksOnceAtTheFirstTooWideWord) {
    // 10 px per character.
    struct Case {
        const char* text;
        int maxWidth;
        const char* want;
    } cases[] = {
        {"aa bb cc", 45, "aa\rbb cc "},
        {"aa bb cc dd", 25, "aa\rbb cc dd "},
        {"aa bb cc", 200, "aa bb cc"},
        {"averyveryverylongword", 20, "averyveryverylongword"},
        {"", 10, ""},
        {"aa  bb", 35, "aa \rbb "},  // an empty word between two spaces is kept
    };
    for (const Case& c : cases) EXPECT_EQ(WrapMonitorLine(app, c.text, c.maxWidth), c.want) << c.text;
}

// The decision rests on the last three characters alone, without regard to case. That is why a
// bare "gif" counts although it has no dot, and why "a.jpeg", which ends in "peg", does not.
TEST(MonitorPicturePath, SongPicturesAreGifBmpOrJpgInAnyCase) {
    struct Case {
        const char* path;
        bool want;
    } cases[] = {{"a.gif", true}, {"a.BMP", true}, {"c:\\x\\Y.JpG", true}, {"a.jpeg", false},
                 {"a.png", false}, {"a.mp4", false}, {"gif", true},         {"", false}};
    for (const Case& c : cases) EXPECT_EQ(IsSongPicturePath(c.path), c.want) << c.path;
}

class MonitorBackgroundTest : public MonitorLayoutTest {
protected:
    // The test's own name is part of the folder name, so tests of this fixture do not find each
    // other's files. The small logo is switched on here because loading does nothing while it is
    // hidden.
    MonitorBackgroundTest() {
        dir = std::filesystem::temp_directory_path() /
              ("zv_monbg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        app.core.opt.ImageKar = "/default/kar.png";
        main.logo2 = true;
    }
    ~MonitorBackgroundTest() override { std::filesystem::remove_all(dir); }
    // The file holds a single letter, not a picture. That is enough because the recording surface
    // takes the path as given, and its pictureDecodes flag decides whether decoding succeeds.
    std::string File(const std::string& name) {
        const auto p = dir / name;
        std::ofstream(p) << "x";
        return p.string();
    }
    // A new background covers the drawn text, so the four rows and the monitor's latch must be
    // marked together for the lyrics to be drawn again.
    bool RowsMarked() {
        const auto& l = app.song.lyric;
        return l.KarRowDirty[0] && l.KarRowDirty[1] && l.KarRowDirty[2] && l.KarRowDirty[3] &&
               l.RowDirtyLatchMonitor;
    }
    // Marks left by an earlier load would make RowsMarked true without a new one, so the flags and
    // the latch are cleared before each case.
    void Unmark() {
        for (int r = 0; r < 4; ++r) SetKarRowDirty(app.song.lyric, r, false);
        app.song.lyric.RowDirtyLatchMonitor = false;
    }
    std::filesystem::path dir;
};

// The two conditions are tried one at a time: first the logo is hidden, then it is shown with a
// video background active. Neither may set a picture or mark a row.
TEST_F(MonitorBackgroundTest, HiddenSmallLogoOrVideoBackgroundDoNothing) {
    main.logo2 = false;
    LoadMonitorBackground(app);
    main.logo2 = true;
    main.flags.VideoBackgroundActive = true;
    LoadMonitorBackground(app);
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::SetBackgroundPicture).empty());
    EXPECT_FALSE(app.song.lyric.KarRowDirty[0]);
}

// The cases run in order on one surface, and the last one depends on the one before it: the video
// file leaves the GIF from the fourth case in place. An empty path, a missing file and mode 2 lead
// to the default picture. The rows are marked in each case, even when the picture stays the same.
TEST_F(MonitorBackgroundTest, PictureByMediaFileAndMode) {
    const std::string gif = File("song.GIF");
    const std::string mp4 = File("clip.mp4");
    struct Case {
        std::string media;
        int mode;
        std::string want;  // the picture shown afterwards
    } cases[] = {
        {"", 0, "/default/kar.png"},
        {(dir / "missing.jpg").string(), 0, "/default/kar.png"},
        {gif, 2, "/default/kar.png"},
        {gif, 1, gif},
        {mp4, 0, gif},  // another extension keeps the current picture
    };
    for (const Case& c : cases) {
        Unmark();
        main.mediaPath = c.media;
        app.core.opt.MediaImgMode = c.mode;
        LoadMonitorBackground(app);
        EXPECT_EQ(surface.backgroundPicture, c.want) << c.media << " " << c.mode;
        EXPECT_TRUE(RowsMarked()) << c.media;
    }
    EXPECT_EQ(app.kar.monitor.MonDefaultPicture, "/default/kar.png");
}

// Decoding is switched off only after the first picture has loaded, so there is an earlier picture
// to keep. The second path exists on disk, which means the failure comes from decoding and not
// from a missing file.
TEST_F(MonitorBackgroundTest, UndecodablePictureKeepsThePreviousOne) {
    const std::string good = File("a.bmp");
    const std::string bad = File("truncated.jpg");
    main.mediaPath = good;
    LoadMonitorBackground(app);
    surface.pictureDecodes = false;
    main.mediaPath = bad;
    LoadMonitorBackground(app);
    EXPECT_EQ(surface.backgroundPicture, good);
}

// The path handed to the surface must have the spelling found on disk, "Cover.Jpg", and not that
// of the media path. This matters on file systems that tell upper from lower case.
TEST_F(MonitorBackgroundTest, FileIsFoundWithoutRegardToCase) {
    const std::string pic = File("Cover.Jpg");
    main.mediaPath = (dir / "COVER.JPG").string();
    LoadMonitorBackground(app);
    EXPECT_EQ(surface.backgroundPicture, pic);
}

TEST_F(MonitorLayoutTest, FrameChecksComeFirst) {
    // MonitorFrame gives the current line back through this argument. Starting at -1 shows that
    // the values 6 and 3 checked later were really written.
    int32_t line = -1;
    app.media.SongKind = 0;
    EXPECT_FALSE(MonitorFrame(app, true, line));

    // The monitor's logo mirrors the main one; while it shows, nothing more.
    app.media.SongKind = 1;
    main.imageLogo = true;
    EXPECT_FALSE(MonitorFrame(app, true, line));
    EXPECT_TRUE(monitor.visible[MonitorElement::ImageLogo]);
    main.imageLogo = false;

    // The small logo appears only where there is room.
    main.logo2 = true;
    app.kar.monitor.KarMonLogoAllowed = false;
    app.song.lyric.KarCurLine = 6;
    EXPECT_TRUE(MonitorFrame(app, true, line));
    EXPECT_FALSE(monitor.visible[MonitorElement::Logo2]);
    EXPECT_EQ(line, 6);
    app.kar.monitor.KarMonLogoAllowed = true;
    EXPECT_TRUE(MonitorFrame(app, true, line));
    EXPECT_TRUE(monitor.visible[MonitorElement::Logo2]);
    EXPECT_FALSE(monitor.visible[MonitorElement::ImageLogo]);

    // CD+G: its picture instead of the video, no text.
    monitor.visible[MonitorElement::PictureVideo] = true;
    app.seq.peers.CdgPresent = true;
    EXPECT_FALSE(MonitorFrame(app, true, line));
    EXPECT_TRUE(monitor.visible[MonitorElement::ImageCDG]);
    EXPECT_FALSE(monitor.visible[MonitorElement::PictureVideo]);
    app.seq.peers.CdgPresent = false;
    EXPECT_TRUE(MonitorFrame(app, true, line));
    EXPECT_FALSE(monitor.visible[MonitorElement::ImageCDG]);

    // The lock stops the frame although the song and line were accepted just before, so callers
    // must be ready for a false result in the middle of a song.
    app.seq.TickLock = true;
    EXPECT_FALSE(MonitorFrame(app, true, line));
    app.seq.TickLock = false;

    // An audio song takes SyncCurLine; unsynchronised, the paged styles stop.
    app.media.SongKind = 2;
    app.song.lyric.SyncCurLine = 3;
    EXPECT_FALSE(MonitorFrame(app, true, line));
    EXPECT_TRUE(MonitorFrame(app, false, line));
    EXPECT_EQ(line, 3);
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::DrawText).empty());
}

// The left edge is half of what the text leaves free: "Hello" is 50 px wide, so (800 - 50) / 2 =
// 375. Empty text is still drawn once, at the middle, 400. The 85 characters need 850 px, so they
// start at 0 with a fit in force. The stored width stays 850, the size before fitting.
TEST_F(MonitorLayoutTest, LinesAreCentredOnTheShownTextAndFittedWhenTooWide) {
    app.core.opt.KarTextEffect = 0;
    const SurfaceRect row{0, 100, 800, 200};
    struct Case {
        std::string text;
        int wantX;
        int wantWidth;
        uint32_t wantColor;
    } cases[] = {
        {"Hello", 375, 50, 0xFFFFFF},
        {"&Hello", 375, 50, 0x00FFFF},        // the marker is not measured (set 1 colour)
        {"", 400, 0, 0xFFFFFF},
        {std::string(85, 'x'), 0, 850, 0xFFFFFF},  // too wide: fitted from x 0
    };
    app.core.opt.KarTextColor = {0xFFFFFF, 0x00FFFF};
    for (const Case& c : cases) {
        surface.ClearLog();
        // The last argument, true, takes the colour from the text's own colour set, so the 0
        // before it is ignored. KarFitMode is not set in this test, and the fitted case relies on
        // a default other than 0.
        DrawMonitorLine(app, 1, c.text, row, 150, 1.0, 0, true);
        EXPECT_EQ(app.kar.monitor.MonTextWidth[1], c.wantWidth) << c.text;
        const auto texts = surface.OpsOf(SurfaceOpKind::DrawText);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x, c.wantX) << c.text;
        EXPECT_EQ(texts[0].y, 150);
        EXPECT_EQ(texts[0].color, c.wantColor) << c.text;
        EXPECT_EQ(texts[0].fitLive, c.wantWidth > 800) << c.text;
        EXPECT_FALSE(surface.FitLive());
    }
}

// Effect 1 draws the text twice, first in the shadow colour 2 px to the left and then the line
// itself. Order matters, as the later text covers the earlier. Effect 2 brings the number of texts
// to ten. With false as the last argument the given colour 0x777777 is used.
TEST_F(MonitorLayoutTest, TextEffectsDrawUnderTheLine) {
    const SurfaceRect row{0, 100, 800, 200};
    app.core.opt.KarShadowColor = 0x123456;
    app.core.opt.KarTextEffect = 1;
    DrawMonitorLine(app, 0, "ab", row, 150, 1.0, 0x777777, false);
    auto texts = surface.OpsOf(SurfaceOpKind::DrawText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].x, texts[1].x - 2);
    EXPECT_EQ(texts[0].color, 0x123456u);
    EXPECT_EQ(texts[1].color, 0x777777u);
    surface.ClearLog();
    app.core.opt.KarTextEffect = 2;
    DrawMonitorLine(app, 0, "ab", row, 150, 1.0, 0x777777, false);
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::DrawText).size(), 10u);
}

// The sung length is counted in characters after the marker is taken off, then capped by the shown
// line: "Hello world" over "Hello" gives 5. "Grü" counts 3, though it takes 4 bytes in UTF-8. A
// line of only the marker still logs one operation, with 0 characters.
TEST_F(MonitorLayoutTest, OverpaintNeverExceedsTheShownLine) {
    struct Case {
        std::string line, sung;
        int wantChars;
        uint32_t wantColor;
    } cases[] = {
        {"Hello", "Hel", 3, 0x0000FF},
        {"&Hello", "&Hel", 3, 0xFFFF00},
        {"Hello", "Hello world", 5, 0x0000FF},
        {"&", "&&&", 0, 0xFFFF00},
        {"Grüße", "Grü", 3, 0x0000FF},   // characters, not bytes
    };
    app.core.opt.KarSungColor = {0x0000FF, 0xFFFF00};
    for (const Case& c : cases) {
        surface.ClearLog();
        app.kar.monitor.MonPageLines[3] = c.line;
        // The overpaint does not work out a position. It uses the one stored for the slot, so a
        // line has to be placed before its sung part is drawn.
        app.kar.monitor.MonTextPos[3] = {40, 300};
        app.kar.monitor.MonTextWidth[3] = 10;
        OverpaintMonitorSlot(app, 3, c.sung, 1.0);
        const auto sung = surface.OpsOf(SurfaceOpKind::DrawSung);
        ASSERT_EQ(sung.size(), 1u);
        EXPECT_EQ(sung[0].sungChars, c.wantChars) << c.sung;
        EXPECT_EQ(sung[0].color, c.wantColor) << c.sung;
        EXPECT_EQ(sung[0].x, 40);
        EXPECT_EQ(sung[0].y, 300);
    }
    // Slot numbers outside 0..4 draw nothing.
    surface.ClearLog();
    OverpaintMonitorSlot(app, 5, "x", 1.0);
    OverpaintMonitorSlot(app, -1, "x", 1.0);
    EXPECT_TRUE(surface.ops.empty());
}

// Three conditions must hold together: the caller asks for the ball, BallBnc is on and BallHidden
// is off. The first three calls each miss one of them and must set no ball.
TEST_F(MonitorLayoutTest, BallOnlyWhenSwitchedOnAndBlinksWithTheBeat) {
    app.core.opt.KarTextColor = {0xFFFFFF, 0};
    app.core.opt.KarSungColor = {0x0000FF, 0};
    PlaceMonitorBall(app, 10, 100, true);
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::SetBall).empty());
    app.core.opt.BallBnc = true;
    PlaceMonitorBall(app, 10, 100, false);
    app.kar.display.BallHidden = true;
    PlaceMonitorBall(app, 10, 100, true);
    app.kar.display.BallHidden = false;
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::SetBall).empty());

    PlaceMonitorBall(app, 10, 100, true);
    EXPECT_EQ(surface.ball.x, 10);
    // The ball sits 20 px above the line's y: 100 - 20 = 80.
    EXPECT_EQ(surface.ball.y, 80);
    EXPECT_TRUE(surface.ball.visible);
    EXPECT_EQ(surface.ball.color, 0x0000FFu);
    // On the blink the ball switches from the sung colour to the text colour, both from set 0.
    app.seq.BeatBlink = true;
    PlaceMonitorBall(app, 10, 100, true);
    EXPECT_EQ(surface.ball.color, 0xFFFFFFu);
}

}  // namespace zv::monitor_layout_test
