// The main window's own connections in the running program: the talk-over
// key lowers what the performer hears while it is held and gives it back on
// release.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "media/media_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

namespace zv::e2e {
namespace wshell {

// The key sink gets the talk-over key as a held key arrives: one press, the
// keyboard's repeats while it is down, one release.
void PressP(QWidget* sink, bool repeat) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, "p", repeat);
    QApplication::sendEvent(sink, &e);
}
void ReleaseP(QWidget* sink) {
    QKeyEvent e(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier, "p", false);
    QApplication::sendEvent(sink, &e);
}

TEST(TalkOver, HeldOnAnMp3TheSinkDropsToTheTalkOverVolumeAndComesBack) {
    QTemporaryDir songs;
    const std::string song = CopyTestFile("audio/tone440.mp3", songs.path().toStdString());
    HarnessOptions o;
    o.options = [](Settings& s) { s.TalkOverVolume = 25; };
    Harness h(o);
    const Settings stored = h.app().core.opt;
    QWidget* sink = h.Control("Picture1");
    ASSERT_NE(sink, nullptr);
    h.Drop({song});

    ASSERT_TRUE(h.RunUntil([&] { return RecentRms(h, 200) > 0.005f; }, 5000))
        << "the MP3 is not heard: frames " << h.audio().Frames() << " rms " << RecentRms(h, 2000) << " status '"
        << h.StatusText() << "' playing " << h.app().media.SongKind;
    h.RunFor(300);
    const float before = RecentRms(h, 300);
    // The deck's volume as the load left it, and the master fader's own value.
    const double deck = h.app().media.OwnVolume[static_cast<size_t>(h.app().media.CurrentDeck)];
    const double fader = h.mainw().shell().controls().at("SliderAudioVol").value;
    ASSERT_GT(deck, 0);

    // Held: a press, then the keyboard's repeats about every 33 ms.
    PressP(sink, false);
    h.RunFor(150);  // the players' volume ramps settle
    for (int i = 0; i < 12; ++i) {
        PressP(sink, true);
        h.RunFor(33);
    }
    const float held = RecentRms(h, 300);
    EXPECT_EQ(h.StatusText(), kTalkOverCaption);

    ReleaseP(sink);
    h.RunFor(150);
    h.RunFor(300);
    const float after = RecentRms(h, 300);

    // The player's level follows the square of its volume: held, the deck
    // plays at the talk-over volume; released, at the master fader's value.
    const double heldWant = (25.0 / deck) * (25.0 / deck), afterWant = (fader / deck) * (fader / deck);
    EXPECT_NEAR(held / before, heldWant, heldWant * 0.2) << "before " << before << " held " << held;
    EXPECT_NEAR(after / before, afterWant, afterWant * 0.1) << "before " << before << " after " << after;
    EXPECT_EQ(h.StatusText(), "");
    EXPECT_EQ(h.app().seq.MidiMasterVolume.load(), 100);
    // The release ran the master faders' value handlers with the faders'
    // own values, which the options then hold; the audio options window's
    // master is untouched.
    EXPECT_EQ(h.app().core.opt.AudioMasterVolume, stored.AudioMasterVolume);
    EXPECT_EQ(h.app().core.opt.AudioVol, static_cast<int>(fader));
    EXPECT_EQ(h.app().core.opt.MidiVol, h.mainw().shell().controls().at("SliderMidiVol").value);
}

}  // namespace wshell
}  // namespace zv::e2e
