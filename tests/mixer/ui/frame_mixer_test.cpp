// The mixer frame inside the main window: every named control of the strip
// and the master section under its objectName and of its kind, placed from
// the window's layout table, and synchronised with that table without
// running a single handler.

#include "core/app.h"
#include "core/ui/zv_check_button.h"
#include "core/ui/zv_fader.h"
#include "mixer/ui/frame_mixer.h"
#include "shell/layout.h"
#include "shell/ui/mainw.h"
#include "tests/shell/shell_fakes.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv::mixer {
namespace frame_mixer_test {

struct MixerWindowRig {
    // Declared first so that it is destroyed last: the program folder stays on disk for as long as
    // the window and the app exist.
    QTemporaryDir dir;
    App app;
    zv::test::CallLog log;
    zv::test::RecordingShellCalls calls{log};
    zv::test::RecordingShellHooks hooks{log};
    zv::test::RecordingMenuPresenter menus;
    zv::test::FakePointer pointer;
    zv::test::FakeMonotonicClock clock;
    std::shared_ptr<zv::test::ManualTimerService> timers = std::make_shared<zv::test::ManualTimerService>(clock);
    std::unique_ptr<shell::Mainw> w;
    // The folder, the hooks and the timers are in place before the window is made, because its
    // constructor is handed the app and may already use them.
    MixerWindowRig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        hooks.Install(app);
        app.core.services.timers = timers;
        w = std::make_unique<shell::Mainw>(app, &calls, &menus, &pointer);
    }
    FrameMixer* frame() { return qobject_cast<FrameMixer*>(w->control("FrameMixer")); }
    // Returns a reference into the window's own table, so a test that writes through it changes
    // what the next PushControls copies.
    Control& table(const std::string& n) { return w->shell().controls().at(n); }
};

std::string At(const char* base, int i) { return ArrayName(base, i); }

TEST(FrameMixerWidgets, EveryNamedControlIsMadeOnceWithItsKind) {
    MixerWindowRig r;
    ASSERT_NE(r.frame(), nullptr);
    std::vector<std::string> labels = {"ShapeIN", "LabelUseKey"}, faders, checks, combos;
    // Strip cells are numbered from 1 to 16, while the LabelEtCh labels and the CheckDrum buttons
    // start at 0.
    for (int ch = 1; ch <= 16; ++ch)
        for (const char* cell : {"ShActiv", "PCNG", "ChVol", "DevOut"}) labels.push_back(At(cell, ch));
    for (int i = 0; i < 16; ++i) labels.push_back(At("LabelEtCh", i));
    for (const FaderSpec& f : FaderSpecs()) faders.push_back(f.name);
    for (int k = 0; k < 8; ++k) checks.push_back(At("CheckDrum", k));
    for (const char* n : {"ChkMetromomo", "CheckComp", "vbkMic", "vbkMic2", "CheckLock", "CheckLockVol",
                          "CheckLockEq", "CheckLockCover"})
        checks.push_back(n);
    for (const char* n : {"Comboefxa", "ComboefxB", "Comboefxc", "Comboefxd", "ComboCover"}) combos.push_back(n);

    // Checks that the name belongs to exactly one widget anywhere below the window, that the
    // window's own lookup gives the same widget, and that the layout table knows it. With nothing
    // found, value(0) is null, so the kind checks below fail without a crash.
    auto one = [&r](const std::string& n) {
        const auto found = r.w->findChildren<QWidget*>(QString::fromStdString(n));
        EXPECT_EQ(found.size(), 1) << n;
        EXPECT_EQ(r.w->control(n), found.value(0)) << n;
        EXPECT_TRUE(r.w->shell().controls().has(n)) << n << " has no place in the layout table";
        return found.value(0);
    };
    for (const auto& n : labels) EXPECT_NE(qobject_cast<QLabel*>(one(n)), nullptr) << n;
    for (const auto& n : faders) EXPECT_NE(qobject_cast<ZvFader*>(one(n)), nullptr) << n;
    for (const auto& n : checks) EXPECT_NE(qobject_cast<ZvCheckButton*>(one(n)), nullptr) << n;
    for (const auto& n : combos) EXPECT_NE(qobject_cast<QComboBox*>(one(n)), nullptr) << n;
    EXPECT_NE(one("CheckMixer"), nullptr);
    EXPECT_NE(qobject_cast<QStackedWidget*>(one("ChannelDetailInterface")), nullptr);
    EXPECT_NE(one("ExtendedIntf1"), nullptr);

    // The bottom frame's mixer controls, and the panel places on the window.
    for (const char* n : {"vbkMic2", "CheckMixer"}) EXPECT_EQ(r.w->control(n)->parentWidget(), r.w->control("FrameBottom")) << n;
    for (const char* n : {"ChannelDetailInterface", "ExtendedIntf1"}) EXPECT_EQ(r.w->control(n)->parentWidget(), r.w.get()) << n;
    // These two do not change their own value on a click, unlike a button that toggles itself.
    EXPECT_EQ(r.frame()->Check("vbkMic")->AutoToggle(), false);
    EXPECT_EQ(r.frame()->Check("vbkMic2")->AutoToggle(), false);
}

TEST(FrameMixerWidgets, FaderRangesAndDesignValues) {
    MixerWindowRig r;
    struct Case {
        const char* name;
        int minimum, maximum, value;
    };
    const Case cases[] = {{"SliderMidiVol", 1, 100, 100},  {"SliderAudioVol", 0, 100, 100}, {"SliderCHGain", 1, 199, 100},
                          {"SliderVocalRemover", 0, 100, 0}, {"SliderEq(2)", -15, 15, 0},    {"SliderEFXSecond(1)", 0, 100, 0},
                          {"Slider2ndTrk", 1, 100, 1},      {"SoundFrev", 0, 200, 100},      {"SoundFCho", 0, 200, 100}};
    for (const Case& c : cases) {
        ZvFader* f = r.frame()->Fader(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->minimum(), c.minimum) << c.name;
        EXPECT_EQ(f->maximum(), c.maximum) << c.name;
        EXPECT_EQ(f->value(), c.value) << c.name;
    }
}

TEST(FrameMixerWidgets, StripRowsAreStackedAndInsideTheFrame) {
    MixerWindowRig r;
    // Shows the frame in the table and pushes it, so the geometry read below is what the table
    // gives a visible mixer.
    r.table("FrameMixer").visible = true;
    r.w->PushControls();
    const QRect frame = r.frame()->rect();
    for (int ch = 1; ch <= 16; ++ch) {
        const QRect pc = r.w->control(At("PCNG", ch))->geometry();
        EXPECT_TRUE(frame.contains(pc)) << ch;
        // The other three cells must stay within the height of the program cell and beside it,
        // which keeps a channel on one row.
        for (const char* cell : {"ShActiv", "ChVol", "DevOut"}) {
            const QRect g = r.w->control(At(cell, ch))->geometry();
            EXPECT_TRUE(g.top() >= pc.top() && g.bottom() <= pc.bottom()) << cell << ch << " leaves its row";
            EXPECT_FALSE(g.intersects(pc)) << cell << ch;
        }
        if (ch > 1) {
            // The bottom of a QRect is its last row of pixels, so a strip that starts right below
            // the one before it passes, and one that shares a pixel row fails.
            EXPECT_GT(pc.top(), r.w->control(At("PCNG", ch - 1))->geometry().bottom()) << ch;
        }
    }
    // Everything the mixer shows lies above the bottom frame of a window at design size.
    for (const char* n : {"ComboCover", "CheckLockCover", "Comboefxd", "SliderEq(2)", "vbkMix"}) {
        const QRect g = r.w->control(n)->geometry();
        EXPECT_LE(g.bottom(), 545) << n;
        EXPECT_LE(g.right(), frame.right()) << n;
    }
}

TEST(FrameMixerWidgets, TableSyncRunsNoHandler) {
    MixerWindowRig r;
    FrameMixer* f = r.frame();
    // The spies are attached before the table changes, so a signal sent during the push cannot be
    // missed.
    QSignalSpy faderEvents(f->Fader("SoundFrev"), &ZvFader::ValueEvent);
    QSignalSpy clicks(f->Check("CheckComp"), &ZvCheckButton::Click);
    QSignalSpy micClicks(f->Check("vbkMic"), &ZvCheckButton::Click);

    // The value differs from the fader's design value of 100, so finding 37 afterwards proves that
    // the push reached the widget.
    r.table("SoundFrev").value = 37;
    r.table("CheckComp").value = 1;
    r.table("vbkMic").value = 1;
    r.table(At("ChVol", 3)).caption = "0";
    // Table and cell now disagree, "0" against "101". A push that wrote captions into the mixer's
    // cells would leave "0" there.
    f->ChannelCell("ChVol", 3)->setText("101");
    r.w->PushControls();
    EXPECT_EQ(f->Fader("SoundFrev")->value(), 37);
    EXPECT_EQ(f->Check("CheckComp")->Value(), 1);
    EXPECT_EQ(f->Check("vbkMic")->Value(), 1);
    // The mixer's own cells keep what the mixer drew.
    EXPECT_EQ(f->ChannelCell("ChVol", 3)->text(), "101");
    EXPECT_TRUE(faderEvents.isEmpty());
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_TRUE(micClicks.isEmpty());

    // And back: the widgets' values reach the table.
    f->Fader("SliderMidiVol")->SetPosition(64);
    // Sets both widgets away from their starting state, so the table can hold these values only if
    // the pull copied them.
    f->Check("ChkMetromomo")->SetValue(1);
    r.w->PullControls();
    EXPECT_EQ(r.table("SliderMidiVol").value, 64);
    EXPECT_EQ(r.table("ChkMetromomo").value, 1);
}

}  // namespace frame_mixer_test
}  // namespace zv::mixer
