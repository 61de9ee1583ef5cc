// The mixing editor offscreen: dragging points, the slider, the curve and
// preset buttons, the names, and what OK, Esc and losing the focus keep.

#include "core/app.h"
#include "core/options.h"
#include "playback/crossfade.h"
#include "playback/mix_presets.h"
#include "playback/ui/form_mixing.h"
#include "playback/ui/mix_controls.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"
#include "tests/shell/shell_fakes.h"
#include "platform/atomic_file.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_time.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace zv::test {
namespace formmixing {

namespace fs = std::filesystem;

// Drives the mixing editor with hand-made Qt events, against a fake clock, manual timers and a
// scripted message box. A dragged point only moves its label; the form's 100 ms timer later turns
// the pixel into a curve value and stores it in the options and the chosen preset, so tests
// advance the timers before reading a drag's result. The slider writes its time at once. Names
// stay in their text fields until OK, which also writes the preset and options files, while Esc or
// a lost focus drops them. The last tests use a real main window to check the mix button and the
// preset label.
class FormMixingTest : public ::testing::Test {
protected:
    // The folder name holds the process id and the test's name, so test processes running side by
    // side do not share files. ProgramFolder points there, which is where the preset and options
    // files are looked for. Preset 0 is selected last, once the presets exist: 3000 ms, incoming
    // 100 75 50 25 0, outgoing 0 25 50 75 100.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zv_formmixing_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        app.core.paths.ProgramFolder = dir;
        app.core.services.messages = boxes;
        app.core.services.clock = clock;
        app.core.services.timers = timers;
        DefaultMixPresets(app.mix);
        SelectMixPreset(app, 0);
    }
    // The form goes before its folder, while the app it refers to is still alive.
    void TearDown() override {
        form.reset();
        fs::remove_all(dir);
    }
    // The reference holds until TearDown or another Open, either of which destroys this form.
    FormMixing& Open() {
        form = std::make_unique<FormMixing>(app);
        form->show();
        return *form;
    }
    // The y is in the widget's own coordinates. A release reports no button still held, as Qt
    // does, while press and move report the left one.
    void Mouse(QWidget* w, QEvent::Type type, int y) {
        QMouseEvent e(type, QPointF(5, y), w->mapToGlobal(QPointF(5, y)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Drags a point so that its top moves by dy pixels.
    void Drag(QLabel* point, int dy) {
        // The press takes hold 7 px below the label's top. The release repeats the local y of the
        // move although the label has shifted by then, so a form that moved the point again on
        // release would shift it twice.
        Mouse(point, QEvent::MouseButtonPress, 7);
        Mouse(point, QEvent::MouseMove, 7 + dy);
        Mouse(point, QEvent::MouseButtonRelease, 7 + dy);
    }
    // The event goes straight to the widget, whether or not it has the focus. A key the widget
    // does not accept climbs to its parents, which is how a key sent to a child can reach the
    // dialog.
    void Key(QWidget* w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Typing, one key press per character.
    void Type(QWidget* w, const QString& text) {
        // The key code is 0 and only the text counts. A QChar is one UTF-16 unit, so a character
        // outside the basic plane would arrive as two halves; the tests use none.
        for (QChar c : text) {
            QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &e);
        }
    }
    void DoubleClick(QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A missing file reads as an empty string, the same as an empty file, so tests that need to
    // tell them apart ask fs::exists.
    std::string Bytes() { return platform::ReadFileBytes(MixPresetsPath(app)).value_or(""); }

    App app;
    fs::path dir;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    std::shared_ptr<FakeMonotonicClock> clock = std::make_shared<FakeMonotonicClock>();
    // Built from *clock, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(*clock);
    std::unique_ptr<FormMixing> form;
};

// The options start with a curve that belongs to no preset, so finding 35 15 0 0 0 proves that
// opening copies preset 1 over them. The remaining time has to survive although the slider is set
// to 2500 on the way.
TEST_F(FormMixingTest, OpeningShowsTheChosenPresetsCurvesAndLeavesTheRemainingTime) {
    app.core.opt.MixPresetIndex = 1;
    app.core.opt.MixCurveIn = {1, 2, 3, 4, 5};
    app.mix.MixRemainingMs = 1234;
    FormMixing& f = Open();
    EXPECT_EQ(app.core.opt.MixCurveIn, (std::array<int, 5>{35, 15, 0, 0, 0}));
    EXPECT_EQ(app.core.opt.MixTimeMs, 2500);
    EXPECT_EQ(f.SliderMixing->value(), 2500);
    EXPECT_EQ(f.LabelMixTime->text(), "2500");
    EXPECT_TRUE(f.ButtonMixP[1]->isChecked());
    EXPECT_FALSE(f.ButtonMixP[0]->isChecked());
    EXPECT_EQ(app.mix.MixRemainingMs, 1234);
    EXPECT_EQ(f.Label19->text(), "Mix-Fade duration");
    // Names are padded with spaces to 32 characters: 5 + 27.
    EXPECT_EQ(f.TextPres[1]->text().toStdString(), "Quick" + std::string(27, ' '));
}

// The plot is 130 px high for values 0 to 100, so a pixel cannot carry each value back. A value of
// 1 sits at 1.3, thus pixel 1, and reading that gives 1 * 100 / 130 = 0. The tick may therefore
// read only points that were dragged, or curves would drift while the form is merely open.
TEST_F(FormMixingTest, PointsSitAtTheirValueAndUndraggedValuesStayExact) {
    FormMixing& f = Open();
    for (int base = 0; base <= 100; base += 5) {
        std::array<int, 5> in{}, out{};
        for (int i = 0; i < 5; ++i) {
            in[static_cast<size_t>(i)] = std::min(100, base + i);
            out[static_cast<size_t>(i)] = std::max(0, 100 - base - 2 * i - 1);
        }
        app.core.opt.MixCurveIn = in;
        app.core.opt.MixCurveOut = out;
        f.PlaceCurvePoints();
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(f.Point(1, i)->y(), 1.3 * in[static_cast<size_t>(i)], 0.5);
            EXPECT_NEAR(f.Point(0, i)->y(), 1.3 * out[static_cast<size_t>(i)], 0.5);
        }
        timers->Advance(1000);  // ten Timer1 ticks
        EXPECT_EQ(app.core.opt.MixCurveIn, in) << base;
        EXPECT_EQ(app.core.opt.MixCurveOut, out) << base;
    }
}

TEST_F(FormMixingTest, ADraggedPointActsAtTheNextTickWithoutOk) {
    FormMixing& f = Open();
    QLabel* point = f.Point(1, 1);  // incoming "1", at 75
    // The value 75 lies at 97.5 px, so moving up by 200 runs past the top and stops at 0.
    Drag(point, -200);
    EXPECT_EQ(point->y(), 0);
    // The drag is over, but the option still has its old value until the tick.
    EXPECT_EQ(app.core.opt.MixCurveIn[1], 75);
    timers->Advance(100);
    EXPECT_EQ(app.core.opt.MixCurveIn[1], 0);
    EXPECT_EQ(app.mix.MixPresets[0].InCurve[1], 0);
    // Curve values count down from the top of the plot, so 0 is full level. Point 1 stands at a
    // quarter of the mix, hence level 100 at 25.
    EXPECT_DOUBLE_EQ(MixInLevel(app.core.opt, 25), 100);
    // Dragged to a pixel, the value is the pixel's, rounded down.
    Drag(f.Point(0, 2), 3);  // outgoing "2": from 65 px to 68 px
    timers->Advance(100);
    // 6800 / 130 is 52.3, kept as 52. Had the release moved the point a second time, it would be
    // at 71 px and give 54.
    EXPECT_EQ(app.core.opt.MixCurveOut[2], 68 * 100 / 130);
    // Below the plot the point stops at 130 px (100).
    Drag(f.Point(0, 0), 500);
    timers->Advance(100);
    EXPECT_EQ(app.core.opt.MixCurveOut[0], 100);
    EXPECT_FALSE(boxes->shown.size());
    EXPECT_FALSE(fs::exists(MixPresetsPath(app)));
}

// The last point of each curve is fixed, so a mix always ends with the incoming song at full level
// and the outgoing one silent.
TEST_F(FormMixingTest, TheEndPointsDoNotMove) {
    FormMixing& f = Open();
    for (int c = 0; c < 2; ++c) {
        QLabel* e = f.Point(c, 4);
        const int before = e->y();
        // Each drag goes into the plot: up from 130 px for the outgoing curve, down from 0 for the
        // incoming one. The other way the edge would stop the point anyway and the test would
        // prove nothing.
        Drag(e, c == 0 ? -60 : 60);
        EXPECT_EQ(e->y(), before);
    }
    timers->Advance(100);
    EXPECT_EQ(app.core.opt.MixCurveIn[4], 0);
    EXPECT_EQ(app.core.opt.MixCurveOut[4], 100);
}

// Preset 2 is chosen because its 5000 ms differ from the 3000 of the starting preset, so a button
// that also reset the time would show. The options take a shape at the click; the preset is read
// after a tick.
TEST_F(FormMixingTest, CurveButtonsSetTheirShapesAndKeepTheTime) {
    FormMixing& f = Open();
    f.ButtonMixP_Click(2);  // Slow, 5000 ms
    struct Row {
        QPushButton* button;
        std::array<int, 5> in, out;
    };
    const Row rows[] = {
        {f.Command2, {50, 25, 0, 0, 0}, {0, 25, 50, 75, 100}},
        {f.Command3, {100, 60, 30, 0, 0}, {0, 15, 25, 60, 100}},
        {f.CdmDefault, {100, 75, 50, 25, 0}, {0, 25, 50, 75, 100}},
    };
    for (const Row& r : rows) {
        r.button->click();
        EXPECT_EQ(app.core.opt.MixCurveIn, r.in);
        EXPECT_EQ(app.core.opt.MixCurveOut, r.out);
        EXPECT_EQ(app.core.opt.MixTimeMs, 5000);
        timers->Advance(100);
        EXPECT_EQ(app.mix.MixPresets[2].InCurve, r.in);
    }
}

TEST_F(FormMixingTest, TheSliderSetsTheTimeAndRestartsTheRemainingTime) {
    FormMixing& f = Open();
    app.mix.MixRemainingMs = 700;
    // setValue emits the same valueChanged signal as a user's move, so no mouse event is needed.
    f.SliderMixing->setValue(4200);  // as a drag or a key step does
    EXPECT_EQ(f.LabelMixTime->text(), "4200");
    EXPECT_EQ(app.core.opt.MixTimeMs, 4200);
    EXPECT_EQ(app.mix.MixRemainingMs, 4200);
    DoubleClick(f.SliderMixing);
    EXPECT_EQ(f.SliderMixing->value(), 3000);
    EXPECT_EQ(app.core.opt.MixTimeMs, 3000);
    EXPECT_EQ(app.mix.MixRemainingMs, 3000);
    f.SliderMixing->setValue(6000);
    // Reading the time again with the slider unmoved must leave it as it is.
    f.ReadMixTime();
    EXPECT_EQ(app.core.opt.MixTimeMs, 6000);
}

// The preset file is written beforehand so that there are bytes to compare: Esc has to leave them
// alone although the curve in memory has changed and stays changed.
TEST_F(FormMixingTest, EscKeepsTheCurvesButNotTheNames) {
    DefaultMixPresets(app.mix);
    ASSERT_TRUE(SaveMixPresets(app, MixPresetsPath(app)));
    const std::string before = Bytes();
    FormMixing& f = Open();
    f.TextPres[0]->setText("Renamed");
    f.Command3_Click();
    timers->Advance(100);
    // Sent to a name field on purpose, since that is where the focus is while renaming.
    Key(f.TextPres[0], Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(app.mix.MixPresets[0].Name.substr(0, 7), "MixStd ");
    EXPECT_EQ(app.mix.MixPresets[0].InCurve, (std::array<int, 5>{100, 60, 30, 0, 0}));
    EXPECT_EQ(app.core.opt.MixCurveIn, (std::array<int, 5>{100, 60, 30, 0, 0}));
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(fs::exists(dir / kOptionsFileName));
}

TEST_F(FormMixingTest, LosingTheFocusDiscards) {
    FormMixing& f = Open();
    f.TextPres[2]->setText("Other");
    QEvent e(QEvent::WindowDeactivate);
    QApplication::sendEvent(&f, &e);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(app.mix.MixPresets[2].Name.substr(0, 5), "Slow ");
    EXPECT_FALSE(fs::exists(MixPresetsPath(app)));
}

// The file is 8 records of 128 bytes. In each, the time is at byte 40 as four bytes, lowest first,
// and the name at byte 44, 32 bytes wide. A shorter name is padded with spaces and the one of 40
// letters is cut to 32.
TEST_F(FormMixingTest, EnterStoresTheNamesThePresetsAndTheOptions) {
    FormMixing& f = Open();
    f.TextPres[0]->setText("Mine");
    f.TextPres[1]->setText(QString(40, 'q'));
    f.ButtonMixP_Click(3);
    f.SliderMixing->setValue(1500);
    timers->Advance(100);
    Key(f.SliderMixing, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const std::string b = Bytes();
    ASSERT_EQ(b.size(), 1024u);
    EXPECT_EQ(b.substr(44, 32), "Mine" + std::string(28, ' '));
    EXPECT_EQ(b.substr(128 + 44, 32), std::string(32, 'q'));
    // Record 3 starts at 384, so its time is at 424. 1500 is 0x05DC, stored as DC 05 00 00; the
    // explicit length 4 keeps the zero bytes, at which the literal would otherwise end.
    EXPECT_EQ(b.substr(3 * 128 + 40, 4), std::string("\xDC\x05\x00\x00", 4));  // 1500
    // A second App reads the folder afresh, so the values checked come from the file and not from
    // memory.
    App reread;
    reread.core.paths.ProgramFolder = dir;
    LoadOptions(reread);
    EXPECT_EQ(reread.core.opt.MixPresetIndex, 3);
    EXPECT_EQ(reread.core.opt.MixTimeMs, 1500);
    EXPECT_EQ(reread.core.opt.MixCurveIn, (std::array<int, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(reread.core.opt.MixCurveOut, (std::array<int, 5>{0, 12, 32, 60, 100}));
}

// A folder at the preset path makes the write fail. That must cost only one message: the options
// are still saved and the form still closes.
TEST_F(FormMixingTest, APresetFileThatCannotBeWrittenStillSavesTheOptionsAndCloses) {
    fs::create_directories(MixPresetsPath(app));  // a folder in its place
    FormMixing& f = Open();
    f.OK_save->click();
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text.rfind("Error saving mixing type :", 0), 0u);
    EXPECT_TRUE(fs::exists(dir / kOptionsFileName));
    EXPECT_FALSE(f.isVisible());
}

// The limit of eight holds for typing, not for names already stored, which may fill all 32
// characters.
TEST_F(FormMixingTest, NamesTakeEightTypedCharactersOfTheCodePage) {
    app.mix.MixPresets[4].Name = std::string(32, 'L');
    FormMixing& f = Open();
    EXPECT_EQ(f.TextPres[4]->text().size(), 32);  // a stored name shows whole
    QLineEdit* t = f.TextPres[0];
    t->setFocus();
    t->clear();
    Type(t, "abcdefghij");
    EXPECT_EQ(t->text(), "abcdefgh");
    t->clear();
    Type(t, QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(t->text(), QString::fromUtf8("caf\xC3\xA9"));
    t->clear();
    Type(t, QString::fromUtf8("a\xE2\x82\xAC\xE4\xB8\xAD"));  // euro fits, a CJK sign does not
    EXPECT_EQ(t->text(), QString::fromUtf8("a\xE2\x82\xAC"));
    // The long stored name can still be shortened.
    f.TextPres[4]->setFocus();
    // The cursor goes to the end without selecting, so Backspace takes one character. The result,
    // 31, is still over eight and has to be accepted, or a long name could never be shortened.
    f.TextPres[4]->end(false);
    Key(f.TextPres[4], Qt::Key_Backspace);
    EXPECT_EQ(f.TextPres[4]->text().size(), 31);
}

// ---- The mix button and the preset label on the real main window ----------------

struct MainwRig {
    App app;
    CallLog log;
    RecordingShellCalls calls{log};
    RecordingMenuPresenter menus;
    FakePointer pointer;
    std::shared_ptr<FakeMonotonicClock> clock = std::make_shared<FakeMonotonicClock>();
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(*clock);
    // Declared last so that it is destroyed first, while the call recorder, menus and pointer it
    // was given still exist.
    std::unique_ptr<shell::Mainw> w;
    // The services and presets are in place before the window is built, and the preset is selected
    // only after the mix controls are installed, so that the label has a name to show.
    MainwRig() {
        app.core.services.clock = clock;
        app.core.services.timers = timers;
        DefaultMixPresets(app.mix);
        w = std::make_unique<shell::Mainw>(app, &calls, &menus, &pointer);
        w->resize(1024, 600);
        w->show();
        InstallMixControls(app, *w);
        SelectMixPreset(app, 0);
    }
    void Press(const char* name, Qt::MouseButton button) {
        QWidget* c = w->control(name);
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), c->mapToGlobal(QPointF(3, 3)), button, button,
                      Qt::NoModifier);
        QApplication::sendEvent(c, &e);
    }
    // Reads the shell's control table, not the widget; a test that cares about the screen checks
    // the widget too.
    std::string Caption(const char* name) { return w->shell().controls().at(name).caption; }
    void AudioPair() {
        app.media.SongKind = kKindAudio;
        app.play.NextSongKind = kKindAudio;
        app.play.NextIsStop = false;
        app.play.NextSong = SongEntry{"B", "/m/b.mp3", "MP3", 0};
    }
};

// A left press moves from preset 0 to 1 and opens nothing. A right press opens the editor as a
// child of the main window, which is why findChild can find it.
TEST(MixControls, ThePresetLabelCyclesOnTheLeftAndOpensTheEditorOnTheRight) {
    MainwRig r;
    EXPECT_EQ(r.Caption("labelmixt").substr(0, 6), "MixStd");
    r.Press("labelmixt", Qt::LeftButton);
    EXPECT_EQ(r.Caption("labelmixt").substr(0, 5), "Quick");
    EXPECT_EQ(qobject_cast<QLabel*>(r.w->control("labelmixt"))->text().left(5), "Quick");
    EXPECT_EQ(r.w->findChild<FormMixing*>(), nullptr);
    r.Press("labelmixt", Qt::RightButton);
    FormMixing* editor = r.w->findChild<FormMixing*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    editor->Discard_Click();
}

// Preset 0 mixes for 3000 ms, so 1500 is 50%. The second advance covers the other half and the
// 3000 ms wait after it, and only then is IsMixing cleared.
TEST(MixControls, TheMixButtonMixesAndTheWindowShowsTheEnd) {
    MainwRig r;
    r.AudioPair();
    auto* button = qobject_cast<QAbstractButton*>(r.w->control("vbkMix"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(r.app.seq.peers.IsMixing);
    EXPECT_FALSE(button->isChecked());
    r.timers->Advance(1500);
    EXPECT_EQ(r.Caption("LabelSave"), "Mixing ... 50%");
    EXPECT_TRUE(r.w->shell().controls().at("LabelSave").visible);
    r.timers->Advance(1500 + 3000);
    EXPECT_FALSE(r.app.seq.peers.IsMixing);
    EXPECT_EQ(r.Caption("LabelSave"), "Mixed!");
    EXPECT_EQ(r.w->shell().controls().at("LabelCountDown").foreColor, 0x00FFFF);
}

// The window is destroyed between the end of the fade and the end of the wait. The app and the
// timers live on, so the wait still runs out without a window and has to clear both flags.
TEST(MixControls, ClosingTheWindowDuringTheWaitEndsTheMixCleanly) {
    MainwRig r;
    r.AudioPair();
    Mix_now(r.app, false);
    r.timers->Advance(3000);
    ASSERT_TRUE(r.app.mix.MixEnding);
    r.w->close();
    // Closing only hides the window; the reset destroys it.
    r.w.reset();
    r.timers->Advance(3000);
    EXPECT_FALSE(r.app.seq.peers.IsMixing);
    EXPECT_FALSE(r.app.mix.MixEnding);
}

}  // namespace formmixing
}  // namespace zv::test
