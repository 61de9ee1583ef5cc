// The tempo and key buttons of the loaded and the next song, and the resets,
// against a recording main window and the recording audio component, with
// the real sequencer state.

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "media/video/video_object.h"
#include "media/video/video_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"
#include "tests/media/fake_audio_player.h"
#include "tests/sequencer/seq_fixture.h"
#include "tests/support/recording_playback_window.h"
#include "tests/support/recording_transport_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace zv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TempoKey : public ::testing::Test {
protected:
    TempoKey() {
        app.controls.window = w;
        app.play.window = pw;
        app.media.Amp3dj = amp;
        app.seq.settings.ClockPeriod = 10;
    }
    void Press(void (*fn)(App&), int times) {
        for (int i = 0; i < times; ++i) fn(app);
    }
    App app;
    std::shared_ptr<test::RecordingTransportWindow> w = std::make_shared<test::RecordingTransportWindow>(app);
    std::shared_ptr<test::RecordingPlaybackWindow> pw = std::make_shared<test::RecordingPlaybackWindow>();
    std::shared_ptr<test::FakeAudioPlayer> amp = std::make_shared<test::FakeAudioPlayer>();
};

// ---- loaded song -------------------------------------------------------------

struct MidiTempoCase {
    const char* name;
    void (*button)(App&);
    int presses;           // presses that step
    double factor;         // where they end
    const char* label;     // LbLtempo2 with LblTempo "120"
};

TEST_F(TempoKey, MidiTempoStepsToItsLimitsAndKeepsTheTickAdvanceInStep) {
    const MidiTempoCase cases[] = {
        {"down", TempoDown_Click, 30, 0.4, "48"},
        {"up", TempoUp_Click, 50, 2.0, "240"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.media.SongKind = kKindMidi;
        app.seq.TickFactor = 1.0;
        app.seq.settings.ClockPeriod = 7;
        w->captions["LblTempo"] = "120";
        for (int i = 0; i < c.presses; ++i) {
            c.button(app);
            ASSERT_DOUBLE_EQ(app.seq.TicksPerPeriod.load(), 7 * app.seq.TickFactor.load()) << "press " << i + 1;
        }
        EXPECT_NEAR(app.seq.TickFactor.load(), c.factor, 1e-9);
        EXPECT_EQ(w->captions["LbLtempo2"], c.label);
        EXPECT_EQ(app.media.LabelTempo, c.label);
        // One more press at the limit changes nothing but the focus.
        const double before = app.seq.TickFactor.load();
        w->ClearLog();
        pw->focusCount = 0;
        c.button(app);
        EXPECT_EQ(app.seq.TickFactor.load(), before);
        EXPECT_THAT(w->Log(), IsEmpty());
        EXPECT_EQ(pw->focusCount, 1);
        EXPECT_THAT(amp->Texts(), IsEmpty());  // no audio deck follows a MIDI song's tempo
    }
}

TEST_F(TempoKey, MidiTempoWithANonNumericTempoLabelKeepsTheLabelButStillSteps) {
    app.media.SongKind = kKindMidi;
    w->captions["LblTempo"] = "n/a";
    w->captions["LbLtempo2"] = "old";
    TempoUp_Click(app);
    EXPECT_DOUBLE_EQ(app.seq.TickFactor.load(), 1.02);
    EXPECT_EQ(w->captions["LbLtempo2"], "old");
}

struct AudioTempoCase {
    const char* name;
    void (*button)(App&);
    int presses;
    const char* label;
};

// Single precision against single-precision limits: the steps stop one past
// the round numbers.
TEST_F(TempoKey, AudioTempoStopsAt39And181PerCent) {
    const AudioTempoCase cases[] = {
        {"down", TempoDown_Click, 61, "39%"},
        {"up", TempoUp_Click, 81, "181%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.media.SongKind = kKindAudio;
        app.media.AudioTempoFactor = 1.0;
        amp->Clear();
        Press(c.button, c.presses);
        EXPECT_EQ(w->captions["LbLtempo2"], c.label);
        // Every step reaches the playing deck, at the per cent the label shows.
        const auto sent = amp->Texts("SetTempo");
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(c.presses));
        EXPECT_EQ(sent.back().substr(sent.back().rfind(", ") + 2), std::to_string(std::stoi(c.label) - 100) + ")");
        const double before = app.media.AudioTempoFactor;
        amp->Clear();
        c.button(app);
        EXPECT_EQ(app.media.AudioTempoFactor, before);
        EXPECT_THAT(amp->Texts("SetTempo"), IsEmpty());
        EXPECT_EQ(w->captions["LbLtempo2"], c.label);
        // The MIDI factor is not the audio song's.
        EXPECT_EQ(app.seq.TickFactor.load(), 1.0);
    }
}

TEST_F(TempoKey, TempoButtonsChangeNothingForOtherKindsButReturnTheFocus) {
    for (int kind : {kKindNone, kKindVideo, kKindSheet, kKindYoutube}) {
        SCOPED_TRACE(kind);
        app.media.SongKind = kind;
        pw->focusCount = 0;
        TempoDown_Click(app);
        TempoUp_Click(app);
        EXPECT_EQ(app.seq.TickFactor.load(), 1.0);
        EXPECT_EQ(app.media.AudioTempoFactor, 1.0);
        EXPECT_THAT(w->Log(), IsEmpty());
        EXPECT_THAT(amp->Texts(), IsEmpty());
        EXPECT_EQ(pw->focusCount, 2);
    }
    // With the main window hidden the focus stays where it is.
    pw->mainVisible = false;
    pw->focusCount = 0;
    TempoUp_Click(app);
    EXPECT_EQ(pw->focusCount, 0);
    // Without a window at all the buttons still step.
    app.play.window.reset();
    app.controls.window.reset();
    app.media.SongKind = kKindMidi;
    TempoUp_Click(app);
    EXPECT_DOUBLE_EQ(app.seq.TickFactor.load(), 1.02);
}

// ---- next song -------------------------------------------------------------------

struct NextTempoCase {
    const char* name;
    int kind;
    void (*button)(App&);
    int presses;
    double factor;
    const char* label;   // LblTempo2_2 with LblTempo_2 "100"
};

TEST_F(TempoKey, NextSongTempoStepsAndLimits) {
    const NextTempoCase cases[] = {
        {"MIDI down", kKindMidi, TempoDown2_Click, 60, 0.4, "40"},
        {"audio down", kKindAudio, TempoDown2_Click, 60, 0.4, "40%"},
        {"MIDI up", kKindMidi, TempoUp2_Click, 50, 2.0, "200"},
        {"audio up", kKindAudio, TempoUp2_Click, 80, 1.8, "180%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.play.NextSongKind = c.kind;
        app.controls.NextSongTempoFactor = 1.0;
        w->captions["LblTempo_2"] = "100";
        Press(c.button, c.presses);
        EXPECT_NEAR(app.controls.NextSongTempoFactor, c.factor, 1e-9);
        EXPECT_EQ(w->captions["LblTempo2_2"], c.label);
        // The loaded song's factors are not touched.
        EXPECT_EQ(app.seq.TickFactor.load(), 1.0);
        EXPECT_EQ(app.media.AudioTempoFactor, 1.0);
    }
}

TEST_F(TempoKey, NextMidiSongStepsUpByTwoAndDownByOneHundredth) {
    app.play.NextSongKind = kKindMidi;
    TempoUp2_Click(app);
    TempoDown2_Click(app);
    EXPECT_NEAR(app.controls.NextSongTempoFactor, 1.01, 1e-12);
}

TEST_F(TempoKey, NextSongTempoLabelCountsANonNumericCaptionAsZero) {
    app.play.NextSongKind = kKindMidi;
    w->captions["LblTempo_2"] = "fast";
    TempoUp2_Click(app);
    EXPECT_EQ(w->captions["LblTempo2_2"], "0");
    EXPECT_DOUBLE_EQ(app.controls.NextSongTempoFactor, 1.02);
}

TEST_F(TempoKey, NextSongFactorOutsideItsRangeStaysUntilAPressMovesItBack) {
    app.play.NextSongKind = kKindMidi;
    app.controls.NextSongTempoFactor = 2.5;
    TempoUp2_Click(app);
    EXPECT_EQ(app.controls.NextSongTempoFactor, 2.5);
    TempoDown2_Click(app);
    EXPECT_DOUBLE_EQ(app.controls.NextSongTempoFactor, 2.49);
    // No next song of a tempo kind: nothing moves.
    app.play.NextSongKind = kKindSheet;
    TempoDown2_Click(app);
    EXPECT_DOUBLE_EQ(app.controls.NextSongTempoFactor, 2.49);
}

struct NextToneCase {
    const char* name;
    void (*button)(App&);
    int limit;
};

// The key name LabelKey2 moves with the chord notation of the chord bar; until
// then it keeps what it shows.
TEST_F(TempoKey, NextSongKeyStopsAtTwelve) {
    const NextToneCase cases[] = {
        {"down", ButtonToneM2_Click, -12},
        {"up", ButtonToneP2_Click, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.controls.NextSongTranspose = 0;
        app.play.NextSongKind = kKindYoutube;  // the key buttons act whatever the kind
        w->captions["LabelKey2"] = "C";
        pw->focusCount = 0;
        for (int i = 1; i <= 12; ++i) {
            c.button(app);
            ASSERT_EQ(w->captions["Labeltonalita2"], std::to_string(c.limit / 12 * i));
        }
        EXPECT_EQ(app.controls.NextSongTranspose, c.limit);
        w->ClearLog();
        c.button(app);
        EXPECT_EQ(app.controls.NextSongTranspose, c.limit);
        EXPECT_THAT(w->Log(), IsEmpty());
        EXPECT_EQ(w->captions["LabelKey2"], "C");
        EXPECT_EQ(pw->focusCount, 13);  // also at the limit
    }
}

// ---- loaded song's key -------------------------------------------------------------

TEST_F(TempoKey, LoadedSongKeyButtonsTransposeTheSongAndShowTheKey) {
    app.media.SongKind = kKindMidi;
    ButtonToneP_Click(app);
    ButtonToneP_Click(app);
    ButtonToneM_Click(app);
    EXPECT_EQ(app.seq.SongTranspose.load(), 1);
    EXPECT_EQ(w->captions["labelTonalita"], "1");
    EXPECT_EQ(pw->focusCount, 3);
}

// ---- resets ---------------------------------------------------------------------------

TEST_F(TempoKey, ResetTempoDuringMidiPlayAlsoResetsTheCurrentDeck) {
    app.media.SongKind = kKindMidi;
    app.seq.settings.ClockPeriod = 10;
    w->captions["LblTempo"] = "120";
    TempoUp_Click(app);
    app.media.AudioTempoFactor = 1.2;
    app.media.CurrentDeck = 1;
    app.controls.NextSongTempoFactor = 1.3;
    w->captions["LblTempo2_2"] = "130";
    w->ClearLog();
    amp->Clear();
    ResetTempo(app);
    EXPECT_EQ(app.seq.TickFactor.load(), 1.0);
    EXPECT_EQ(app.seq.TicksPerPeriod.load(), 10.0);
    EXPECT_EQ(app.media.AudioTempoFactor, 1.0);
    const auto sent = amp->Texts("SetTempo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(sent[0].find('(')), "(1, 0)");  // the current deck back at its own tempo
    EXPECT_THAT(w->Log(), ElementsAre("SetCaption LbLtempo2=-"));
    EXPECT_EQ(app.controls.NextSongTempoFactor, 1.3);
    EXPECT_EQ(w->captions["LblTempo2_2"], "130");
}

// A MIDI song back in its written key: what sounds in the old key is
// released before the key changes, and an audio second track follows,
// keyed by the tuning alone.
class ResetToneMidi : public test::SeqTest {};

TEST_F(ResetToneMidi, ReleasesTheSoundingNotesAndRekeysTheAudioSecondTrack) {
    auto w = std::make_shared<test::RecordingTransportWindow>(app);
    auto amp = std::make_shared<test::FakeAudioPlayer>();
    app.controls.window = w;
    app.media.Amp3dj = amp;
    app.media.SongKind = kKindMidi;
    app.core.opt.AudioTuning = 25;
    struct Case {
        int shift;
        bool secondAudio;
    } cases[] = {{-12, true}, {-1, false}, {0, false}, {7, true}, {12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shift);
        s.SongTranspose = c.shift;
        app.seq.peers.SecondTrackIsAudio = c.secondAudio;
        ASSERT_TRUE(SendNoteMarked(s, 0x90, 60 + c.shift, 100, 0, 60 + c.shift + 32, true));
        rec.clear();
        amp->Clear();
        w->ClearLog();
        ResetTone(app);
        EXPECT_EQ(s.SongTranspose.load(), 0);
        EXPECT_THAT(Msgs(), ElementsAre(platform::MidiRecorder::Hex(
                                std::vector<std::uint8_t>{0x90, static_cast<std::uint8_t>(60 + c.shift), 0}.data(), 3)));
        EXPECT_FALSE(s.TickLock.load());
        EXPECT_THAT(w->Log(), ElementsAre("SetCaption labelTonalita=0"));
        if (c.secondAudio)
            EXPECT_THAT(amp->Texts(), ElementsAre("SetPitch(17, 0.25)"));
        else
            EXPECT_THAT(amp->Texts(), IsEmpty());
    }
}

// An audio song is re-keyed on its deck; a video one between a pause and a
// resume of its picture and sound.
TEST_F(TempoKey, ResetToneOnAudioAndVideoSongs) {
    app.media.SongKind = kKindAudio;
    app.media.AudioTranspose = 3;
    ResetTone(app);
    EXPECT_THAT(w->Log(), ElementsAre("SetCaption labelTonalita=0"));
    EXPECT_THAT(amp->Texts(), ElementsAre("SetPitchSemitones(0, 0)"));
    EXPECT_EQ(app.media.AudioTranspose, 0);

    auto video = MakeAudioVideoObject(app);
    app.video.videoObject = video.get();
    app.media.SongKind = kKindVideo;
    app.media.AudioTranspose = 3;
    amp->slots[0].state = 1;  // playing
    amp->slots[0].path = "clip.mp4";
    amp->Clear();
    ResetTone(app);
    const auto calls = amp->Texts();
    const auto at = [&](const std::string& c) { return std::find(calls.begin(), calls.end(), c) - calls.begin(); };
    ASSERT_LT(at("Resume(0)"), static_cast<long>(calls.size()));
    EXPECT_LT(at("Pause(0)"), at("SetPitchSemitones(0, 0)"));
    EXPECT_LT(at("SetPitchSemitones(0, 0)"), at("Resume(0)"));
    EXPECT_EQ(app.media.AudioTranspose, 0);
    EXPECT_EQ(amp->slots[0].state, 1);  // playing again
    EXPECT_FALSE(app.seq.peers.IsPaused);
    app.video.videoObject = nullptr;
}

TEST_F(TempoKey, ResetToneWithNoSongDoesNothing) {
    for (int kind : {kKindNone, kKindSheet, kKindYoutube}) {
        app.media.SongKind = kind;
        app.seq.SongTranspose = 4;
        app.media.AudioTranspose = 4;
        ResetTone(app);
        EXPECT_THAT(w->Log(), IsEmpty());
        EXPECT_THAT(amp->Texts(), IsEmpty());
        EXPECT_EQ(app.seq.SongTranspose.load(), 4);
        EXPECT_EQ(app.media.AudioTranspose, 4);
    }
}

// ---- threads ------------------------------------------------------------------------------

// The tick's reader sees whole values while the buttons write (run under
// ThreadSanitizer to check the writes are atomic).
TEST_F(TempoKey, TickReadsTheAdvanceWhileTheTempoChanges) {
    app.media.SongKind = kKindMidi;
    std::atomic<bool> done{false};
    double seen = 0.0;
    std::thread tick([&] {
        while (!done.load()) {
            const double v = app.seq.TicksPerPeriod.load();
            if (v > seen) seen = v;
        }
    });
    for (int i = 0; i < 1000; ++i) (i % 100 < 50 ? TempoUp_Click : TempoDown_Click)(app);
    done = true;
    tick.join();
    EXPECT_LE(seen, 20.0 + 1e-9);
}

}  // namespace
}  // namespace zv
