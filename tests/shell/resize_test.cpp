// The resize handler and the window's own layout events (splitter, mixer
// button, click) on a Shell with recording fakes.

#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "platform/atomic_file.h"
#include "song/song_model.h"
#include "tests/shell/shell_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace {

using test::ShellRig;

// Width 5 is a marker: if the handler laid anything out, the frame would be given another width,
// so finding 5 again shows it returned before touching the controls.
TEST(Resize, NoResizeFlagMakesTheHandlerDoNothing) {
    ShellRig r;
    r.app.core.NO_RESIZE_RTN = true;
    r.c("FrameStatus").width = 5;
    r.s().Form_Resize();
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(r.c("FrameStatus").width, 5);
}

TEST(Resize, LyricsRedrawnUnderTheLockAroundThePanels) {
    ShellRig r;
    r.app.core.opt.VideoOnDirectX = true;
    // The flag starts out false so that true afterwards can come from nowhere but the handler. A
    // row flag that was already set would prove nothing.
    r.app.song.lyric.KarRowDirty[0] = false;
    r.s().Form_Resize();
    EXPECT_TRUE(r.app.song.lyric.KarRowDirty[0]);
    EXPECT_TRUE(r.log.empty());
    // Drawing is switched off and then on again, one call of each in that order. A missing final
    // true would leave the view frozen after a resize.
    EXPECT_EQ(r.view.updates, (std::vector<bool>{false, true}));
}

TEST(Resize, BottomLayoutWritesListColumnWidth) {
    ShellRig r;
    auto& o = r.app.core.opt;
    o.GridLayout = 1;
    // The column count is the divisor, so 3090 is the width for five columns. The second pass runs
    // on the same rig because it needs this result as the value that has to survive.
    o.MainGridColumns = 5;
    r.c("FrameList").height = 200;
    r.s().Form_Resize();
    EXPECT_EQ(o.SlistWidth, 3090);

    o.MainGridColumns = 0;  // no division by zero: the width stays
    r.s().Form_Resize();
    EXPECT_EQ(o.SlistWidth, 3090);
}

TEST(Resize, MinimisedClientLaysOut) {
    ShellRig r;
    r.s().SetWindowSize(0, 0, 0);
    r.s().Form_Resize();
    EXPECT_TRUE(r.app.core.debug.Entries().empty());
    EXPECT_EQ(r.c("FrameBottom").width, 0);
    // With a client of zero by zero there is nothing to share out, so the check is a lower bound:
    // the height must not drop below zero.
    EXPECT_GE(r.c("ChordFlex").height, 0);
}

TEST(Splitter, LeftDragWithinBoundsOnly) {
    ShellRig r;
    const double half = r.c("ImageIndicator").width / 2;
    // Window at screen x 200: the cursor at 200 + x + half puts the handle at x.
    struct Case {
        int buttons;
        double x;
        bool moves;
    };
    // Both bounds are exclusive: 0 is refused, and so is 924, which is 100 less than the rig's
    // client width of 1024. The button value must be exactly 1, so 3 is refused although it
    // contains the left button's bit. For 300 the cursor is at 200 + 300 + half, and taking off
    // 200 and half gives 300 back.
    for (Case k : {Case{1, 0, false}, Case{1, 924, false}, Case{1, 1000, false}, Case{2, 300, false},
                   Case{3, 300, false}, Case{1, 300, true}}) {
        // State and control are both put back before each case, otherwise a handle moved by an
        // earlier case could hide a refused drag.
        r.s().state().IndicatorLeft = 1;
        r.c("ImageIndicator").left = 1;
        r.s().ImageIndicator_MouseMove(k.buttons, 200 + k.x + half, 200);
        EXPECT_EQ(r.s().state().IndicatorLeft, k.moves ? 300 : 1) << k.buttons << " " << k.x;
        EXPECT_EQ(r.c("ImageIndicator").left, k.moves ? 300 : 1);
    }
    // The last case left the handle at 300. After the release and a resize both copies of the
    // position are 1 again, so the dragged position does not outlast them.
    r.s().ImageIndicator_MouseUp();
    r.s().Form_Resize();
    EXPECT_EQ(r.s().state().IndicatorLeft, 1);
    EXPECT_EQ(r.c("ImageIndicator").left, 1);
}

TEST(MixerFrame, ButtonShiftsAndAResizeKeepsTheShift) {
    ShellRig r;
    r.s().CmdFrameMixerMove_Click();
    EXPECT_TRUE(r.s().state().MixerFrameRaised);
    // Raising moves the top up by 310 and makes the frame taller by the same amount, 600 + 310 =
    // 910, so its lower edge stays where it was. The line's height is 910 * 15 = 13650.
    EXPECT_EQ(r.c("FrameMixer").top, -310);
    EXPECT_EQ(r.c("FrameMixer").height, 910);
    EXPECT_EQ(r.c("Line2").height, 13650);
    EXPECT_EQ(r.view.focused.back(), "Picture1");

    r.s().Form_Resize();
    EXPECT_EQ(r.c("FrameMixer").top, -310);
    EXPECT_EQ(r.c("FrameMixer").height, 600);

    // The second click sets the full height of 600 again. Taking 310 off the current height would
    // give 290, because the resize has already brought it back to 600.
    r.s().CmdFrameMixerMove_Click();
    EXPECT_EQ(r.c("FrameMixer").top, 0);
    EXPECT_EQ(r.c("FrameMixer").height, 600);
}

TEST(WindowClick, HidesUnlockedListAndRestoresViews) {
    ShellRig r;
    r.c("FrameList").visible = true;
    r.c("CheckLockList").value = 1;
    r.s().Form_Click();
    EXPECT_TRUE(r.c("FrameList").visible);
    EXPECT_EQ(r.view.focused.back(), "Picture1");

    r.c("CheckLockList").value = 0;
    r.s().view().CatalogueVisible = true;
    // The first click left Picture1 in the list, so it is emptied here to show that a click with
    // the catalogue active moves no focus.
    r.view.focused.clear();
    r.s().Form_Click();
    EXPECT_FALSE(r.c("FrameList").visible);
    EXPECT_TRUE(r.c("ctrCatalogue").visible);
    EXPECT_TRUE(r.view.focused.empty());

    // The catalogue flag is still set from the step before, so the explorer has to come back even
    // with both flags on.
    r.s().view().MediaExplorerVisible = true;
    r.s().Form_Click();
    EXPECT_TRUE(r.c("MediaExplorer").visible);
}

TEST(Background, SongPictureOrKaraokeBackground) {
    struct Case {
        bool logo2;
        int mediaImgMode;
        bool pictureExists;
        bool videoBackground;
        bool mixer;
        std::string expected;  // "" nothing
    };
    // A hidden Logo2 means no call at all. Otherwise the song's picture is used when the mode is
    // not 1, no video background is active and the file exists; if one of these fails, the call is
    // still made with an empty path.
    const Case cases[] = {
        {false, 0, true, false, false, ""},
        {true, 1, true, false, false, "SetMainPicture(,0,0)"},
        {true, 0, true, true, false, "SetMainPicture(,0,0)"},
        {true, 0, false, false, false, "SetMainPicture(,0,0)"},
        {true, 0, true, false, true, "SetMainPicture(/s/pic.jpg,53,251)"},
        {true, 2, true, false, false, "SetMainPicture(/s/pic.jpg,53,0)"},
    };
    for (const Case& k : cases) {
        // A new rig per case brings a new temporary folder, so a picture written for one case
        // cannot be found by the next.
        ShellRig r;
        r.c("Logo2").visible = k.logo2;
        r.c("FrameMixer").visible = k.mixer;
        r.app.core.opt.MediaImgMode = k.mediaImgMode;
        r.app.core.opt.ImageCrop = 1;
        const std::string pic = r.dir.path().toStdString() + "/pic.jpg";
        r.s().view().SongMediaPath = pic;
        r.s().view().VideoBackgroundActive = k.videoBackground;
        if (k.pictureExists) {
            ASSERT_TRUE(platform::WriteFileAtomic(pic, "jpeg"));
        }
        r.s().RefreshMainBackground();
        std::string picture;
        for (const auto& e : r.log)
            if (e.rfind("SetMainPicture", 0) == 0) picture = e;
        std::string expected = k.expected;
        // The table cannot know the temporary folder, so the ten characters of "/s/pic.jpg" stand
        // for the real path and are replaced by it here.
        if (const auto at = expected.find("/s/pic.jpg"); at != std::string::npos) expected.replace(at, 10, pic);
        EXPECT_EQ(picture, expected);
        // The lyric rows are marked for redrawing whenever Logo2 shows, also in the cases where
        // the picture path is empty.
        for (bool dirty : r.app.song.lyric.KarRowDirty) EXPECT_EQ(dirty, k.logo2);
    }
}

TEST(LedTimer, SetsTheDisplayTickOnlyForKnownRates) {
    ShellRig r;
    r.app.core.opt.Fps = 3;
    r.s().ApplyLedTimerRate();
    EXPECT_EQ(r.app.kar.tick.TimerLedIntervalMs, 400);
    // An unknown rate must leave the earlier 400 in place, which is why a known rate is applied
    // first.
    r.app.core.opt.Fps = 7;
    r.s().ApplyLedTimerRate();
    EXPECT_EQ(r.app.kar.tick.TimerLedIntervalMs, 400);
}

TEST(MelodyBar, PositionLineSpansTheBar) {
    ShellRig r;
    r.c("MelodyBarPICALL").height = 77;
    r.s().MelodyBarPICALL_Resize();
    EXPECT_EQ(r.c("LineMelody").height, 77);
}

}  // namespace
}  // namespace zv
