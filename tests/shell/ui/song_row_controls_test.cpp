// The main window's song-row controls on the real window (offscreen, 96 dpi):
// the kind badges show what the running order writes, and the import button
// reaches the running order's import.

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "playback/song_type_labels.h"
#include "playback/ui/mainw_playback.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "tests/shell/shell_fakes.h"
#include "tests/shell/ui/mainw_fakes.h"
#include "tests/support/fake_services.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

namespace zv::shell {
namespace {

// Sets values in the shared App, runs the playback or audio song code, and reads the outcome from
// a real window's labels, its control table or the scripted message box. App is the link between
// the sides: the tests write songs and texts there, and the window is built on the same object.
// The rig makes the window before playback is installed on it. app and fakes are declared ahead of
// the window, so they are still there when it is destroyed.
struct SongRowRig {
    App app;
    zv::test::MainwFakes fakes;
    std::shared_ptr<zv::test::ScriptedMessageBox> boxes = fakes.boxes;
    std::unique_ptr<Mainw> w;
    SongRowRig() {
        w = fakes.MakeMainw(app);
        w->resize(1024, 600);
        InstallMainwPlayback(app, *w);
    }
    QLabel* Label(const char* name) { return qobject_cast<QLabel*>(w->control(name)); }
};

TEST(SongRowControls, BadgesShowTheKindsOfTheLoadedAndTheReservedSong) {
    SongRowRig r;
    ASSERT_NE(r.Label("LabelType(0)"), nullptr);
    ASSERT_NE(r.Label("LabelType(1)"), nullptr);
    EXPECT_EQ(r.Label("LabelType(0)")->text(), "-");
    EXPECT_EQ(r.Label("LabelType(1)")->text(), "-");

    r.app.play.NextSong.Type = "kar";
    // The first badge follows the path given here, whose extension mp3 becomes MP3; the second
    // follows NextSong.Type, where kar becomes KAR.
    ShowSongTypeLabels(r.app, "/music/song.mp3");
    EXPECT_EQ(r.Label("LabelType(0)")->text(), "MP3");
    EXPECT_EQ(r.Label("LabelType(1)")->text(), "KAR");
    const Control& badge = r.w->shell().controls().at("LabelType(0)");
    // The colours are read from the control table, not from the label: the audio song colour lies
    // behind the text, and the text itself takes the list's background colour.
    EXPECT_EQ(badge.backColor, r.app.core.opt.AudioSongColor);
    EXPECT_EQ(badge.foreColor, r.app.core.opt.ListBG);
}

TEST(SongRowControls, ImportButtonWithNoSongAsksForOne) {
    SongRowRig r;
    auto* import = qobject_cast<QAbstractButton*>(r.w->control("CmdImport"));
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isHidden());  // shown only with the web video frame
    // An empty file name is what counts as no song. The click still works on the hidden button,
    // since click() does nothing only when a button is disabled.
    r.app.play.CurrentSong.File.clear();
    import->click();
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].icon, MsgIcon::Information);
}

TEST(SongRowControls, AudioSongLabelsAndViewFlagsReachTheAudioSongCode) {
    SongRowRig r;
    r.app.media.LabelTitle = "Volare";
    r.app.media.LabelTotal = "3:07";
    r.app.media.LabelTempo = "105%";
    ASSERT_NE(r.app.media.window, nullptr);
    r.app.media.window->ShowAudioSongLabels();
    EXPECT_EQ(r.Label("LabelTitle")->text(), "Volare");
    EXPECT_EQ(r.Label("TotMillsc")->text(), "3:07");
    EXPECT_EQ(r.Label("LbLtempo2")->text(), "105%");
    // LabelTempo goes to LbLtempo2 alone; LblTempo is a different label and shows N/D here.
    EXPECT_EQ(r.Label("LblTempo")->text(), "N/D");
    // The window's view flag is the one the audio song code reads.
    EXPECT_FALSE(r.app.shell.view.VideoBackgroundActive);
    // Written through the window's shell and read back through App; the check before it makes sure
    // the flag was not already set.
    r.w->shell().view().VideoBackgroundActive = true;
    EXPECT_TRUE(r.app.shell.view.VideoBackgroundActive);
}

}  // namespace
}  // namespace zv::shell
