// The tempo and key buttons of the loaded and the next song, and the resets,
// against a recorder of the labels and the engines.

#include "core/app.h"
#include "playback/tempo_key.h"
#include "tests/editor/transport_peers_fake.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace zv {
namespace {

using transport_test::FakeTransportPeers;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TempoKey : public ::testing::Test {
protected:
    TempoKey() : p(std::make_shared<FakeTransportPeers>(app)) {
        app.controls.peers = p;
        app.seq.settings.ClockPeriod = 10;
    }
    void Press(void (*fn)(App&), int times) {
        for (int i = 0; i < times; ++i) fn(app);
    }
    App app;
    std::shared_ptr<FakeTransportPeers> p;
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
        app.play.SongKind = kKindMidi;
        app.seq.TickFactor = 1.0;
        app.seq.settings.ClockPeriod = 7;
        p->captions["LblTempo"] = "120";
        for (int i = 0; i < c.presses; ++i) {
            c.button(app);
            ASSERT_DOUBLE_EQ(app.seq.TicksPerPeriod.load(), 7 * app.seq.TickFactor.load()) << "press " << i + 1;
        }
        EXPECT_NEAR(app.seq.TickFactor.load(), c.factor, 1e-9);
        EXPECT_EQ(p->captions["LbLtempo2"], c.label);
        EXPECT_EQ(app.media.LabelTempo, c.label);
        // One more press at the limit changes nothing.
        const double before = app.seq.TickFactor.load();
        p->log.clear();
        c.button(app);
        EXPECT_EQ(app.seq.TickFactor.load(), before);
        EXPECT_THAT(p->log, ElementsAre("FocusPicture1"));
    }
}

TEST_F(TempoKey, MidiTempoWithANonNumericTempoLabelKeepsTheLabelButStillSteps) {
    app.play.SongKind = kKindMidi;
    p->captions["LblTempo"] = "n/a";
    p->captions["LbLtempo2"] = "old";
    TempoUp_Click(app);
    EXPECT_DOUBLE_EQ(app.seq.TickFactor.load(), 1.02);
    EXPECT_EQ(p->captions["LbLtempo2"], "old");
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
        app.play.SongKind = kKindAudio;
        app.media.AudioTempoFactor = 1.0;
        p->log.clear();
        Press(c.button, c.presses);
        EXPECT_EQ(p->captions["LbLtempo2"], c.label);
        EXPECT_EQ(p->With("SetAudioTempo").size(), static_cast<std::size_t>(c.presses));
        const double before = app.media.AudioTempoFactor;
        p->log.clear();
        c.button(app);
        EXPECT_EQ(app.media.AudioTempoFactor, before);
        EXPECT_THAT(p->With("SetAudioTempo"), IsEmpty());
        EXPECT_EQ(p->captions["LbLtempo2"], c.label);
        // The MIDI factor is not the audio song's.
        EXPECT_EQ(app.seq.TickFactor.load(), 1.0);
    }
}

TEST_F(TempoKey, TempoButtonsChangeNothingForOtherKindsButReturnTheFocus) {
    for (int kind : {kKindNone, kKindVideo, kKindSheet, kKindYoutube}) {
        SCOPED_TRACE(kind);
        app.play.SongKind = kind;
        p->log.clear();
        TempoDown_Click(app);
        TempoUp_Click(app);
        EXPECT_EQ(app.seq.TickFactor.load(), 1.0);
        EXPECT_EQ(app.media.AudioTempoFactor, 1.0);
        EXPECT_THAT(p->log, ElementsAre("FocusPicture1", "FocusPicture1"));
    }
    // With the main window hidden the focus stays where it is.
    p->windowVisible = false;
    p->log.clear();
    TempoUp_Click(app);
    EXPECT_THAT(p->log, IsEmpty());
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
        p->captions["LblTempo_2"] = "100";
        Press(c.button, c.presses);
        EXPECT_NEAR(app.controls.NextSongTempoFactor, c.factor, 1e-9);
        EXPECT_EQ(p->captions["LblTempo2_2"], c.label);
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
    p->captions["LblTempo_2"] = "fast";
    TempoUp2_Click(app);
    EXPECT_EQ(p->captions["LblTempo2_2"], "0");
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
    const char* key;    // LabelKey2 after the steps, starting from "C"
};

TEST_F(TempoKey, NextSongKeyStopsAtTwelveAndTheKeyNameFollowsEachStep) {
    const NextToneCase cases[] = {
        {"down", ButtonToneM2_Click, -12, "C------------"},
        {"up", ButtonToneP2_Click, 12, "C++++++++++++"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.controls.NextSongTranspose = 0;
        app.play.NextSongKind = kKindYoutube;  // the key buttons act whatever the kind
        p->captions["LabelKey2"] = "C";
        p->focusCount = 0;
        for (int i = 1; i <= 12; ++i) {
            c.button(app);
            ASSERT_EQ(p->captions["Labeltonalita2"], std::to_string(c.limit / 12 * i));
        }
        EXPECT_EQ(app.controls.NextSongTranspose, c.limit);
        EXPECT_EQ(p->captions["LabelKey2"], c.key);
        c.button(app);
        EXPECT_EQ(app.controls.NextSongTranspose, c.limit);
        EXPECT_EQ(p->captions["LabelKey2"], c.key);
        EXPECT_EQ(p->focusCount, 13);  // also at the limit
    }
}

// ---- loaded song's key -------------------------------------------------------------

TEST_F(TempoKey, LoadedSongKeyButtonsTransposeTheSongAndShowTheKey) {
    app.play.SongKind = kKindMidi;
    ButtonToneP_Click(app);
    ButtonToneP_Click(app);
    ButtonToneM_Click(app);
    EXPECT_EQ(app.seq.SongTranspose.load(), 1);
    EXPECT_EQ(p->captions["labelTonalita"], "1");
    EXPECT_EQ(p->focusCount, 3);
}

// ---- resets ---------------------------------------------------------------------------

TEST_F(TempoKey, ResetTempoDuringMidiPlayAlsoResetsTheCurrentDeck) {
    app.play.SongKind = kKindMidi;
    app.seq.settings.ClockPeriod = 10;
    p->captions["LblTempo"] = "120";
    TempoUp_Click(app);
    app.media.AudioTempoFactor = 1.2;
    app.controls.NextSongTempoFactor = 1.3;
    p->captions["LblTempo2_2"] = "130";
    p->log.clear();
    ResetTempo(app);
    EXPECT_EQ(app.seq.TickFactor.load(), 1.0);
    EXPECT_EQ(app.seq.TicksPerPeriod.load(), 10.0);
    EXPECT_EQ(app.media.AudioTempoFactor, 1.0);
    EXPECT_THAT(p->log, ElementsAre("SetAudioTempo 1", "SetCaption LbLtempo2=-"));
    EXPECT_EQ(app.controls.NextSongTempoFactor, 1.3);
    EXPECT_EQ(p->captions["LblTempo2_2"], "130");
}

TEST_F(TempoKey, ResetToneOnAMidiSongAtMinusTwelve) {
    app.play.SongKind = kKindMidi;
    app.seq.SongTranspose = -12;
    app.seq.peers.SecondTrackIsAudio = true;
    app.core.opt.AudioTuning = 25;
    ResetTone(app);
    EXPECT_THAT(p->log, ElementsAre("ReleaseAllNotes", "TransposeChordNames 12", "SetCaption labelTonalita=0",
                                    "Pitch17 0.25"));
    EXPECT_TRUE(p->tickLockAtRelease);
    EXPECT_FALSE(app.seq.TickLock.load());
    EXPECT_EQ(app.seq.SongTranspose.load(), 0);
}

TEST_F(TempoKey, ResetToneActsAtEveryShift) {
    app.play.SongKind = kKindMidi;
    for (int shift = -12; shift <= 12; ++shift) {
        app.seq.SongTranspose = shift;
        p->log.clear();
        ResetTone(app);
        EXPECT_EQ(app.seq.SongTranspose.load(), 0) << shift;
        EXPECT_EQ(p->With("TransposeChordNames"), std::vector<std::string>{"TransposeChordNames " + std::to_string(-shift)});
    }
}

TEST_F(TempoKey, ResetToneRefreshesTheViewsThatAreShown) {
    struct Case {
        bool edit, sheet;
        int mon;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {false, false, 2, {}},
        {true, false, 0, {"REFRESH_SCORE"}},
        {false, true, 0, {"Init_sheet 0"}},
        {false, true, 1, {"Init_sheet 1"}},
        {true, true, 2, {"REFRESH_SCORE", "Init_sheet 0", "Init_sheet 1"}},
    };
    app.play.SongKind = kKindMidi;
    for (const auto& c : cases) {
        p->editView = c.edit;
        p->scoreSheet = c.sheet;
        app.core.opt.MelodyBarMON = c.mon;
        app.seq.SongTranspose = 2;
        p->log.clear();
        ResetTone(app);
        std::vector<std::string> got;
        for (const auto& e : p->log)
            if (e == "REFRESH_SCORE" || e.rfind("Init_sheet", 0) == 0) got.push_back(e);
        EXPECT_EQ(got, c.calls) << c.edit << c.sheet << c.mon;
        // No audio second track: player 17 is left alone.
        EXPECT_THAT(p->With("Pitch17"), IsEmpty());
    }
}

TEST_F(TempoKey, ResetToneOnAudioAndVideoSongs) {
    app.play.SongKind = kKindAudio;
    app.media.AudioTranspose = 3;
    ResetTone(app);
    EXPECT_THAT(p->log, ElementsAre("TransposeChordNames -3", "SetCaption labelTonalita=0", "ApplyAudioPitch"));
    EXPECT_EQ(app.media.AudioTranspose, 0);

    app.play.SongKind = kKindVideo;
    app.media.AudioTranspose = 3;
    p->log.clear();
    ResetTone(app);
    EXPECT_THAT(p->log, ElementsAre("TransposeChordNames -3", "SetCaption labelTonalita=0", "pause_resume",
                                    "ApplyAudioPitch", "pause_resume"));
    EXPECT_EQ(app.media.AudioTranspose, 0);
    EXPECT_FALSE(p->videoPaused);  // playing again
}

TEST_F(TempoKey, ResetToneWithNoSongDoesNothing) {
    for (int kind : {kKindNone, kKindSheet, kKindYoutube}) {
        app.play.SongKind = kind;
        app.seq.SongTranspose = 4;
        app.media.AudioTranspose = 4;
        ResetTone(app);
        EXPECT_THAT(p->log, IsEmpty());
        EXPECT_EQ(app.seq.SongTranspose.load(), 4);
        EXPECT_EQ(app.media.AudioTranspose, 4);
    }
}

// ---- threads ------------------------------------------------------------------------------

// The tick's reader sees whole values while the buttons write (run under
// ThreadSanitizer to check the writes are atomic).
TEST_F(TempoKey, TickReadsTheAdvanceWhileTheTempoChanges) {
    app.play.SongKind = kKindMidi;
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
