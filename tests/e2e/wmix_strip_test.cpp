// The mixer strip and master section in the running program: the start-up
// brings the stored reverb and chorus to the main port, the mixer button
// shows the frame, a click on a volume cell mutes its channel and releases
// its notes on the recording port, a performer's fader move sends, a
// refresh of the table sends nothing, and the display tick's refresh draws
// the channel volumes.

#include "tests/e2e/harness.h"

#include "core/ui/zv_fader.h"
#include "mixer/mixer_state.h"
#include "mixer/strip.h"
#include "sequencer/sequencer.h"
#include "shell/layout.h"
#include "shell/ui/mainw.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>

#include <algorithm>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wmix_strip {

std::vector<std::string> Messages(Harness& h) { return h.midi().messagesTo(h.recorderDevice()); }

int IndexOf(const std::vector<std::string>& all, const std::string& m) {
    const auto it = std::find(all.begin(), all.end(), m);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

TEST(MixerStrip, StartUpLevelsMuteClickFaderMoveAndRefresh) {
    HarnessOptions o;
    o.options = [](Settings& s) {
        s.SynthReverbLevel = 100;
        s.SynthChorusLevel = 0;
    };
    Harness h(o);
    App& app = h.app();

    // Start-up: the reverb level, then the chorus level, on the main port.
    const auto start = Messages(h);
    const int reverb = IndexOf(start, "F0 41 10 42 12 40 01 33 64 28 F7");
    const int chorus = IndexOf(start, "F0 41 10 42 12 40 01 3A 00 05 F7");
    ASSERT_GE(reverb, 0);
    ASSERT_GT(chorus, reverb);
    auto* frev = qobject_cast<ZvFader*>(h.Control("SoundFrev"));
    ASSERT_NE(frev, nullptr);
    EXPECT_EQ(frev->value(), 100);

    // The mixer button shows the frame.
    ASSERT_TRUE(h.Control("FrameMixer")->isHidden());
    h.Click("CheckMixer");
    EXPECT_FALSE(h.Control("FrameMixer")->isHidden());
    EXPECT_TRUE(h.mainw().shell().controls().at("FrameMixer").visible);

    // Two notes sound on channel 3; a click on its volume cell releases them.
    SequencerState& s = app.seq;
    SendNoteMarked(s, 0x92, 60, 100, 2, 60 + 32, true);
    SendNoteMarked(s, 0x92, 64, 100, 2, 64 + 32, true);
    h.midi().clear();
    h.Click("ChVol(3)");
    EXPECT_EQ(Messages(h), (std::vector<std::string>{"92 3C 00", "92 40 00"}));
    EXPECT_EQ(s.ChMute[3], -1);
    auto* cell = qobject_cast<QLabel*>(h.Control("PCNG(3)"));
    EXPECT_EQ(cell->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    h.midi().clear();
    h.Click("ChVol(3)");
    EXPECT_TRUE(Messages(h).empty());
    EXPECT_EQ(cell->palette().color(QPalette::WindowText), QColor(224, 224, 224));

    // A table push puts the reverb fader elsewhere quietly; a wheel turn of
    // the performer's sends its new level.
    h.midi().clear();
    h.mainw().shell().controls().at("SoundFrev").value = 64;
    h.mainw().PushControls();
    EXPECT_EQ(frev->value(), 64);
    EXPECT_TRUE(Messages(h).empty());
    const QPointF at(frev->width() / 2.0, frev->height() / 2.0);
    QWheelEvent wheel(at, frev->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(frev, &wheel);
    h.RunFor(10);
    ASSERT_EQ(Messages(h).size(), 1u);
    EXPECT_EQ(Messages(h)[0].substr(0, 24), "F0 41 10 42 12 40 01 33 ");
    EXPECT_EQ(app.core.opt.SynthReverbLevel, frev->value());
    EXPECT_NE(frev->value(), 64);
    h.mainw().PushControls();
    EXPECT_EQ(frev->value(), app.core.opt.SynthReverbLevel) << "the table kept the performer's value";

    // The display tick's refresh draws the song volumes.
    s.ChVolume[5] = 101;
    auto* volume = qobject_cast<QLabel*>(h.Control("ChVol(5)"));
    EXPECT_TRUE(h.RunUntil([volume] { return volume->text() == "101"; }, 1000)) << volume->text().toStdString();
}

}  // namespace wmix_strip
}  // namespace zv::e2e
