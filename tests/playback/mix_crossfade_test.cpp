// The crossfade and the fade-out, recorded step by step: a recording audio
// player, recording neighbours and timers driven by a manual clock.

#include "core/app.h"
#include "playback/app_sequencer_hooks.h"
#include "karaoke/display_tick.h"
#include "playback/crossfade.h"
#include "playback/fade.h"
#include "playback/mix_presets.h"
#include "playback/running_order.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_time.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/recording_mix_window.h"
#include "tests/support/recording_playback_window.h"
#include "zv_paths.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::test {
namespace mixcrossfade {

using Log = std::vector<std::string>;

// Fixture behind these tests. Every neighbour of the playback code is a fake that records what it
// is told, and time moves only when a test advances the manual timer service. A typical test calls
// Pair to choose the two song kinds, starts a mix or fade, advances the timers in steps, and then
// reads the deck volumes, velocity scales, window messages and player calls. The real App state
// sits between them, so a test can also set a flag directly to reach a situation.
class MixTest : public ::testing::Test {
public:
    // The fakes go into the App before any preset is chosen or scale set, because those calls
    // already work on the App. Preset 0 lasts 3000 ms with straight-line curves, and both volumes
    // are 100, so a test that changes neither can read a progress percentage directly as a volume.
    MixTest() {
        app.core.services.clock = clock;
        app.core.services.timers = timers;
        app.media.Amp3dj = amp;
        app.play.window = play;
        app.mix.window = mix;
        app.core.services.status = status;
        InstallSequencerHooks(app);  // a stop reaches the decks, as in the program
        app.core.opt.AudioMasterVolume = 100;
        app.core.opt.AudioVol = 100;
        app.core.opt.Autostart = 0;  // the incoming MIDI song is loaded, its clock left alone
        DefaultMixPresets(app.mix);
        SelectMixPreset(app, 0);
        SetAllVelocityScales(app, 1.0);
        std::filesystem::create_directories(dir);
        WriteFileBytes(bAudio, WavBytes());  // a short silence: a song the audio loader accepts
        // The folder name is fixed, so a file left by an interrupted run may still be there.
        // Overwriting keeps the copy from throwing in that case.
        std::filesystem::copy_file(std::string(ZV_TESTDATA_DIR) + "/midi/test.mid", bMidi,
                                   std::filesystem::copy_options::overwrite_existing);
        app.media.AudioFilePath = bAudio;
        // The grid holds the song after B, for the reservation at the end.
        play->rowCount = 2;
        // Titles matter here: Pair reserves an entry titled B with the same audio path as row one,
        // and ReservedC looks for the title of row two.
        play->columns = {{SongEntry{"B", bAudio, "WAV", 0}, SongEntry{"C", "/m/c.mp3", "MP3", 0}}};
    }
    // Removes both song files with the folder, so the next test builds its own.
    ~MixTest() override { std::filesystem::remove_all(dir); }

    // Playing kind a with kind b reserved.
    void Pair(int a, int b) {
        // Every kind other than MIDI gets the WAV file, even a sheet or video. The kind number
        // alone therefore tells the pairings apart. NextIsStop is cleared here, so a test that
        // wants a reserved STOP must set it after this call.
        app.media.SongKind = a;
        app.play.NextSongKind = b;
        app.play.NextIsStop = false;
        app.play.NextSong = b == kKindMidi ? SongEntry{"B", bMidi, "MID", 0} : SongEntry{"B", bAudio, "WAV", 0};
    }
    // The incoming audio song was opened in `deck`.
    bool OpenedIn(int deck) const { return amp->slots[deck].path == bAudio && app.media.CurrentDeck == deck; }
    // The closing bracket is part of the searched text, so asking about slot 1 does not match a
    // recorded Stop(17).
    bool Stopped(int slot) const { return !amp->Texts("Stop(" + std::to_string(slot) + ")").empty(); }
    // The running order reserved what follows B: C.
    bool ReservedC() const { return app.play.NextSong.Title == "C"; }
    // Without an argument this is one mix step of 100 ms. A larger value runs all the steps that
    // fall due on the way: Tick(3000) takes a standard mix through its thirty steps.
    void Tick(int ms = kMixStepMs) { timers->Advance(ms); }
    // Reads channel 1 as a sample. Channels are counted from 1 to 16, and the tests that care
    // about all of them loop over that range themselves.
    double Scale() const { return app.seq.ChVelScale[1]; }
    int Vol(int slot) const { return app.media.OwnVolume[static_cast<size_t>(slot)]; }
    // A zero id means no timer, so it is ruled out before the service is asked.
    bool TimerOn(platform::TimerId id) const { return id && timers->IsActive(id); }

    App app;
    std::shared_ptr<FakeMonotonicClock> clock = std::make_shared<FakeMonotonicClock>();
    // Built from the clock, so the clock must stay declared above it: members are initialised in
    // declaration order.
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(*clock);
    std::shared_ptr<FakeAudioPlayer> amp = std::make_shared<FakeAudioPlayer>();
    std::shared_ptr<RecordingPlaybackWindow> play = std::make_shared<RecordingPlaybackWindow>();
    std::shared_ptr<RecordingMixWindow> mix = std::make_shared<RecordingMixWindow>();
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "zv_mix_crossfade";
    // Both paths derive from dir, which must therefore be declared first.
    std::string bAudio = (dir / "b.wav").string(), bMidi = (dir / "b.mid").string();
};

const std::vector<int> kStdProgress = {3,  6,  10, 13, 16, 20, 23, 26, 30, 33, 36, 40, 43, 46, 50,
                                       53, 56, 60, 63, 66, 70, 73, 76, 80, 83, 86, 90, 93, 96, 100};

// ---- Audio to audio -------------------------------------------------------------------

TEST_F(MixTest, AudioToAudioFollowsTheCurvesAndEachSongsOwnVolume) {
    // With deck 0 playing, the incoming song has to take deck 1. The volume of 80 makes the
    // scaling visible, since at 100 a level and its volume would be the same number.
    Pair(kKindAudio, kKindAudio);
    app.media.CurrentDeck = 0;
    app.core.opt.AudioVol = 80;
    Mix_now(app, false);
    // The incoming deck gets its first level before the load.
    EXPECT_EQ(amp->Texts("SetVolume").front(), "SetVolume(1, 0, 0)");
    EXPECT_TRUE(OpenedIn(1));
    EXPECT_TRUE(app.seq.peers.IsMixing);
    // The flag is up while the mix runs, and the timer LED is off until the mix has finished its
    // closing wait.
    EXPECT_TRUE(app.play.LoadingNextSong);
    EXPECT_FALSE(app.kar.tick.TimerLedEnabled);
    EXPECT_TRUE(TimerOn(app.mix.MixingTimer));

    // Each entry is the progress taken as a level, scaled by the song volume of 80 and rounded to
    // the nearest whole number. Step 1 gives 3 x 0.8 = 2.4, so 2; step 2 gives 6 x 0.8 = 4.8, so
    // 5; step 30 gives 80, the full song volume rather than 100.
    const std::vector<int> incoming = {2,  5,  8,  10, 13, 16, 18, 21, 24, 26, 29, 32, 34, 37, 40,
                                       42, 45, 48, 50, 53, 56, 58, 61, 64, 66, 69, 72, 74, 77, 80};
    for (int t = 0; t < 30; ++t) {
        Tick();
        const int p = kStdProgress[static_cast<size_t>(t)];
        // The step number doubles as the index into the messages, so this also proves that one
        // step writes exactly one message and that starting the mix writes none.
        EXPECT_EQ(mix->messages.at(static_cast<size_t>(t)), "Mixing ... " + std::to_string(p) + "%");
        EXPECT_EQ(Vol(1), incoming[static_cast<size_t>(t)]) << "tick " << t + 1;
    }
    // The outgoing deck stopped, and what follows B is reserved.
    EXPECT_TRUE(Stopped(0));
    EXPECT_TRUE(ReservedC());
    EXPECT_TRUE(app.mix.MixEnding);
    EXPECT_FALSE(TimerOn(app.mix.MixingTimer));
    // Reaching 100% does not end the mix. A wait of 3000 ms follows in which IsMixing stays set,
    // and the split into 2999 and 1 pins its length to the millisecond.
    Tick(2999);
    EXPECT_TRUE(app.seq.peers.IsMixing);
    Tick(1);
    EXPECT_FALSE(app.seq.peers.IsMixing);
    EXPECT_FALSE(app.mix.MixEnding);
    EXPECT_EQ(mix->messages.back(), "Mixed!+");
    EXPECT_EQ(mix->countdownYellow, 1);
    EXPECT_TRUE(app.kar.tick.TimerLedEnabled);
    // No second audio track was playing, so the type labels were not touched. The test with a
    // second track expects the path of B here.
    EXPECT_EQ(play->typeLabelsPath, "");
    // The remaining time is wound back to the full length, ready for the next mix.
    EXPECT_EQ(app.mix.MixRemainingMs, 3000);
    SetTimerLedEnabled(app, false);
}

TEST_F(MixTest, QuickPresetStartsAtItsOwnLevelWithExactProgress) {
    SelectMixPreset(app, 1);
    Pair(kKindAudio, kKindAudio);
    Mix_now(app, false);
    // Level 65 is where this preset's incoming curve begins, so the new song enters clearly
    // audible instead of silent.
    EXPECT_EQ(amp->Texts("SetVolume").front(), "SetVolume(1, 65, 0)");
    std::vector<int> progress, incoming;
    // The preset lasts 2500 ms, which makes 25 steps of 100 ms at 4% each.
    for (int t = 0; t < 25; ++t) {
        Tick();
        const std::string& m = mix->messages.back();
        // The text before the number, "Mixing ... ", is 11 characters long, and stoi stops at the
        // percent sign.
        progress.push_back(std::stoi(m.substr(11)));
        incoming.push_back(Vol(1));
    }
    // The eleventh value is 43, not 44: 1400 ms are left of 2500, and the floating-point result
    // falls just under 44 before the fraction is dropped.
    EXPECT_EQ(progress, (std::vector<int>{4,  8,  12, 16, 20, 24, 28, 32, 36, 40, 43, 48, 52,
                                          56, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100}));
    // The curve climbs from 65 to 85 over the first quarter and the fraction of a level is
    // dropped. At 12% it is 65 + 12 x 20 / 25 = 74.6, which gives 74. In the second quarter it
    // climbs from 85 to 100, so 28% gives 85 + 3 x 15 / 25 = 86.8, hence 86. From 52% on it stays
    // at 100.
    EXPECT_EQ(std::vector<int>(incoming.begin(), incoming.begin() + 13),
              (std::vector<int>{68, 71, 74, 77, 81, 84, 86, 89, 91, 94, 95, 98, 100}));
    EXPECT_TRUE(app.mix.MixEnding);
}

TEST_F(MixTest, TheIncomingSongStartsAtItsFirstLevelOfTheSongVolume) {
    SelectMixPreset(app, 1);  // starts at 65
    Pair(kKindAudio, kKindAudio);
    app.core.opt.AudioVol = 60;
    Mix_now(app, false);
    // The curve level is scaled by the song volume even for this first setting: 65% of 60 is 39.
    // Sending 65 unscaled would start the song louder than it will ever be afterwards.
    EXPECT_EQ(amp->Texts("SetVolume").front(), "SetVolume(1, 39, 0)");
    for (int t = 0; t < 25; ++t) {
        Tick();
        // The outgoing song must not rise above its own volume at any step either.
        EXPECT_LE(Vol(0), 60);
    }
    EXPECT_EQ(Vol(1), 60);
}

// ---- MIDI sides --------------------------------------------------------------------------

TEST_F(MixTest, MidiToAudioLowersTheScalesAndRaisesTheDeck) {
    // A MIDI song has no deck volume to turn down, so its side of the mix works through the
    // velocity scale of the channels while the audio side uses the deck.
    Pair(kKindMidi, kKindAudio);
    Mix_now(app, false);
    EXPECT_TRUE(OpenedIn(1));
    for (int t = 0; t < 30; ++t) {
        Tick();
        const int p = kStdProgress[static_cast<size_t>(t)];
        // All sixteen channels must move together, or a single instrument would stay loud against
        // the rest. The tolerance allows for scales kept as fractions.
        for (int ch = 1; ch <= 16; ++ch) EXPECT_NEAR(app.seq.ChVelScale[static_cast<size_t>(ch)], (100 - p) / 100.0, 1e-6);
        EXPECT_EQ(Vol(app.media.CurrentDeck), p);
        // Half-way the sequencer sends velocity 100 as 50.
        if (t == 14) {
            EXPECT_EQ(static_cast<long>(100 * Scale()), 50);
        }
    }
    // The end step has to halt the MIDI clock, which takes the place of stopping a deck when the
    // outgoing song is MIDI.
    EXPECT_FALSE(ClockRunning(app.seq));
    EXPECT_TRUE(ReservedC());
    Tick(2999);
    EXPECT_TRUE(app.seq.peers.IsMixing);
    Tick(1);
    EXPECT_FALSE(app.seq.peers.IsMixing);
}

TEST_F(MixTest, MidiToMidiLoadsTheNextSongOnlyAtTheEndWithFullScales) {
    Pair(kKindMidi, kKindMidi);
    Mix_now(app, false);
    // Two MIDI songs share one song model and one sequencer, so loading B at the start would
    // replace the song still fading. An event count of zero shows that nothing is loaded yet.
    EXPECT_EQ(app.song.EvCount, 0);
    for (int t = 0; t < 29; ++t) Tick();
    // After 29 steps the progress is 96, which leaves a scale of 0.04. The load is still to come.
    EXPECT_NEAR(Scale(), 0.04, 1e-6);
    EXPECT_EQ(app.song.EvCount, 0);
    Tick();
    // The end step loads B as the next song of the list.
    EXPECT_GT(app.song.EvCount, 0);
    EXPECT_EQ(app.play.CurrentSong.File, bMidi);
    // The new song must not inherit the near-zero scales of the old one, so an exact 1.0 is
    // expected here, without a tolerance.
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(app.seq.ChVelScale[static_cast<size_t>(ch)], 1.0);
    // This pairing waits 2000 ms before the mix is over, where the mixes that bring in an audio
    // song wait 3000 ms.
    Tick(1999);
    EXPECT_TRUE(app.seq.peers.IsMixing);
    Tick(1);
    EXPECT_FALSE(app.seq.peers.IsMixing);
    EXPECT_EQ(mix->messages.back(), "Mixed!+");
}

TEST_F(MixTest, AudioToMidiKeepsTheDeckPlayingAndRaisesTheScalesFromZero) {
    Pair(kKindAudio, kKindMidi);
    // The outgoing song plays in deck 1, the deck the other tests load into. Loading a MIDI song
    // must leave it running there.
    app.media.CurrentDeck = 1;
    Mix_now(app, false);
    EXPECT_GT(app.song.EvCount, 0);  // B is loaded at once
    EXPECT_FALSE(Stopped(1));
    for (int t = 0; t < 30; ++t) {
        Tick();
        const int p = kStdProgress[static_cast<size_t>(t)];
        // The two sides mirror each other: at 3% the scale is 0.03 and the deck is at 97.
        EXPECT_NEAR(Scale(), p / 100.0, 1e-6);
        EXPECT_EQ(Vol(1), 100 - p);
    }
    EXPECT_TRUE(Stopped(1));
}

TEST_F(MixTest, TheOutgoingDeckStopsOnlyAtTheEnd) {
    Pair(kKindAudio, kKindAudio);
    Mix_now(app, false);
    for (int t = 0; t < 29; ++t) Tick();
    // At step 29 the outgoing song is nearly silent but still playing. The stop belongs to the
    // step that reaches 100%.
    EXPECT_FALSE(Stopped(0));
    Tick();
    EXPECT_TRUE(Stopped(0));
}

// ---- Manual mix ----------------------------------------------------------------------------

TEST_F(MixTest, ThirtyManualStepsCompleteAMixWithoutTheTimer) {
    // A manual mix moves on by calls instead of by time. The first call must both open the mix and
    // count as a step, since otherwise thirty calls would end short of 100%.
    Pair(kKindAudio, kKindAudio);
    for (int t = 0; t < 30; ++t) {
        Manual_MIX(app);
        // No mixing timer may run beside the manual steps, or the mix would advance twice as fast
        // as the user asks.
        EXPECT_EQ(app.mix.MixingTimer, 0u);
        EXPECT_TRUE(app.mix.IsManualMix);
    }
    EXPECT_EQ(mix->messages.back(), "Mixing ... 100%");
    EXPECT_TRUE(app.mix.MixEnding);
    // During the wait a manual step does nothing.
    const auto messages = mix->messages.size();
    const double remaining = app.mix.MixRemainingMs;
    Manual_MIX(app);
    EXPECT_EQ(mix->messages.size(), messages);
    EXPECT_EQ(app.mix.MixRemainingMs, remaining);
    // The steps were manual, but the closing wait still runs on the timers and clears the manual
    // flag with the rest.
    Tick(3000);
    EXPECT_FALSE(app.mix.IsManualMix);
    EXPECT_FALSE(app.seq.peers.IsMixing);
}

TEST_F(MixTest, AManualStepWithoutAPairingDoesNothing) {
    Pair(kKindMidi, kKindSheet);
    // Clearing the record means that any player call found below was made by the manual step.
    amp->Clear();
    Manual_MIX(app);
    EXPECT_TRUE(mix->messages.empty());
    EXPECT_TRUE(amp->Texts().empty());
    EXPECT_FALSE(app.mix.IsManualMix);
    EXPECT_EQ(app.mix.MixingTimer, 0u);
    // Nor does a timer step that finds no mix running.
    MixStep(app);
    EXPECT_TRUE(mix->messages.empty());
}

// ---- Refusals --------------------------------------------------------------------------------

TEST_F(MixTest, RefusedMixesTouchNothing) {
    // One refused situation. The setup works on the fixture passed to it, and the two lists give
    // the exact player calls and window messages that may appear, empty for most rows.
    struct Row {
        const char* name;
        std::function<void(MixTest&)> setup;
        std::vector<std::string> expected;  // player calls that are allowed
        std::vector<std::string> messages = {};
    };
    // The STOP and paused rows also set a second audio track. A started mix stops that track
    // first, so an empty call list proves the refusal comes before this side effect. The two
    // groove rows are refused as mixes but do act: they leave the loop and say so in the window.
    const std::vector<Row> rows = {
        {"text playing", [](MixTest& f) { f.Pair(kKindSheet, kKindAudio); }, {}},
        {"YouTube playing", [](MixTest& f) { f.Pair(kKindYoutube, kKindAudio); }, {}},
        {"mixing", [](MixTest& f) { f.Pair(kKindAudio, kKindAudio); f.app.seq.peers.IsMixing = true; }, {}},
        {"audio opening", [](MixTest& f) { f.Pair(kKindAudio, kKindAudio); f.app.media.AudioOpening = true; }, {}},
        {"background video", [](MixTest& f) { f.Pair(kKindAudio, kKindAudio); f.play->backgroundVideo = true; }, {}},
        {"fading", [](MixTest& f) { f.Pair(kKindAudio, kKindAudio); f.app.seq.peers.IsFading = true; }, {}},
        {"STOP reserved",
         [](MixTest& f) { f.Pair(kKindAudio, kKindAudio); f.app.play.NextIsStop = true; f.app.seq.peers.SecondTrackIsAudio = true; }, {}},
        {"paused", [](MixTest& f) { f.Pair(kKindMidi, kKindAudio); f.app.seq.peers.IsPaused = true; f.app.seq.peers.SecondTrackIsAudio = true; }, {}},
        {"nothing loaded", [](MixTest& f) { f.Pair(kKindNone, kKindAudio); }, {}},
        {"MIDI with a text reserved", [](MixTest& f) { f.Pair(kKindMidi, kKindSheet); }, {}},
        {"MIDI groove",
         [](MixTest& f) { f.Pair(kKindMidi, kKindMidi); f.app.seq.peers.IsMidiGroove = true; f.app.seq.peers.LoopAllowed = true; },
         {}, {"EXIT Groove --> Next"}},
        {"audio groove",
         [](MixTest& f) { f.Pair(kKindAudio, kKindAudio); f.app.media.IsAudioGroove = true; f.app.media.CurrentDeck = 1; },
         {"LeaveLoop(1)"}, {"EXIT Groove --> Next"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MixTest& f = *this;
        mix->messages.clear();
        amp->Clear();
        // The rows share one App, so flags set by an earlier row are cleared before the next
        // setup. Otherwise a row could be refused for the previous row's reason and pass without
        // testing its own.
        app.seq.peers.IsMixing = false;
        app.media.AudioOpening = false;
        app.seq.peers.IsPaused = false;
        app.seq.peers.IsMidiGroove = false;
        app.media.IsAudioGroove = false;
        app.play.LoadingNextSong = false;
        app.seq.peers.IsFading = false;
        play->backgroundVideo = false;
        app.seq.peers.SecondTrackIsAudio = false;
        r.setup(f);
        // One row sets IsMixing itself, so the check compares with the value before the call
        // instead of expecting false.
        const bool mixingBefore = app.seq.peers.IsMixing;
        Mix_now(app, false);
        EXPECT_EQ(amp->Texts(), r.expected);
        EXPECT_EQ(mix->messages, r.messages);
        EXPECT_FALSE(app.play.LoadingNextSong);
        EXPECT_EQ(app.seq.peers.IsMixing, mixingBefore);
        // A refusal must not turn into a fade either, hence the check on both timers.
        EXPECT_EQ(app.mix.MixingTimer, 0u);
        EXPECT_EQ(app.mix.FadeOutTimer, 0u);
    }
    EXPECT_FALSE(app.seq.peers.LoopAllowed);  // the MIDI groove row ran last but one
}

TEST_F(MixTest, AVideoOnEitherSideFadesInstead) {
    // The fallback must work whichever side the video is on. StopFade closes each round, because a
    // fade still running would make the second Mix_now refuse.
    for (auto [a, b] : {std::pair{kKindVideo, kKindAudio}, std::pair{kKindAudio, kKindVideo}}) {
        Pair(a, b);
        Mix_now(app, false);
        EXPECT_FALSE(app.seq.peers.IsMixing);
        EXPECT_TRUE(TimerOn(app.mix.FadeOutTimer));
        StopFade(app);
    }
}

TEST_F(MixTest, TheSecondAudioTrackStopsAtTheStart) {
    Pair(kKindAudio, kKindAudio);
    app.seq.peers.SecondTrackIsAudio = true;
    Mix_now(app, false);
    // Slot 17 holds the second audio track. It is stopped outright and takes no part in the
    // crossfade, and the type labels are then refreshed with the incoming song's path.
    EXPECT_TRUE(Stopped(17));
    EXPECT_TRUE(OpenedIn(1));
    EXPECT_EQ(play->typeLabelsPath, bAudio);
}

// ---- Automatic mix ---------------------------------------------------------------------------

TEST_F(MixTest, AutomaticMixStartsOnlyForItsPairsNearTheEnd) {
    // One combination of option, kinds and time. The remaining time counts up towards zero, so
    // -2999 means 2999 ms are left.
    struct Row {
        int autoMix, a, b, remaining;
        bool visible, stop, starts;
    };
    // With the option at 1 only audio to audio starts. At 2 all four pairings of audio and MIDI
    // start, but not one with a text. The limit is strict: at 2999 ms left the mix starts, at
    // exactly 3000 ms it does not. A hidden main window or a reserved STOP holds it back as well.
    const Row rows[] = {
        {1, kKindAudio, kKindAudio, -2999, true, false, true},
        {1, kKindMidi, kKindAudio, -2999, true, false, false},
        {1, kKindAudio, kKindMidi, -2999, true, false, false},
        {2, kKindMidi, kKindMidi, -2999, true, false, true},
        {2, kKindMidi, kKindAudio, -2999, true, false, true},
        {2, kKindAudio, kKindMidi, -2999, true, false, true},
        {2, kKindAudio, kKindAudio, -2999, true, false, true},
        {2, kKindAudio, kKindSheet, -2999, true, false, false},
        {0, kKindAudio, kKindAudio, -2999, true, false, false},
        {2, kKindAudio, kKindAudio, -3000, true, false, false},
        {2, kKindAudio, kKindAudio, -2999, false, false, false},
        {2, kKindAudio, kKindAudio, -2999, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.autoMix << " " << r.a << "->" << r.b << " " << r.remaining
                                        << (r.visible ? "" : " hidden") << (r.stop ? " STOP" : ""));
        app.seq.peers.IsMixing = false;
        app.core.opt.AutoMix = r.autoMix;
        Pair(r.a, r.b);
        app.play.NextIsStop = r.stop;
        play->mainVisible = r.visible;
        app.kar.tick.RemainingMs = r.remaining;
        CheckAutoMix(app);
        EXPECT_EQ(static_cast<bool>(app.seq.peers.IsMixing), r.starts);
        // A row that started a mix leaves its timer running. It is stopped and its id zeroed so
        // that the next row begins without one.
        timers->Stop(app.mix.MixingTimer);
        app.mix.MixingTimer = 0;
    }
}

// ---- Robustness ----------------------------------------------------------------------------------

TEST_F(MixTest, AFailingEndSubStepStillEndsTheMix) {
    Pair(kKindAudio, kKindAudio);
    Mix_now(app, false);
    // The outgoing deck's stop fails.
    struct Failing : FakeAudioPlayer {
        // Replaces the one call that the end of the mix makes on the old deck. Everything else
        // still behaves as in the ordinary fake.
        void Stop(int) override { throw std::runtime_error("deck gone"); }
    };
    auto failing = std::make_shared<Failing>();
    // The swap happens in the middle of a mix, so the new player takes over the slot contents and
    // the deck opened at the start is still found.
    for (int i = 0; i < platform::kAudioSlotCount; ++i) failing->slots[i] = amp->slots[i];
    app.media.Amp3dj = failing;
    Tick(3000);
    EXPECT_TRUE(app.mix.MixEnding);
    EXPECT_FALSE(TimerOn(app.mix.MixingTimer));
    EXPECT_TRUE(ReservedC());  // the steps after the failing one ran
    ASSERT_FALSE(app.core.debug.Entries().empty());
    // The error is not lost: the last debug entry names the step that threw.
    EXPECT_NE(app.core.debug.Entries().back().where.find("PlayerStop"), std::string::npos);
    Tick(3000);
    EXPECT_FALSE(app.seq.peers.IsMixing);
    EXPECT_EQ(mix->messages.back(), "Mixed!+");
    SetTimerLedEnabled(app, false);
    app.media.Amp3dj = amp;
}

TEST_F(MixTest, TheWaitRunsOnTheMonotonicClockFromAnyStartingPoint) {
    // A monotonic reading far from zero (a machine up for weeks); the wall
    // clock is never read.
    clock->now = 86399600;
    Pair(kKindAudio, kKindAudio);
    Mix_now(app, false);
    Tick(3000);
    // Only elapsed time counts, so the lengths are the same as from a clock at zero: 3000 ms of
    // steps, then a wait that is still open after 2999 ms.
    Tick(2999);
    EXPECT_TRUE(app.seq.peers.IsMixing);
    Tick(1);
    EXPECT_FALSE(app.seq.peers.IsMixing);
}

TEST_F(MixTest, DuringTheWaitCommandsDoNothing) {
    Pair(kKindAudio, kKindAudio);
    Mix_now(app, false);
    Tick(3000);
    ASSERT_TRUE(app.mix.MixEnding);
    // A playable song is put in reserve so that the commands below have something they could
    // start. With nothing reserved they might do nothing for that reason alone.
    app.play.NextSongKind = kKindAudio;
    app.play.NextSong = SongEntry{"C", "/m/c.mp3", "", 0};
    amp->Clear();
    status->messages.clear();
    const auto messages = mix->messages.size();
    vbkNext_Click(app);
    loadFromList(app);
    vbkMix_Click(app);
    Manual_MIX(app);
    Fade_now(app);
    EXPECT_TRUE(status->messages.empty());
    EXPECT_TRUE(amp->Texts().empty());
    EXPECT_EQ(mix->messages.size(), messages);
    EXPECT_EQ(app.mix.FadeOutTimer, 0u);
    // None of the five commands lengthened the wait or cut it off: it ends on time.
    Tick(3000);
    EXPECT_FALSE(app.seq.peers.IsMixing);
}

TEST_F(MixTest, StopDuringAMixDoesNotCutItShort) {
    Pair(kKindAudio, kKindAudio);
    Mix_now(app, false);
    for (int t = 0; t < 12; ++t) Tick();
    zv::StopSong(app);  // returns early while the mix holds IsMixing
    // The remaining 18 steps complete the usual 30, so the outgoing deck reaches 0 and the
    // incoming one reaches 100.
    for (int t = 12; t < 30; ++t) Tick();
    EXPECT_EQ(Vol(0), 0);
    EXPECT_EQ(Vol(1), 100);
    Tick(3000);
    EXPECT_EQ(mix->messages.back(), "Mixed!+");
}

// ---- Fade-out --------------------------------------------------------------------------------------

TEST_F(MixTest, MidiFadeLowersTheScalesAndLoadsTheNextSong) {
    Pair(kKindMidi, kKindMidi);
    Fade_now(app);
    std::vector<int> progress;
    // A fade takes steps of 50 ms, twice as fine as a mix, so 3000 ms make 60 steps.
    for (int t = 0; t < 60; ++t) {
        timers->Advance(kFadeStepMs);
        // The last step is left out because it also ends the fade: by then the last message is
        // "Faded!+", the scales are restored and the next song is loaded.
        if (t < 59) {
            const std::string& m = mix->messages.back();
            // The text before the number, "Fading out... ", is 14 characters long.
            progress.push_back(std::stoi(m.substr(14)));
            // The scale follows the whole-number percentage that is shown, not the exact time,
            // which is why the tolerance can be so tight.
            EXPECT_NEAR(Scale(), 1.0 - progress.back() / 100.0, 1e-9);
            EXPECT_TRUE(app.seq.peers.IsFading);
            EXPECT_EQ(app.song.EvCount, 0);
        }
    }
    // A step is 1.67%, with the fraction dropped for display: 1.67 gives 1, 3.33 gives 3, 5 gives
    // 5, 6.67 gives 6.
    EXPECT_EQ(std::vector<int>(progress.begin(), progress.begin() + 6), (std::vector<int>{1, 3, 5, 6, 8, 10}));
    EXPECT_EQ(progress.back(), 98);
    EXPECT_EQ(mix->messages.at(58), "Fading out... 98%");
    EXPECT_EQ(mix->messages.at(59), "Fading out... 100%");
    EXPECT_EQ(mix->messages.back(), "Faded!+");
    EXPECT_EQ(app.play.CurrentSong.File, bMidi);  // the next song of the list is loaded
    EXPECT_GT(app.song.EvCount, 0);
    EXPECT_FALSE(app.seq.peers.IsFading);
    EXPECT_FALSE(TimerOn(app.mix.FadeOutTimer));
    EXPECT_EQ(app.mix.MixRemainingMs, app.core.opt.MixTimeMs);
}

TEST_F(MixTest, AudioFadeFollowsTheSongsOwnVolumeAndComesBackAfterStop) {
    Pair(kKindAudio, kKindAudio);
    // With STOP reserved the fade ends in silence instead of loading the next song.
    app.play.NextIsStop = true;
    app.core.opt.AudioVol = 80;
    app.media.CurrentDeck = 0;
    Fade_now(app);
    std::vector<int> volumes;
    for (int t = 0; t < 60; ++t) {
        timers->Advance(kFadeStepMs);
        if (t < 59) volumes.push_back(Vol(0));
    }
    // The song volume of 80 is lowered by the progress and rounded to nearest: 1% gives 79.2, so
    // 79, and 3% gives 77.6, so 78. At 98% there is 1.6 left, so 2.
    EXPECT_EQ(std::vector<int>(volumes.begin(), volumes.begin() + 5), (std::vector<int>{79, 78, 76, 75, 74}));
    EXPECT_EQ(volumes.back(), 2);
    EXPECT_TRUE(app.seq.peers.JustStopped);  // stopped, nothing loaded
    EXPECT_TRUE(Stopped(0));
    const auto sets = amp->Texts("SetVolume(0");
    ASSERT_GE(sets.size(), 2u);
    // The order matters. The deck is first brought down to 0, and the song volume is set again as
    // the last call, so that the next song in this deck is not silent.
    EXPECT_EQ(sets[sets.size() - 2], "SetVolume(0, 0, 0)");
    EXPECT_EQ(sets.back(), "SetVolume(0, 80, 0)");
}

TEST_F(MixTest, MidiFadeToStopLeavesFullScales) {
    Pair(kKindMidi, kKindMidi);
    app.play.NextIsStop = true;
    Fade_now(app);
    timers->Advance(3000);
    EXPECT_TRUE(app.seq.peers.JustStopped);
    // Scales left near zero would mute whatever MIDI song is played next.
    EXPECT_EQ(Scale(), 1.0);
}

TEST_F(MixTest, AFadeAfterAShorterPresetRunsOverTheNewTime) {
    Pair(kKindAudio, kKindAudio);
    SelectMixPreset(app, 2);  // Slow, 5000 ms
    SelectMixPreset(app, 3);  // Switch, 1000 ms
    // Simulates a remainder longer than the new mixing time. If the fade started from it, the
    // first step would have 4950 ms left of 1000 and the progress would stick at 0.
    app.mix.MixRemainingMs = 5000;
    Fade_now(app);
    int steps = 0;
    // The cap of 100 steps ends the loop even if the fade never finishes. It is also the number of
    // steps the old 5000 ms would need, so the expected 20 shows that the new time is used.
    while (app.mix.FadeOutTimer && steps < 100) {
        timers->Advance(kFadeStepMs);
        ++steps;
        EXPECT_LE(Vol(app.media.CurrentDeck), 100);
    }
    EXPECT_EQ(steps, 20);
    // 50 ms of 1000 ms is 5%.
    EXPECT_EQ(mix->messages.front(), "Fading out... 5%");
}

TEST_F(MixTest, FadeRefusalsAndRepeats) {
    // The setup may be empty, and calling an empty std::function throws, so the loop tests it
    // first.
    struct Row {
        const char* name;
        int kind;
        std::function<void(MixTest&)> setup;
        bool fades;
    };
    const Row rows[] = {
        {"text", kKindSheet, {}, false},
        {"YouTube", kKindYoutube, {}, false},
        {"mixing", kKindAudio, [](MixTest& f) { f.app.seq.peers.IsMixing = true; }, false},
        {"video song", kKindVideo, {}, true},
        {"MIDI", kKindMidi, {}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MixTest& f = *this;
        app.seq.peers.IsMixing = false;
        app.media.SongKind = r.kind;
        if (r.setup) r.setup(f);
        Fade_now(app);
        EXPECT_EQ(TimerOn(app.mix.FadeOutTimer), r.fades);
        // Ends a fade the row may have started, so that the next row's timer check sees its own
        // result.
        StopFade(app);
    }
    // A second start while fading changes nothing.
    app.seq.peers.IsMixing = false;
    app.media.SongKind = kKindAudio;
    Fade_now(app);
    const auto id = app.mix.FadeOutTimer;
    // Three steps move the remaining time away from its full value. A restart would wind it back
    // and show up in the comparison below.
    timers->Advance(kFadeStepMs * 3);
    const double remaining = app.mix.MixRemainingMs;
    Fade_now(app);
    EXPECT_EQ(app.mix.FadeOutTimer, id);
    EXPECT_EQ(app.mix.MixRemainingMs, remaining);
}

TEST_F(MixTest, StopHalfWayEndsTheFadeAndTheNextFadeStartsFromFull) {
    // Both kinds go through the same sequence, since audio restores a deck volume and MIDI
    // restores the scales.
    for (int kind : {kKindAudio, kKindMidi}) {
        SCOPED_TRACE(kind);
        Pair(kind, kKindAudio);
        app.core.opt.AudioVol = 80;
        mix->messages.clear();
        Fade_now(app);
        // Half of 3000 ms, so deck or scale is at about 50% when the fade is stopped.
        timers->Advance(1500);
        StopFade(app);
        EXPECT_FALSE(TimerOn(app.mix.FadeOutTimer));
        EXPECT_FALSE(app.seq.peers.IsFading);
        if (kind == kKindAudio) {
            EXPECT_EQ(Vol(app.media.CurrentDeck), 80);
        }
        EXPECT_EQ(Scale(), 1.0);
        Fade_now(app);
        timers->Advance(kFadeStepMs);
        // A fresh fade shows 1% after one step. Carrying on from half-way would show 51%.
        EXPECT_EQ(mix->messages.back(), "Fading out... 1%");
        StopFade(app);
    }
}

TEST_F(MixTest, ANewMixingTimeRestartsARunningFade) {
    Pair(kKindAudio, kKindAudio);
    Fade_now(app);
    timers->Advance(1000);
    // A third of the fade is done when the time changes. The progress is thrown away and the new
    // 2000 ms count from the start.
    ChangeMixTime(app, 2000);
    EXPECT_EQ(app.mix.MixRemainingMs, 2000);
    timers->Advance(kFadeStepMs);
    // 50 ms of 2000 ms is 2.5%, shown as 2. The 1950 ms that follow complete the new time exactly.
    EXPECT_EQ(mix->messages.back(), "Fading out... 2%");
    timers->Advance(1950);
    EXPECT_FALSE(TimerOn(app.mix.FadeOutTimer));
}

TEST_F(MixTest, TheFadeCannotDriveAVolumeOutOfRange) {
    Pair(kKindAudio, kKindAudio);
    // Both values are outside their ranges: a volume of 250 would exceed the deck's 100, and a
    // time of 0 would have to be divided by.
    app.core.opt.AudioVol = 250;  // a damaged options file
    app.core.opt.MixTimeMs = 0;
    Fade_now(app);
    // 80 steps leave room beyond the 60 a 3000 ms fade needs, and the loop leaves early once the
    // timer id is cleared.
    for (int t = 0; t < 80 && app.mix.FadeOutTimer; ++t) {
        timers->Advance(kFadeStepMs);
        EXPECT_GE(Vol(app.media.CurrentDeck), 0);
        EXPECT_LE(Vol(app.media.CurrentDeck), 100);
    }
    // The unusable time was replaced in the options themselves, not just for this fade.
    EXPECT_EQ(app.core.opt.MixTimeMs, 3000);
}

}  // namespace mixcrossfade
}  // namespace zv::test
