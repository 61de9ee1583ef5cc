// An audio song and the main window's controls in the running program: the
// load shows the song's labels, the tempo buttons change how fast the deck
// feeds the sound card, and a step on the position slider moves the deck.

#include "tests/e2e/harness.h"

#include "media/media_state.h"
#include "playback/tempo_key_state.h"
#include "shell/ui/mainw.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>

#include <string>

namespace zv::e2e {
namespace peers {

constexpr double kFramesPerMs = 48.0;  // the engine's rate

std::string LabelText(Harness& h, const std::string& name) {
    auto* l = qobject_cast<QLabel*>(h.Control(name));
    return l ? l->text().toStdString() : std::string("(no label " + name + ")");
}

// Milliseconds of the song the deck went through per millisecond the sound
// card played, over `ms` of wall time.
double SongPerCardTime(Harness& h, int ms) {
    platform::IAudioPlayer& amp = *h.app().media.Amp3dj;
    const int deck = h.app().media.CurrentDeck;
    const int64_t pos0 = amp.GetPosition(deck);
    const int64_t frames0 = h.audio().Frames();
    h.RunFor(ms);
    const int64_t pos1 = amp.GetPosition(deck);
    const int64_t frames1 = h.audio().Frames();
    const double card = static_cast<double>(frames1 - frames0) / kFramesPerMs;
    return card > 0 ? static_cast<double>(pos1 - pos0) / card : 0.0;
}

// The test tone dropped on the window, until it is heard.
::testing::AssertionResult DropTheToneAndHearIt(Harness& h, const QTemporaryDir& songs) {
    h.Drop({CopyTestFile("audio/tone440.mp3", songs.path().toStdString())});
    if (h.RunUntil([&] { return RecentRms(h, 200) > 0.005f; }, 5000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the MP3 is not heard; status '" << h.StatusText() << "'";
}

TEST(AudioSongControls, TheLoadShowsItsLabelsAndTheTempoButtonsSpeedTheDeckUp) {
    QTemporaryDir songs;
    Harness h;
    ASSERT_TRUE(DropTheToneAndHearIt(h, songs));

    // The song's labels, as the audio load left them in the media state.
    EXPECT_EQ(LabelText(h, "LabelTitle"), "tone440");
    EXPECT_EQ(LabelText(h, "LblTempo"), "N/D");
    EXPECT_EQ(LabelText(h, "LbLtempo2"), "-");
    const int deck = h.app().media.CurrentDeck;
    EXPECT_EQ(LabelText(h, "TotMillsc"), h.app().media.Amp3dj->LengthText(deck));

    const double before = SongPerCardTime(h, 1200);
    EXPECT_NEAR(before, 1.0, 0.05);
    for (int i = 0; i < 10; ++i) h.Click("TempoUp");
    EXPECT_EQ(LabelText(h, "LbLtempo2"), "110%");
    EXPECT_NEAR(h.app().media.AudioTempoFactor, 1.10, 1e-6);
    h.RunFor(200);  // the stretcher takes the new rate
    const double after = SongPerCardTime(h, 1200);
    EXPECT_NEAR(after / before, 1.10, 0.04) << "before " << before << " after " << after;
    EXPECT_GT(RecentRms(h, 200), 0.005f) << "the faster song is still heard";
}

TEST(AudioSongControls, AStepOnThePositionSliderMovesTheDeck) {
    QTemporaryDir songs;
    Harness h;
    ASSERT_TRUE(DropTheToneAndHearIt(h, songs));
    auto* slider = qobject_cast<QSlider*>(h.Control("SliderTime"));
    ASSERT_NE(slider, nullptr);
    platform::IAudioPlayer& amp = *h.app().media.Amp3dj;
    const int deck = h.app().media.CurrentDeck;
    const int64_t length = h.app().media.AudioLengthMs;
    ASSERT_GT(length, 4000);

    // A page step (a click on the track, or Page Down) seeks at once to the
    // knob's new place, in per cent of the song.
    slider->setPageStep(50);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int64_t target = slider->sliderPosition() * length / 100;
    h.RunFor(100);
    EXPECT_NEAR(static_cast<double>(amp.GetPosition(deck)), static_cast<double>(target), 400.0)
        << "knob at " << slider->sliderPosition() << "% of " << length << " ms";
    EXPECT_FALSE(h.app().controls.SliderSeekPending.load());
}

}  // namespace peers
}  // namespace zv::e2e
