// The tempo labels, the position slider and the locator rows on the real
// main window (offscreen, 96 dpi).

#include "core/app.h"
#include "core/core_state.h"
#include "core/ui/controls.h"
#include "editor/locators.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "playback/slider_locators.h"
#include "playback/tempo_key.h"
#include "playback/tempo_key_state.h"
#include "playback/ui/transport_controls.h"
#include "sequencer/sequencer_state.h"
#include "sequencer/song_bridge.h"
#include "shell/ui/mainw.h"
#include "song/song_model.h"
#include "tests/shell/shell_fakes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <thread>

namespace zv {
namespace {

// A press and release of one mouse button in the middle of a widget.
void Click(QWidget* w, Qt::MouseButton button) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

struct ControlsRig {
    App app;
    zv::test::CallLog log;
    zv::test::RecordingShellCalls calls{log};
    zv::test::RecordingMenuPresenter menus;
    zv::test::FakePointer pointer;
    zv::test::FakeMonotonicClock clock;
    std::shared_ptr<zv::test::ManualTimerService> timers = std::make_shared<zv::test::ManualTimerService>(clock);
    std::unique_ptr<shell::Mainw> w;
    ControlsRig() {
        app.core.services.timers = timers;
        InstallSequencerSongHooks(app);   // the song model's seeks reach the sequencer, as in the program
        w = std::make_unique<shell::Mainw>(app, &calls, &menus, &pointer);
        w->resize(1024, 600);
        w->show();
        ConnectTransportControls(app, *w);
        w->control("ImageLogo")->hide();   // a song is loaded
    }
    QAbstractButton* Button(const char* name) {
        return w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    QSlider* Slider() { return qobject_cast<QSlider*>(w->control("SliderTime")); }
    // A MIDI song whose last event is at lastMs, with no outputs.
    void MidiSong(int lastMs) {
        app.media.SongKind = kKindMidi;
        app.song.EvCount = 2;
        app.song.EvStatus[1] = 0x90;
        app.song.EvData1[1] = 60;
        app.song.EvData2[1] = 100;
        app.song.EvTime[1] = 0;
        app.song.EvStatus[2] = 0x80;
        app.song.EvData1[2] = 60;
        app.song.EvTime[2] = lastMs;
    }
};

TEST(TransportControls, EachLocatorRowHasTenButtonsSideBySide) {
    ControlsRig r;
    for (const char* row : {"CmdLoc1", "CmdLoc2"}) {
        SCOPED_TRACE(row);
        QAbstractButton* first = r.Button(row);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text(), "1");
        for (int i = 1; i < 10; ++i) {
            QAbstractButton* b = r.Button((std::string(row) + "(" + std::to_string(i) + ")").c_str());
            ASSERT_NE(b, nullptr) << i;
            EXPECT_EQ(b->text(), QString::number(i + 1));
            EXPECT_EQ(b->geometry(), first->geometry().translated(first->width() * i, 0));
        }
    }
}

TEST(TransportControls, LocatorRowsReachTheirHandlersWithTheMouseButton) {
    ControlsRig r;
    r.MidiSong(60000);
    r.app.song.SongLocators[3].Position = 12000;
    Click(r.Button("CmdLoc1(2)"), Qt::RightButton);
    EXPECT_TRUE(r.app.seq.LocatorJumpPending.load());
    EXPECT_EQ(r.app.seq.PendingLocator.load(), 3);
    Click(r.Button("CmdLoc2(3)"), Qt::LeftButton);
    EXPECT_EQ(r.app.song.LoopStartLocator, 4);
    Click(r.Button("CmdLoc2(3)"), Qt::RightButton);   // end on the start clears both
    EXPECT_EQ(r.app.song.LoopStartLocator, 0);
    EXPECT_EQ(r.app.song.LoopEndLocator, 0);
    // A jump at once shows every button of the first row again.
    r.Button("CmdLoc1(5)")->hide();
    Click(r.Button("CmdLoc1(2)"), Qt::LeftButton);
    EXPECT_EQ(r.app.seq.SongPos.load(), 12000.0);
    EXPECT_FALSE(r.Button("CmdLoc1(5)")->isHidden());
}

// The loop row shows the next song's start in cyan and its end in green,
// the others grey, on the buttons the performer clicks.
TEST(TransportControls, TheLoopRowIsColouredByTheLoopPair) {
    ControlsRig r;
    Click(r.Button("CmdLoc2(1)"), Qt::LeftButton);   // start 2
    Click(r.Button("CmdLoc2(6)"), Qt::RightButton);  // end 7
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        auto* b = qobject_cast<vbkFlat*>(r.Button(i == 0 ? "CmdLoc2" : ("CmdLoc2(" + std::to_string(i) + ")").c_str()));
        ASSERT_NE(b, nullptr);
        const QColor want = i == 1 ? QColor(0, 200, 200) : i == 6 ? QColor(10, 200, 10) : QColor(192, 192, 192);
        EXPECT_EQ(b->BackColor, want);
    }
    // Choosing the start for the end too clears both: all grey again.
    Click(r.Button("CmdLoc2(1)"), Qt::RightButton);
    EXPECT_EQ(qobject_cast<vbkFlat*>(r.Button("CmdLoc2(1)"))->BackColor, QColor(192, 192, 192));
    EXPECT_EQ(qobject_cast<vbkFlat*>(r.Button("CmdLoc2(6)"))->BackColor, QColor(192, 192, 192));
}

// A bar-line jump asks for the first row from the clock thread: the buttons
// change on the window's thread, when its event loop runs.
TEST(TransportControls, TheFirstRowIsShownOnTheWindowsThreadWhenAnotherAsks) {
    ControlsRig r;
    r.Button("CmdLoc1(4)")->hide();
    std::thread clock([&] { ShowAllLocatorButtons(r.app); });
    clock.join();
    EXPECT_TRUE(r.Button("CmdLoc1(4)")->isHidden());
    QCoreApplication::processEvents();
    EXPECT_FALSE(r.Button("CmdLoc1(4)")->isHidden());
}

TEST(TransportControls, ADragSeeksOnceWhenTheKnobIsLetGo) {
    ControlsRig r;
    r.MidiSong(200001);
    QSlider* s = r.Slider();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->maximum(), 100);
    s->setSliderDown(true);
    EXPECT_TRUE(r.app.controls.SliderSeekPending.load());
    EXPECT_TRUE(r.w->shell().TimerGesturesEnabled());
    for (int v = 1; v <= 20; ++v) s->triggerAction(QAbstractSlider::SliderMove), s->setSliderPosition(v * 2 + 10);
    EXPECT_EQ(r.app.seq.SongPos.load(), 0.0);
    ShowSongPositionOnSlider(r.app, 5);        // the display tick keeps away
    EXPECT_EQ(s->sliderPosition(), 50);
    s->setSliderDown(false);
    EXPECT_EQ(r.app.seq.SongPos.load(), 100000.0);
    EXPECT_FALSE(r.app.controls.SliderSeekPending.load());
    ShowSongPositionOnSlider(r.app, 51);
    EXPECT_EQ(s->value(), 51);
    // The window's table keeps the value, so its next push leaves the knob.
    r.w->PushControls();
    EXPECT_EQ(s->value(), 51);
}

TEST(TransportControls, AStepOnTheTrackSeeksAtOnce) {
    ControlsRig r;
    r.MidiSong(10000);
    QSlider* s = r.Slider();
    s->setValue(20);
    s->setPageStep(10);
    s->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(r.app.seq.SongPos.load(), 3000.0);
}

TEST(TransportControls, TempoLabelsAreTheWindowsLabels) {
    ControlsRig r;
    r.app.media.SongKind = kKindMidi;
    r.w->shell().controls().at("LblTempo").caption = "120";
    TempoUp_Click(r.app);
    EXPECT_EQ(qobject_cast<QLabel*>(r.w->control("LbLtempo2"))->text(), "122");
    EXPECT_EQ(r.w->shell().controls().at("LbLtempo2").caption, "122");
    ResetTempo(r.app);
    EXPECT_EQ(qobject_cast<QLabel*>(r.w->control("LbLtempo2"))->text(), "-");
}


// The tempo and key buttons of the window reach their handlers.
TEST(TransportControls, TempoAndKeyButtonsOfTheWindowAct) {
    ControlsRig r;
    r.MidiSong(60000);
    r.app.seq.TickFactor = 1.0;
    const double before = r.app.seq.TickFactor.load();
    ASSERT_NE(r.Button("TempoUp"), nullptr);
    r.Button("TempoUp")->click();
    EXPECT_GT(r.app.seq.TickFactor.load(), before);
    const int key = r.app.controls.NextSongTranspose;
    ASSERT_NE(r.Button("ButtonToneP2"), nullptr);
    r.Button("ButtonToneP2")->click();
    EXPECT_EQ(r.app.controls.NextSongTranspose, key + 1);
}

}  // namespace
}  // namespace zv
