// The audio settings dialog offscreen: what it shows on opening, what each
// control applies at once, and that only OK writes the options file.

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "media/audio_controls.h"
#include "media/media_state.h"
#include "media/ui/zavora_audio_w.h"
#include "platform/atomic_file.h"
#include "tests/media/fake_audio_player.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace zv::test {
namespace audio_dialog_test {

struct DialogFixture {
    App app;
    std::filesystem::path dir;
    std::shared_ptr<FakeAudioPlayer> amp = std::make_shared<FakeAudioPlayer>();
    QWidget mainWindow;
    DialogFixture() {
        static int n = 0;
        dir = std::filesystem::temp_directory_path() /
              ("zv_audio_dialog_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(dir);
        app.core.paths.ProgramFolder = dir;
        app.media.Amp3dj = amp;
    }
    ~DialogFixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

TEST(ZavoraAudioDialog, OpeningShowsTheSettingsAndCallsNothing) {
    DialogFixture f;
    auto& o = f.app.core.opt;
    o.CompressorRatio = 3.0;
    o.AudioEnhancerFreq = 93;
    o.AudioTuning = -7;
    o.AudioComp = true;
    o.AudioMasterVolume = 80;
    {
        ZavoraAudioW w(f.app, &f.mainWindow);
        EXPECT_EQ(w.windowTitle(), "Zavora Audio Settings");
        EXPECT_EQ(w.ZSECSl[2]->value(), 15);
        EXPECT_EQ(w.LabelZSEC[2]->text(), "15");
        EXPECT_EQ(w.LabelEnh[1]->text(), "8043");
        EXPECT_EQ(w.ComboTuning->count(), 201);
        EXPECT_EQ(w.ComboTuning->currentText(), "-7");
        EXPECT_TRUE(w.CheckAudioComp->isChecked());
        EXPECT_FALSE(w.CheckEnhancer->isChecked());
        EXPECT_EQ(w.SliderCHGain->value(), 80);
        EXPECT_TRUE(f.amp->Texts().empty());
        // While it is open the main window neither repaints nor takes keys.
        EXPECT_TRUE(f.app.core.derived.ModalDialogOpen);
        EXPECT_FALSE(f.mainWindow.updatesEnabled());
        w.CMDAnnulla->click();
        EXPECT_FALSE(f.app.core.derived.ModalDialogOpen);
        EXPECT_TRUE(f.mainWindow.updatesEnabled());
    }
}

TEST(ZavoraAudioDialog, ControlsApplyAtOnce) {
    DialogFixture f;
    auto& o = f.app.core.opt;
    o.AudioComp = false;
    ZavoraAudioW w(f.app, &f.mainWindow);

    // A compressor slider moved while the compressor is off: stored, labelled, no call.
    w.ZSECSl[1]->setValue(-40);
    EXPECT_EQ(o.AudioCThold, -40);
    EXPECT_EQ(w.LabelZSEC[1]->text(), "-40");
    EXPECT_TRUE(f.amp->Texts("EffectOn").empty());
    EXPECT_TRUE(f.amp->Texts("SetEffectParams").empty());

    // Checking "AUDIO COMPRESSOR" switches decks 0 and 1 with the current values.
    w.CheckAudioComp->click();
    EXPECT_TRUE(o.AudioComp);
    EXPECT_EQ(f.amp->Texts("EffectOn").size(), 2u);
    EXPECT_FLOAT_EQ(f.amp->lastParams[0].compressor.Threshold, -40);
    EXPECT_FLOAT_EQ(f.amp->lastParams[1].compressor.Threshold, -40);

    // Now a move changes the parameters only.
    f.amp->Clear();
    w.ZSECSl[2]->setValue(30);
    EXPECT_DOUBLE_EQ(o.CompressorRatio, 6.0);
    EXPECT_TRUE(f.amp->Texts("EffectOn").empty());
    EXPECT_EQ(f.amp->Texts("SetEffectParams").size(), 2u);

    // The reset of a slider (double click) runs the move with its reset value.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(w.ZSEENSl[1], &dbl);
    EXPECT_EQ(w.ZSEENSl[1]->value(), 93);
    EXPECT_EQ(o.AudioEnhancerFreq, 93);
    EXPECT_EQ(w.LabelEnh[1]->text(), "8043");
    w.ResetCompressorSlider(2);
    EXPECT_DOUBLE_EQ(o.CompressorRatio, 4.0);

    // Master 100 -> 50: each slot keeps its own volume under the new master.
    SetPlayerVolume(f.app, 0, 80);
    SetPlayerVolume(f.app, 5, 60);
    f.amp->Clear();
    w.SliderCHGain->setValue(50);
    EXPECT_EQ(o.AudioMasterVolume, 50);
    auto vols = f.amp->Texts("SetVolume(");
    EXPECT_NE(std::find(vols.begin(), vols.end(), "SetVolume(0, 40, 0)"), vols.end());
    EXPECT_NE(std::find(vols.begin(), vols.end(), "SetVolume(5, 30, 0)"), vols.end());

    // Tuning from the list.
    w.ComboTuning->setCurrentIndex(w.ComboTuning->findText("25"));
    w.ComboTuning->activated(w.ComboTuning->currentIndex());
    EXPECT_EQ(o.AudioTuning, 25);
}

TEST(ZavoraAudioDialog, OnlyOkWritesTheOptionsFile) {
    DialogFixture f;
    ASSERT_TRUE(SaveOptions(f.app));
    const auto file = f.dir / "zvopt.ini";
    auto before = platform::ReadFileBytes(file);
    ASSERT_TRUE(before);
    {
        ZavoraAudioW w(f.app, &f.mainWindow);
        w.ZSEENSl[0]->setValue(9);
        w.CMDAnnulla->click();
    }
    EXPECT_EQ(f.app.core.opt.AudioEnhancerGain, 9);  // the change stays in the settings
    EXPECT_EQ(platform::ReadFileBytes(file), before);
    {
        ZavoraAudioW w(f.app, &f.mainWindow);
        w.cmdOK->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    EXPECT_NE(platform::ReadFileBytes(file), before);
}

}  // namespace audio_dialog_test
}  // namespace zv::test
