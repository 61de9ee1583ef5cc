// Pre-listen in the running program: the booked song heard on the second
// output from the pre-listen button, its keys, its end, the song lists and
// the stop closing it, and a crossfade starting the booked song at the cue
// chosen there.

#include "tests/e2e/harness.h"

#include "media/media_state.h"
#include "playback/running_order.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "songlists/songlists_state.h"
#include "songlists/pre_listen.h"
#include "songlists/ui/pre_ascolto.h"
#include "core/ui/controls.h"
#include "core/ui/zv_fader.h"
#include "tests/support/contrast.h"
#include "tests/support/media_fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <cstdint>
#include <filesystem>
#include <string>

namespace zv::e2e {
namespace wexpprelisten {

// A sine tone as a 16-bit stereo WAV file at 44.1 kHz, -6 dB.
std::string WriteToneWav(const std::string& path, double seconds, double hz = 440) {
    return test::WriteFileBytes(path, test::ToneWavBytes(static_cast<uint32_t>(seconds * 44100), hz));
}

void PressKey(Harness& h, int key, const QString& text = {}) {
    QWidget* sink = h.Control("Picture1");
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(sink, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(sink, &up);
    h.RunFor(20);
}

// The song booked as the explorer's Space books it.
void Book(Harness& h, const std::string& path) {
    h.app().play.ExplorerSong = SongEntry{"booked", path, "WAV", 0};
    PrenotaSong(h.app(), true);
}

void HideListFrame(Harness& h) {
    h.mainw().PullControls();
    h.mainw().shell().controls().at("FrameList").visible = false;
    h.mainw().PushControls();
}

PreAscolto* Panel(Harness& h) { return dynamic_cast<PreAscolto*>(h.Control("PreAscolto1")); }

// A file the build made with the ffmpeg command (a minute of an 880 Hz tone
// for long.mp3), copied into the program folder.
std::string CopyMedia(const std::string& name, const std::string& folder) {
    const std::string to = folder + "/" + name;
    std::filesystem::copy_file(std::string(ZV_E2E_MEDIA) + "/" + name, to);
    return to;
}

// A double-click on a cell of the song grid, as the mouse gives it.
void DoubleClickCell(Harness& h, int row, int col) {
    shell::SongGridWidget& grid = h.mainw().grid();
    const QRect cell = grid.visualRect(grid.model()->index(row, col));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    h.RunFor(30);
}

// The quick list of the dropped files, the first playing from a double-click
// and the second booked after it.
void PlayFirstOfQuickList(Harness& h, const std::vector<std::string>& files) {
    h.Drop(files);
    h.RunFor(50);
    ASSERT_EQ(h.app().lists.CurrentSongList, kQuickList);
    DoubleClickCell(h, 0, 0);
    ASSERT_TRUE(h.RunUntil([&] { return h.app().media.SongKind == 2 && RecentRms(h, 100) > 0.1f; }, 3000));
    ASSERT_EQ(h.app().play.NextSong.File, files[1]);
    // The performer books the second song: "Book Song" in its cell's pop-up.
    shell::SongGridWidget& grid = h.mainw().grid();
    auto choice = h.ChooseInNextMenu("Prenota");
    h.ClickWidget(grid.viewport(), Qt::RightButton, grid.visualRect(grid.model()->index(1, 0)).center());
    h.RunFor(50);
    ASSERT_TRUE(choice->found && choice->enabled);
    ASSERT_EQ(h.app().play.NextSong.File, files[1]);
}

// A cue set late in the booked song, as the performer sets it: F moves the
// pre-listen on 5 s at a time, J takes the position as the cue.
int64_t CueAtAbout(Harness& h, int64_t ms) {
    PreAscolto* panel = Panel(h);
    h.Click("vbkPrea");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(h.RunUntil([&] { return h.app().media.Amp3dj->GetPosition(2) > 0; }, 3000));
    while (h.app().media.Amp3dj->GetPosition(2) < ms) h.PressKey(Qt::Key_F, Qt::NoModifier, "f");
    h.PressKey(Qt::Key_J, Qt::NoModifier, "j");
    return h.app().media.PreListenCueMs;
}

HarnessOptions WithSecondDevice(int device) {
    HarnessOptions o;
    o.options = [device](Settings& s) {
        s.SecondAudioDevice = device;
        s.Autostart = 1;
        s.AudioSilenceSkip = false;
    };
    return o;
}

TEST(PreListenRunning, TheButtonPlaysTheBookedSongOnTheSecondOutputAndItsKeysWork) {
    Harness h(WithSecondDevice(0));
    const std::string booked = WriteToneWav(h.folder() + "/booked.wav", 1.5);
    Book(h, booked);
    HideListFrame(h);
    PreAscolto* panel = Panel(h);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isHidden());

    h.Click("vbkPrea");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(h.app().shell.view.PreListenActive);
    EXPECT_TRUE(h.Control("Picture1")->hasFocus());
    // Nothing else plays: what the sound card gets is the booked song.
    EXPECT_TRUE(h.RunUntil([&] { return RecentRms(h, 100) > 0.1f; }, 2000));
    EXPECT_TRUE(h.RunUntil([&] { return panel->LabelTime->text() != "00:00:000" && panel->LabelTime->text() != "-"; },
                           1000));

    // J sets the cue at the playing position, for the booked song.
    PressKey(h, Qt::Key_J, "j");
    EXPECT_GT(h.app().media.PreListenCueMs, 0);
    EXPECT_EQ(h.app().media.PreListenCueFile, booked);
    EXPECT_EQ(panel->labelPos->text().toStdString(), PreListenTimeText(h.app().media.PreListenCueMs));

    // Player 2's end reaches the panel alone: the song on stage is not ended.
    EXPECT_TRUE(h.RunUntil([&] { return panel->LabelTime->text() == "-"; }, 3000));
    EXPECT_EQ(panel->SliderAv->value(), 0);
    EXPECT_FALSE(h.app().seq.SongEnded.load());
    EXPECT_TRUE(panel->isVisible());

    // H plays it again from the cue.
    PressKey(h, Qt::Key_H, "h");
    EXPECT_TRUE(h.RunUntil([&] { return RecentRms(h, 100) > 0.1f; }, 2000));

    // A song list opened (F10, the quick list) discards the pre-listen.
    PressKey(h, Qt::Key_F10);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(h.app().shell.view.PreListenActive);
    EXPECT_EQ(h.app().media.PreListenCueMs, 0);
    EXPECT_TRUE(h.RunUntil([&] { return RecentRms(h, 100) < 0.001f; }, 2000));
}

TEST(PreListenRunning, WithoutASecondDeviceTheButtonDoesNothing) {
    Harness h(WithSecondDevice(-1));
    Book(h, WriteToneWav(h.folder() + "/booked.wav", 1.0));
    HideListFrame(h);
    h.Click("vbkPrea");
    EXPECT_TRUE(Panel(h)->isHidden());
    EXPECT_FALSE(h.app().shell.view.PreListenActive);
    h.RunFor(200);
    EXPECT_LT(RecentRms(h, 100), 0.001f);
}

TEST(PreListenRunning, AStopClosesThePanelAndKeepsTheCue) {
    Harness h(WithSecondDevice(0));
    Book(h, WriteToneWav(h.folder() + "/booked.wav", 3.0));
    HideListFrame(h);
    h.Click("vbkPrea");
    PreAscolto* panel = Panel(h);
    ASSERT_TRUE(panel->isVisible());
    panel->FFk->click();  // the cue 50 ms on
    h.RunFor(20);
    EXPECT_EQ(h.app().media.PreListenCueMs, 50);
    EXPECT_EQ(panel->labelPos->text(), "0:00:050");
    // The transport's stop clears the playback display, the panel with it.
    h.Click("vbkSTOP");
    h.RunFor(20);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(h.app().shell.view.PreListenActive);
    EXPECT_EQ(h.app().media.PreListenCueMs, 50);
}

TEST(PreListenRunning, AMixIntoTheBookedSongStartsItAtTheCue) {
    Harness h(WithSecondDevice(0));
    const std::string playing = WriteToneWav(h.folder() + "/playing.wav", 8.0, 330);
    const std::string booked = WriteToneWav(h.folder() + "/booked.wav", 8.0, 880);
    h.Drop({playing});
    ASSERT_TRUE(h.RunUntil([&] { return h.app().media.SongKind == 2 && RecentRms(h, 100) > 0.1f; }, 3000));
    Book(h, booked);
    HideListFrame(h);
    h.Click("vbkPrea");
    PreAscolto* panel = Panel(h);
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(h.RunUntil([&] { return h.app().media.Amp3dj->GetPosition(2) > 1200; }, 3000));
    PressKey(h, Qt::Key_J, "j");
    const int64_t cue = h.app().media.PreListenCueMs;
    EXPECT_GT(cue, 1000);

    // Y starts the crossfade.
    PressKey(h, Qt::Key_Y, "y");
    EXPECT_TRUE(h.app().seq.peers.IsMixing);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(h.app().shell.view.PreListenActive);
    EXPECT_EQ(h.app().media.Amp3dj->GetState(2), 0);
    EXPECT_EQ(h.app().media.AudioFilePath, booked);
    EXPECT_EQ(h.app().media.AudioStartMs, cue);
    EXPECT_GE(h.app().media.Amp3dj->GetPosition(h.app().media.CurrentDeck), cue);
    EXPECT_EQ(h.app().media.PreListenCueMs, 0);
}

// However late in the booked song the cue lies, the song starts there and
// sounds, whether the song on stage ends into it or mixes into it.
TEST(PreListenRunning, ACueLateInTheBookedSongStartsItThere) {
    for (const bool mix : {false, true}) {
        SCOPED_TRACE(mix ? "crossfade" : "song end");
        Harness h(WithSecondDevice(0));
        const std::string playing = WriteToneWav(h.folder() + "/playing.wav", mix ? 30.0 : 6.0, 330);
        const std::string booked = CopyMedia("long.mp3", h.folder());
        const std::string third = WriteToneWav(h.folder() + "/third.wav", 5.0, 550);
        PlayFirstOfQuickList(h, {playing, booked, third});
        const int64_t cue = CueAtAbout(h, 40000);
        ASSERT_GE(cue, 40000);
        ASSERT_LT(cue, 50000);
        if (mix) h.PressKey(Qt::Key_Y, Qt::NoModifier, "y");
        ASSERT_TRUE(h.RunUntil([&] { return h.app().media.AudioFilePath == booked; }, 10000));
        EXPECT_EQ(h.app().media.AudioStartMs, cue);
        EXPECT_TRUE(h.RunUntil([&] { return !h.app().seq.peers.IsMixing && RecentRms(h, 100) > 0.1f; }, 8000));
        EXPECT_GE(h.app().media.Amp3dj->GetPosition(h.app().media.CurrentDeck), cue);
        EXPECT_EQ(h.app().play.NextSong.File, third);
        EXPECT_EQ(h.app().media.PreListenCueMs, 0);
    }
}

// The panel's texts read on the dark stage: the playing time, "Gain" and the
// cue, as the screen shows them.
TEST(PreListenRunning, ThePanelsTextsReadOnTheStage) {
    Harness h(WithSecondDevice(0));
    const std::string playing = WriteToneWav(h.folder() + "/playing.wav", 20.0, 330);
    const std::string booked = WriteToneWav(h.folder() + "/booked.wav", 20.0, 880);
    PlayFirstOfQuickList(h, {playing, booked});
    PreAscolto* panel = Panel(h);
    CueAtAbout(h, 1000);
    const QImage screen = h.Grab();
    for (QLabel* label : {panel->LabelTime, panel->LabelGain, panel->labelPos}) {
        ASSERT_TRUE(label->isVisible()) << label->text().toStdString();
        const QRect r(label->mapTo(&h.mainw(), QPoint(0, 0)), label->size());
        EXPECT_GE(test::TextContrast(screen, r), 4.5) << label->text().toStdString();
    }
}

}  // namespace wexpprelisten
}  // namespace zv::e2e
