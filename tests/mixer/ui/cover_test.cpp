// The cover-set list and the lock buttons on a real main window: a choice
// in the list applies its set, an entry shown from code runs nothing, and a
// lock button's click writes its file with the faders as they stand.

#include "core/app.h"
#include "core/core_state.h"
#include "core/lock_files.h"
#include "mixer/cover_sets.h"
#include "mixer/ui/lock_ui.h"
#include "platform/midi/midi_recorder.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/layout.h"
#include "shell/ui/mainw.h"
#include "tests/platform/temp_dir.h"
#include "tests/shell/ui/mainw_fakes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace zv {
namespace cover_ui_test {

// Builds a real main window over a recording MIDI output, connects the lock controls and fills the
// cover list, then works the widgets as a performer would. A choice goes from the list's activated
// signal to the recorder and the stored cover number; a lock click goes from the button to the
// lock file on disk. The recorder is cleared as the last step of the set-up, so a test sees just
// what its own actions send.
struct CoverRig {
    platform::MidiRecorder rec;
    App app;
    test::MainwFakes fakes;
    std::unique_ptr<shell::Mainw> w;
    std::shared_ptr<MainwLockView> view;
    QComboBox* combo = nullptr;

    CoverRig() {
        w = fakes.MakeMainw(app);
        RefreshSequencerSettings(app);
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
        devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "Rec"));
        InstallMidiOutDevices(app.seq, std::move(devs));
        app.seq.outs.open(0);
        view = std::make_shared<MainwLockView>(app, *w);
        ConnectLockControls(app, *w, view);
        combo = qobject_cast<QComboBox*>(w->control("ComboCover"));
        FillCoverCombo(app, view.get());
        rec.clear();
    }
};

TEST(CoverList, AChoiceAppliesItsSetAndAnEntryShownFromCodeRunsNothing) {
    CoverRig r;
    ASSERT_NE(r.combo, nullptr);
    ASSERT_EQ(r.combo->count(), 11);
    r.view->ShowCoverEntry(3);
    EXPECT_EQ(r.combo->currentIndex(), 3);
    EXPECT_TRUE(r.rec.messages().empty()) << "shown from code: no Click";
    EXPECT_EQ(r.app.core.derived.lockFiles.CoverSet, 0);

    // The performer picks "Piano" from the open list.
    r.combo->setCurrentIndex(5);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the test has to emit
    // it.
    Q_EMIT r.combo->activated(5);
    ASSERT_EQ(r.rec.messages().size(), 16u);
    EXPECT_EQ(r.rec.messages().front(), "C0 01");
    EXPECT_EQ(r.app.core.derived.lockFiles.CoverSet, 5);

    r.view->ShowCoverEntry(42);
    EXPECT_EQ(r.combo->currentIndex(), -1) << "an index beyond the list shows no entry";
}

TEST(CoverList, ALockButtonsClickStoresTheFadersAsTheyStand) {
    CoverRig r;
    auto* lock = qobject_cast<QAbstractButton*>(r.w->control("CheckLockEq"));
    ASSERT_NE(lock, nullptr);
    // Both faders move before the click, since the click writes the file with the values it finds
    // then.
    qobject_cast<QSlider*>(r.w->control("SliderAudioVol"))->setValue(64);
    qobject_cast<QSlider*>(r.w->control(ArrayName("SliderEq", 1)))->setValue(-7);
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_TRUE(lock->isChecked());
    EXPECT_TRUE(r.app.core.derived.lockFiles.LockEq);
    // The second line is the equalizer lock just set. The audio volume 64 is on the fifth line and
    // the -7 of SliderEq(1) on the seventh.
    EXPECT_EQ(test::ReadFile(std::filesystem::path(r.app.core.paths.ProgramFolder) / kLockStatesFileName),
              "#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n0\r\n64\r\n0\r\n-7\r\n0\r\n#FALSE#\r\n");
}

}  // namespace cover_ui_test
}  // namespace zv
