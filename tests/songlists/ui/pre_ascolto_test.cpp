// The pre-listen panel offscreen: its buttons and sliders reach slot 2 of a
// recording audio player, its labels show the engine's texts, and only a
// hide of the panel itself (not of the window under it) ends the pre-listen.

#include "core/app.h"
#include "core/ui/controls.h"
#include "core/ui/zv_fader.h"
#include "songlists/pre_listen.h"
#include "songlists/ui/pre_ascolto.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_time.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace preascolto {

using Calls = std::vector<std::string>;

// Test rig that wires an App to fakes before building the panel on it. Destruction runs in reverse
// order of declaration, so window goes first and deletes its child panel while app and the fakes
// it uses are still alive. Keep window below them.
struct PanelRig {
    PanelRig() {
        app.media.Amp3dj = amp;
        app.core.services.clock = clock;
        app.core.services.timers = timers;
        app.core.services.status = status;
        app.core.opt.SecondAudioDevice = 0;
        window.resize(600, 100);
        // The window is the parent and owns the panel, so the raw pointer is never deleted here.
        panel = new PreAscolto(app, &window);
        panel->setGeometry(0, 20, 520, 62);
        // Counts each time the panel gives the keyboard focus back, which the button test compares
        // click by click.
        panel->focusPicture1 = [this] { ++focusBack; };
        window.show();
        app.play.NextSong = SongEntry{"A", "/m/a.mp3", "MP3", 0};
        app.play.NextIsStop = false;
        // A length of 120000 ms makes the slider sums easy: one percent of the 0 to 100 position
        // slider is 1200 ms.
        amp->lengths["/m/a.mp3"] = 120000;
    }
    // Keeps only the recorded calls whose first argument starts with 2, in order, so a test can
    // compare whole sequences without noise from other slots.
    Calls Slot2() const {
        Calls out;
        for (const std::string& c : amp->Texts())
            if (c.find("(2") != std::string::npos) out.push_back(c);
        return out;
    }

    App app;
    std::shared_ptr<FakeAudioPlayer> amp = std::make_shared<FakeAudioPlayer>();
    std::shared_ptr<FakeMonotonicClock> clock = std::make_shared<FakeMonotonicClock>();
    // Built from *clock, so clock has to be declared above it.
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(*clock);
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    QWidget window;
    PreAscolto* panel = nullptr;
    int focusBack = 0;
};

TEST(PreAscoltoPanel, StartsHiddenWithItsTexts) {
    PanelRig r;
    EXPECT_TRUE(r.panel->isHidden());
    EXPECT_EQ(r.panel->labelPos->text(), "NO CUE");
    EXPECT_EQ(r.panel->LabelTime->text(), "00:00:000");
    EXPECT_EQ(r.panel->CmdTestPlay->text(), "Test (H)");
    EXPECT_EQ(r.panel->SetP->text(), "Set (J)");
    EXPECT_EQ(r.panel->CmdClose->toolTip(), "Exit");
    EXPECT_EQ(r.panel->CmdSET->toolTip(), "Set cue and close");
    EXPECT_EQ(r.panel->LabelGain->text(), "Gain");
    EXPECT_EQ(r.panel->Gain->value(), 100);
    EXPECT_EQ(r.panel->Gain->maximum(), 200);
    EXPECT_EQ(r.panel->SliderAv->maximum(), 100);
    // Building the panel is enough to register its view in the app state, before anything is
    // shown.
    EXPECT_EQ(r.app.lists.preListen.view, r.panel->view());
}

TEST(PreAscoltoPanel, ButtonsDriveSlot2AndGiveTheKeysBack) {
    PanelRig r;
    ShowPreListen(r.app);
    EXPECT_TRUE(r.panel->isVisible());
    EXPECT_TRUE(r.app.shell.view.PreListenActive);

    // The steps run in order on one rig and build on each other: the first click loads the song,
    // and later ones find it loaded. The cue field is the label expected after the click.
    struct Step {
        QAbstractButton* button;
        Calls calls;
        const char* cue;
    } steps[] = {
        {r.panel->CmdTestPlay, {"Load(2, /m/a.mp3)", "SetStepMs(2, 5000)", "Seek(2, 0)", "Play(2)"}, "NO CUE"},
        {r.panel->FFk, {}, "0:00:050"},
        {r.panel->RWk, {}, "0:00:050"},  // at 50 the cue stays
        {r.panel->vbkPause, {"Pause(2)"}, "0:00:050"},
        {r.panel->vbkFlat1, {"Stop(2)", "Play(2)"}, "0:00:050"},
        {r.panel->SetP, {}, "0:00:000"},
    };
    int focus = 0;
    for (const auto& s : steps) {
        // Forgets earlier calls, so the comparison sees only what this click sent.
        r.amp->Clear();
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(r.Slot2(), s.calls) << s.button->objectName().toStdString();
        EXPECT_EQ(r.panel->labelPos->text().toStdString(), s.cue) << s.button->objectName().toStdString();
        // Buttons that send nothing to the player must still return the focus, exactly once per
        // click.
        EXPECT_EQ(r.focusBack, ++focus) << s.button->objectName().toStdString();
    }

    // The upkeep writes the position into the label and the slider.
    r.amp->slots[2].position = 60000;
    // 60000 of 120000 ms is half, so the 0 to 100 slider lands on 50 and the label reads one
    // minute.
    r.timers->Advance(200);
    EXPECT_EQ(r.panel->LabelTime->text(), "1:00:000");
    EXPECT_EQ(r.panel->SliderAv->value(), 50);

    r.amp->Clear();
    QTest::mouseClick(r.panel->CmdSET, Qt::LeftButton);
    EXPECT_TRUE(r.panel->isHidden());
    // Setting the cue also hides the panel, yet the slot must be closed exactly once.
    EXPECT_EQ(r.Slot2(), (Calls{"Close(2)"}));
    EXPECT_FALSE(r.app.shell.view.PreListenActive);
}

TEST(PreAscoltoPanel, SlidersSeekAndTheGainsResetSendsNeutral) {
    PanelRig r;
    ShowPreListen(r.app);
    PreListenPLAY(r.app);
    r.amp->Clear();
    // triggerAction imitates a user's step, which setValue would not. From 0 the page step gives
    // 10, and 10 percent of 120000 ms is the seek to 12000.
    r.panel->SliderAv->triggerAction(QAbstractSlider::SliderPageStepAdd);  // the performer's step to 10
    // The same kind of step takes the gain from 100 to 110.
    r.panel->Gain->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The performer's double click on the gain slider.
    const QPointF at(10, 10);
    // The event is sent alone, because QTest::mouseDClick adds presses and releases that the
    // slider could take as moves of its own.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, r.panel->Gain->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(r.panel->Gain, &dbl);
    // The exact list also proves that the reset sends the neutral gain once, not once for the
    // value change and again for the double click.
    EXPECT_EQ(r.Slot2(), (Calls{"Seek(2, 12000)", "SetGain(2, 110, 0)", "SetGain(2, 100, 0)"}));
    EXPECT_EQ(r.panel->Gain->value(), 100);
    // The upkeep moves the position slider without a seek.
    r.amp->Clear();
    // If the seek hung on every value change, the upkeep's own slider updates would make the
    // player jump during playback.
    r.timers->Advance(200);
    EXPECT_TRUE(r.Slot2().empty());
}

TEST(PreAscoltoPanel, OnlyAHideOfThePanelItselfEndsThePreListen) {
    PanelRig r;
    ShowPreListen(r.app);
    PreListenPLAY(r.app);
    r.amp->Clear();
    // The window under it goes away and comes back (the library screen).
    r.window.hide();
    r.window.show();
    EXPECT_TRUE(r.app.shell.view.PreListenActive);
    EXPECT_TRUE(r.Slot2().empty());
    // Hidden from outside, as the stop's idle display does.
    r.panel->hide();
    // A direct hide has to do the full clean-up: clear the active flag, close slot 2 and stop the
    // upkeep timer.
    EXPECT_FALSE(r.app.shell.view.PreListenActive);
    EXPECT_EQ(r.Slot2(), (Calls{"Close(2)"}));
    EXPECT_FALSE(r.timers->IsActive(r.app.lists.preListen.Timer));
    // Shown from outside: the show steps run again.
    r.panel->show();
    EXPECT_TRUE(r.app.shell.view.PreListenActive);
}

}  // namespace preascolto
}  // namespace zv::test
