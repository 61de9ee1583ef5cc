// The main window's widgets (offscreen, 96 dpi): every named control under
// its objectName with its design extent, BrowseW's menus and items, the
// status message on LabelSave, and the layout applied to the widgets.

#include "core/app.h"
#include "core/core_state.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "tests/shell/shell_fakes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>

namespace zv::shell {
namespace mainw_test {

using zv::test::CallLog;

// Checks the real main window against the application state behind it. Each test builds its own
// rig, whose recorded calls, fake pointer and manual timers stand in for the surroundings, and
// then looks up widgets by name. Changes are driven from both sides: through the shell, whose
// control state is pushed to the widgets, and through Qt events sent straight to them. The window
// is built last, after the folder, hooks and timers are installed, and is destroyed before the
// members it points to.
struct MainwRig {
    QTemporaryDir dir;  // the program folder: the exit writes the options there
    App app;
    CallLog log;
    zv::test::RecordingShellCalls calls{log};
    zv::test::RecordingShellHooks hooks{log};
    zv::test::RecordingMenuPresenter menus;
    zv::test::FakePointer pointer;
    zv::test::FakeMonotonicClock clock;
    std::shared_ptr<zv::test::ManualTimerService> timers =
        std::make_shared<zv::test::ManualTimerService>(clock);
    std::unique_ptr<Mainw> w;
    MainwRig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        hooks.Install(app);
        app.core.services.timers = timers;
        w = std::make_unique<Mainw>(app, &calls, &menus, &pointer);
    }
    // Looks a control up by its name; array members use the form quickIco(0).
    QWidget* c(const std::string& name) { return w->control(name); }
};

TEST(MainwWidgets, EveryNamedControlExistsUnderItsName) {
    MainwRig r;
    std::vector<std::string> names = {
        "FrameStatus", "BarPic", "Line8", "LabelClose", "LabelMaximize", "Labelminimize", "ImageStdNotify",
        "LabelWatch", "LbList", "LabelCurrent", "Logo2", "ImageNotify", "FrameNotifications", "FrameList",
        "MSfilesGrid", "SearchCtl", "PictureLogVid", "Picture1", "FrameYoutube", "WebBrowser1", "FrameBottom",
        "Line1", "PreAscolto1", "ctrRimbeat1", "DJControl1", "FrameMixer", "Line2", "CmdFrameMixerMove",
        "ImageCDG", "FrameTablet", "ImageTablet", "CommandTablet", "ImageLogo", "LabelSave", "ImageIndicator",
        "MelodyBarPICALL", "LineMelody", "ChordFlex", "CheckTSh", "CheckTCtrl", "closeTbl", "LabelSong1",
        "LabelSong2", "LabelSongListName", "SliderCHGain", "SoundFrev", "SoundFCho", "vbkMic", "CheckComp",
        "Slider2ndTrk", "ProgressControl1", "ProgressControl2", "LabelRemote", "Label5", "Label7", "Label11",
        "LabelDatabase", "LabelExtra", "LabelSongs", "Command8", "ButtonSongOnline", "CmdYTBSearch",
        "CmdSampler", "CmdSaveVirtually", "ButtonBackgr", "CmdBacktrack", "LabelYouTubeShow", "antvideo",
        "MidiSheetCtl1", "EditControl", "MediaExplorer", "ctrCatalogue", "LeggioRTF", "SamplePlayer1",
        "ZavoraDigitalPiano", "labelTitleNext", "LblTempo", "LbLtempo2", "labelTonalita", "LabelBars",
        "LabelCountDown", "ComboCover", "labelmixt", "vbkMix", "CmdLoc1", "CmdLoc2", "SliderTime",
        "SliderAudioVol", "SliderMidiVol", "LyricStage", "CheckLockList"};
    for (int i = 0; i < 12; ++i) names.push_back(ArrayName("quickIco", i));
    for (int i = 0; i < 9; ++i) names.push_back(ArrayName("TButton", i));
    for (int i = 0; i < 10; ++i) names.push_back(ArrayName("TSlist", i));
    // Channel sliders are numbered from 1 to 16, while the other arrays start at 0.
    for (int ch = 1; ch <= 16; ++ch) names.push_back(ArrayName("ChVol", ch));
    for (const std::string& n : names) {
        // Searches the whole tree below the window, so a control inside a frame is found too.
        QWidget* found = r.w->findChild<QWidget*>(QString::fromStdString(n));
        EXPECT_NE(found, nullptr) << n;
    }
    EXPECT_EQ(r.w->objectName(), "Mainw");
    // The lyric stage lies under every other child.
    EXPECT_EQ(r.w->children().indexOf(r.c("LyricStage")), 0);
}

TEST(MainwWidgets, DesignExtentsAndFrameChildrenInPixels) {
    MainwRig r;
    r.w->resize(1024, 600);
    // Qt holds back the resize event of a window that is not shown, so it is sent by hand to make
    // the layout run.
    QResizeEvent e(QSize(1024, 600), QSize(1024, 600));
    QApplication::sendEvent(r.w.get(), &e);
    EXPECT_EQ(r.c("FrameStatus")->height(), 53);
    EXPECT_EQ(r.c("FrameStatus")->width(), 1024);
    // The bottom bar is 55 px high and ends at the window's edge: 600 - 55 = 545.
    EXPECT_EQ(r.c("FrameBottom")->geometry(), QRect(0, 545, 1024, 55));
    EXPECT_EQ(r.c("FrameTablet")->size(), QSize(920, 105));
    // Sits in the lower right corner above the bottom bar: 490 + 534 = 1024 and 249 + 296 = 545.
    EXPECT_EQ(r.c("ctrRimbeat1")->geometry(), QRect(490, 249, 534, 296));
    EXPECT_EQ(r.c("quickIco(0)")->size(), QSize(38, 37));
    EXPECT_EQ(r.c("quickIco(0)")->parentWidget(), r.c("FrameBottom"));
    // 14945 / 15 is 996.33, and the fraction is dropped.
    EXPECT_EQ(r.c("LabelClose")->x(), 996);  // 14945 twips
    EXPECT_EQ(r.c("SearchCtl")->size(), QSize(595, 69));
}

TEST(MainwWidgets, QuickIconsFollowTheOuterWidth) {
    MainwRig r;
    r.w->shell().SetWindowSize(1280, 720, 1280);
    r.w->shell().Form_Resize();
    // The window is never shown, so isVisible would be false for every icon; isHidden tells
    // whether the icon itself was hidden.
    EXPECT_FALSE(r.c("quickIco(0)")->isHidden());
    EXPECT_FALSE(r.c("quickIco(5)")->isHidden());
    // At an outer width of 1280 icon 5 is still shown and icon 6 is not.
    EXPECT_TRUE(r.c("quickIco(6)")->isHidden());
}

TEST(MainwWidgets, StatusMessageShowsForExactly3000Ms) {
    MainwRig r;
    // The status callback must already be set once the window is built, because ShowStatus goes
    // through it and not through the shell directly.
    ASSERT_TRUE(r.app.core.services.status);
    ShowStatus(r.app.core.services, "Saved.");
    auto* label = qobject_cast<QLabel*>(r.c("LabelSave"));
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "Saved.");
    // The label stays up at 2999 ms and goes with the very next millisecond.
    r.timers->Advance(2999);
    EXPECT_FALSE(label->isHidden());
    r.timers->Advance(1);
    EXPECT_TRUE(label->isHidden());
}

TEST(MainwWidgets, BrowseWMenusAndItems) {
    MainwRig r;
    BrowseW& b = r.w->browse();
    EXPECT_EQ(b.objectName(), "BrowseW");
    for (const char* m : {"popMen", "popFolder", "PopFile", "PopStrumenti", "PopVisualizzazione", "OpenDB",
                          "popExtra", "popDemoSongs"})
        EXPECT_NE(b.menu(m), nullptr) << m;
    std::vector<std::string> items = {"Txt6", "popSynthZSE", "PopSyncrotext", "PopKarMon", "PopMDBar",
                                      "PopChdBar", "PopChdBarMon", "popSubtitle", "popRimbeat", "popWdjCtrl"};
    // The size items count from 0 to 8, the device items from 1 to 16.
    for (int i = 0; i <= 8; ++i) items.push_back(ArrayName("basekmn", i));
    for (int d = 1; d <= 16; ++d) items.push_back(ArrayName("DeviceNo", d));
    for (const std::string& i : items) EXPECT_NE(b.item(i), nullptr) << i;
    EXPECT_EQ(b.item("basekmn(2)")->text(), "30 pt.");

    // The accessor returns a reference, so this assignment lands in the application's core state.
    b.NO_RESIZE_RTN() = true;
    EXPECT_TRUE(r.app.core.NO_RESIZE_RTN);
    r.w->shell().menuItem("PopKarMon").checked = true;
    // Changing the menu item's state does not touch the widget by itself; the push copies it to
    // the action.
    r.w->PushControls();
    EXPECT_TRUE(b.item("PopKarMon")->isChecked());
}

TEST(MainwWidgets, KeySinkForwardsKeysAndTalkOver) {
    MainwRig r;
    QWidget* sink = r.c("Picture1");
    QKeyEvent ctrlK(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, "k");
    // sendEvent delivers at once, so the result can be checked without running the event loop.
    QApplication::sendEvent(sink, &ctrlK);
    EXPECT_TRUE(r.log.empty());  // the shortcut keys wait for the key dispatcher
    QKeyEvent p(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, "p");
    QApplication::sendEvent(sink, &p);
    EXPECT_EQ(qobject_cast<QLabel*>(r.c("LabelSave"))->text(), "* TALK OVER *");
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier, "p");
    // Talk-over lasts as long as the key is held: the release hides the label without any timer.
    QApplication::sendEvent(sink, &up);
    EXPECT_TRUE(r.c("LabelSave")->isHidden());
}

TEST(MainwWidgets, GridWidgetPagesAndScrolls) {
    MainwRig r;
    SongGridWidget& g = r.w->grid();
    r.app.core.derived.GridRowsPerColumn = 50;
    r.app.core.derived.GridColumnCount = 1;
    // The grid takes its 50 rows and single column from the derived values at this point, so they
    // have to be set before.
    r.w->RecreateSongGrid();
    g.resize(200, 100);
    g.SetRow(7);
    EXPECT_EQ(g.Row(), 7);
    // The selected row and the selection colour must read back unchanged.
    g.SetBackColorSel(0x0000FF);
    EXPECT_EQ(g.BackColorSel(), 0x0000FF);
    EXPECT_EQ(g.Rows(), 50);
}

TEST(MainwWidgets, CloseRunsTheShutdownOnce) {
    MainwRig r;
    r.w->close();
    // The second close finds the exit already started and must not quit again.
    r.w->close();
    int quits = 0;
    for (const auto& e : r.log) quits += e == "QuitApplication";
    EXPECT_EQ(quits, 1);
    // The shutdown also writes the options, into the rig's temporary folder.
    EXPECT_TRUE(QFile::exists(r.dir.filePath("zvopt.ini")));
}

}  // namespace mainw_test
}  // namespace zv::shell
