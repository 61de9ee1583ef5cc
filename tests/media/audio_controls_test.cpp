// Start-up, slot controls and effects of the audio songs against the
// recording component.

#include "core/app.h"
#include "media/audio_controls.h"
#include "media/audio_effects.h"
#include "media/audio_settings.h"
#include "media/audio_startup.h"
#include "tests/media/fake_audio_player.h"
#include "sequencer/sequencer.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_media_window.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "media/video/video_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zv::test {
namespace {

using platform::kStatePlaying;

// Runs the start-up, slot, effect and settings handlers on an App wired to recording doubles and
// compares the text log of component calls with the expected one. A test first sets options and
// media state, because the handlers read them when called, then runs the handler and reads
// Calls(). The tables of cases build a fresh fixture per case, so no log or stored value carries
// over. Tests that call handlers several times on one fixture use Clear() to drop the calls made
// before the step under check. Logs compared as whole vectors also fix the order and number of
// calls.
struct Fixture {
    App app;
    std::shared_ptr<FakeAudioPlayer> amp = std::make_shared<FakeAudioPlayer>();
    // The window is constructed from app, so app has to stay declared above it: members are
    // initialised in declaration order, not in the order of the constructor body.
    std::shared_ptr<RecordingMediaWindow> window = std::make_shared<RecordingMediaWindow>(app);
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    Fixture() {
        app.media.Amp3dj = amp;
        app.media.window = window;
        app.core.services.status = status;
        // The table gets its size before the two writes below, since operator[] neither grows a
        // vector nor checks the index. Texts a test does not set read as empty.
        app.core.lang.UiText.assign(730, "");
        app.core.lang.UiText[292] = "Please wait...";
        app.core.lang.UiText[293] = "Detection of Audio Devices in progress.";
    }
    // The calls without the device-number checks.
    std::vector<std::string> Calls(const std::string& prefix = "") const {
        auto all = amp->Texts(prefix);
        // rfind with start position 0 can match only at the beginning, so this is a starts-with
        // test. The device checks are dropped here so that the expected lists do not depend on how
        // often a handler asks for them.
        std::erase_if(all, [](const std::string& s) { return s.rfind("DeviceKind", 0) == 0; });
        return all;
    }
};

// ---- Start-up ---------------------------------------------------------------

TEST(AudioStartup, DefaultSequence) {
    Fixture f;
    auto& o = f.app.core.opt;
    // The two fade times lie on either side of the limit: 50 goes through as it is, while 10 is
    // too short, reaches SetFade as 0 and is also written back to the options as 0.
    o.Smoothin = 50;
    o.Smoothout = 10;
    o.AudioVol = 80;
    o.AudioMasterVolume = 100;
    o.AudioMasterVolume2 = 100;
    // With both masters at 100 the volumes arrive unscaled, so the 50 set here is the 50 of
    // SetVolume(18, 50, 0).
    o.BacktrackVolume = 50;
    o.ShowChannelGain = true;
    o.AudioComp = false;
    o.SampleComp = false;
    o.AudioEnhancerOn = false;
    // This is a control value, not a frequency. The expected centres fit its cube divided by 100,
    // cut to whole Hz: 93 * 93 * 93 / 100 = 8043.57, hence the 8043 in the effect 7 blocks.
    o.AudioEnhancerFreq = 93;
    o.AudioEnhancerGain = 4;
    o.AudioEnhancerAmpl = 12;
    o.AudioCGain = 4;
    o.AudioCThold = -30;
    o.CompressorRatio = 3;
    o.MetronomeMethod = 0;
    o.UseAsioDriver = true;
    InitAudioPlayers(f.app);
    // The order counts, as the vectors are compared element by element. Compressor and enhancer
    // are off, yet their parameter blocks are still expected after EffectOn(..., 0), so switching
    // them on later finds the values in place. Slots 15 and 16 are absent because the metronome
    // method is 0.
    std::vector<std::string> expected = {
        "SetOutputMode(0)", "BufferMs(40)", "Init(19, 0, 0, -1, 0)", "InitDevices(19, 0, 0, -1, 0)",
        "SetStepMs(0, 3000)", "SetStepMs(1, 3000)", "SetVolume(0, 80, 0)", "SetVolume(1, 80, 0)",
        "Meter.Attach(0)", "Meter.Attach(1)", "SetFade(0, 1, 50, 1, 0)", "SetFade(1, 1, 50, 1, 0)",
        "SetFade(0, 0, 0, 1, 0)", "SetFade(1, 0, 0, 1, 0)", "SetPlayFadeIn(0, 50)", "SetPlayFadeIn(1, 50)",
        "EnableGain(2, 1)", "SetVolume(2, 100, 0)", "SetVolume(17, 100, 0)", "SetVolume(18, 50, 0)",
        "EnableGain(0, 1)", "EnableGain(1, 1)",
        "SetEqBand(0, 200, 24, 0)", "SetEqBand(0, 1500, 24, 0)", "SetEqBand(0, 10000, 24, 0)",
        "SetEqBand(1, 200, 24, 0)", "SetEqBand(1, 1500, 24, 0)", "SetEqBand(1, 10000, 24, 0)",
        "EffectOn(0, 1, 0)", "SetEffectParams(0, 1, {4, 3, 1500, -30, 3, 0})",
        "EffectOn(1, 1, 0)", "SetEffectParams(1, 1, {4, 3, 1500, -30, 3, 0})",
        "EffectOn(0, 7, 0)", "SetEffectParams(0, 7, {8043, 12, 4})",
        "EffectOn(1, 7, 0)", "SetEffectParams(1, 7, {8043, 12, 4})",
    };
    // Slots 3 to 12 get the same compressor block as the decks, but no enhancer and no equaliser
    // bands.
    for (int s = 3; s <= 12; ++s) {
        expected.push_back("EffectOn(" + std::to_string(s) + ", 1, 0)");
        expected.push_back("SetEffectParams(" + std::to_string(s) + ", 1, {4, 3, 1500, -30, 3, 0})");
    }
    // This needs a loop of its own: the device routing starts after the last effect call, so the
    // two kinds of call are not interleaved per slot.
    for (int s = 3; s <= 12; ++s) expected.push_back("SetSlotDevice(" + std::to_string(s) + ", 0)");
    expected.insert(expected.end(), {"SetSlotDevice(13, 0)", "SetSlotDevice(17, 0)", "SetSlotDevice(18, 0)"});
    // Init and InitDevices: the slot count and the four devices (the window is not logged).
    EXPECT_EQ(f.Calls(), expected);
    // Start-up changes the options themselves, not just what it sends: the driver flag set above
    // is cleared and the short fade-out is stored as 0, while the valid fade-in is left alone.
    EXPECT_FALSE(o.UseAsioDriver);
    EXPECT_EQ(o.Smoothout, 0);
    EXPECT_EQ(o.Smoothin, 50);
}

// These cases look for single calls instead of the whole log, so options a case does not set may
// keep their defaults. A find result different from end() means the call was made, one equal to
// end() that it was not.
TEST(AudioStartup, OptionVariants) {
    struct Case {
        const char* name;
        std::function<void(Settings&)> set;
        std::function<void(const std::vector<std::string>&)> check;
    } cases[] = {
        {"Smoothin 15 reaches the component as 0, 20 stays",
         [](Settings& o) { o.Smoothin = 15; o.Smoothout = 20; },
         [](const std::vector<std::string>& c) {
             // The second argument of SetFade tells the two fades apart: 1 carries Smoothin, 0
             // carries Smoothout. The limit therefore lies above 15 and no higher than 20.
             EXPECT_NE(std::find(c.begin(), c.end(), "SetFade(0, 1, 0, 1, 0)"), c.end());
             EXPECT_NE(std::find(c.begin(), c.end(), "SetFade(1, 0, 20, 1, 0)"), c.end());
             EXPECT_NE(std::find(c.begin(), c.end(), "SetPlayFadeIn(0, 0)"), c.end());
         }},
        {"ShowChannelGain off: no gain on the decks",
         [](Settings& o) { o.ShowChannelGain = false; },
         [](const std::vector<std::string>& c) {
             EXPECT_EQ(std::find(c.begin(), c.end(), "EnableGain(0, 1)"), c.end());
             EXPECT_NE(std::find(c.begin(), c.end(), "EnableGain(2, 1)"), c.end());
         }},
        {"metronome method 0: slots 15 and 16 untouched",
         [](Settings& o) { o.MetronomeMethod = 0; },
         [](const std::vector<std::string>& c) {
             for (auto& s : c) {
                 // Only a first argument directly follows the bracket, so a value such as the 1500
                 // in SetEqBand(0, 1500, 24, 0) does not trip this search.
                 EXPECT_EQ(s.find("(15"), std::string::npos) << s;
                 EXPECT_EQ(s.find("(16"), std::string::npos) << s;
             }
         }},
        {"metronome method 2: second device and the click samples",
         [](Settings& o) {
             o.MetronomeMethod = 2;
             // Device 1 is valid because the loop below reports two devices, numbered 0 and 1.
             // With a single device it would fall back to device 0.
             o.SecondAudioDevice = 1;
             // Velocities run to 127 and become per cent: 64 * 100 / 127 = 50.4, sent as 50 to
             // slot 15, and 127 gives the 100 sent to slot 16.
             o.MetronomeClickVelocity = 64;
             o.MetronomeBellVelocity = 127;
         },
         [](const std::vector<std::string>& c) {
             auto at = [&](const std::string& t) { return std::find(c.begin(), c.end(), t); };
             EXPECT_NE(at("SetSlotDevice(15, 1)"), c.end());
             EXPECT_NE(at("SetSlotDevice(16, 1)"), c.end());
             EXPECT_NE(at("SetVolume(15, 50, 0)"), c.end());
             EXPECT_NE(at("SetVolume(16, 100, 0)"), c.end());
             int loads = 0;
             // The prefix covers any slot number starting with 1, so the file name part narrows it
             // to the click samples. The comparison result is added as 0 or 1, and the two samples
             // make 2.
             for (auto& s : c) loads += s.rfind("Load(1", 0) == 0 && s.find("mstk") != std::string::npos;
             EXPECT_EQ(loads, 2);
         }},
        {"a device beyond the list plays on device 0",
         [](Settings& o) { o.AudioDevice = 7; o.ZseDevice = 9; },
         [](const std::vector<std::string>& c) {
             EXPECT_NE(std::find(c.begin(), c.end(), "SetSlotDevice(13, 0)"), c.end());
             EXPECT_NE(std::find(c.begin(), c.end(), "SetSlotDevice(18, 0)"), c.end());
         }},
        {"buffer clamped, step 0 becomes 3000",
         [](Settings& o) { o.AudioBufferMs = 5; o.FastForwardMs = 0; },
         [](const std::vector<std::string>& c) {
             EXPECT_NE(std::find(c.begin(), c.end(), "BufferMs(20)"), c.end());
             EXPECT_NE(std::find(c.begin(), c.end(), "SetStepMs(0, 3000)"), c.end());
         }},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The count has to be in place before InitAudioPlayers, which checks device numbers
        // against it. It makes 1 a usable device and sends 7 and 9 back to 0.
        f.amp->deviceCount = 2;
        c.set(f.app.core.opt);
        InitAudioPlayers(f.app);
        SCOPED_TRACE(c.name);
        c.check(f.Calls());
    }
}

TEST(AudioStartup, OutputMixerOfAKindOneDeviceIsRecreated) {
    Fixture f;
    // The kind must be set before start-up, since it decides whether the output goes straight to
    // the device or through a mixer.
    f.amp->deviceKinds[0] = 1;
    InitAudioPlayers(f.app);
    auto first = f.Calls("OutputMixer");
    // Nothing has been created yet, so the existence check is made with 0 and no Remove follows.
    // The new mixer gets handle 1000, which Start then takes as its first argument.
    EXPECT_EQ(first, (std::vector<std::string>{"OutputMixer.Exists(0)", "OutputMixer.Create(0)",
                                               "OutputMixer.Start(1000, 0, 1, 0)"}));
    auto routed = f.Calls("SetSlotDevice");
    // Only the last three routings matter here: slots 0, 1 and 13 must end up on the mixer handle,
    // whatever device they were given earlier. Subtracting 3 from end() needs at least three
    // entries.
    std::vector<std::string> tail(routed.end() - 3, routed.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"SetSlotDevice(0, 1000)", "SetSlotDevice(1, 1000)",
                                              "SetSlotDevice(13, 1000)"}));
    // Clearing drops the log but not the handle the app has stored. That is why the second start
    // asks about 1000, removes it and then starts 1001, instead of leaving two mixers on one
    // device.
    f.amp->Clear();
    InitAudioPlayers(f.app);
    EXPECT_EQ(f.Calls("OutputMixer"),
              (std::vector<std::string>{"OutputMixer.Exists(1000)", "OutputMixer.Remove(1000)",
                                        "OutputMixer.Create(0)", "OutputMixer.Start(1001, 0, 1, 0)"}));
}

TEST(AudioStartup, ReinitAndShutdown) {
    Fixture f;
    f.app.core.opt.UseAsioDriver = true;
    ReinitAudioPlayers(f.app);
    auto calls = f.Calls();
    // An ASSERT, because front() on an empty vector is undefined and the test must stop here.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "Reset()");
    EXPECT_EQ(calls[1], "SetOutputMode(0)");
    EXPECT_FALSE(f.app.core.opt.UseAsioDriver);
    // The box is shown once with both texts, joined by a bar, and hidden once, so it does not stay
    // open after the devices have been set up again.
    EXPECT_EQ(f.window->waits,
              (std::vector<std::string>{"show Please wait...|Detection of Audio Devices in progress.", "hide"}));

    // A second fixture keeps the calls of the restart out of the shutdown log. Both decks are
    // stopped before either is closed.
    Fixture g;
    ShutdownAudio(g.app);
    EXPECT_EQ(g.Calls(), (std::vector<std::string>{"Stop(0)", "Stop(1)", "Close(0)", "Close(1)"}));
}

TEST(AudioStartup, MissingClickSamplesGiveOneMessage) {
    Fixture f;
    f.app.core.paths.ResFolder = "/nonexistent/res";
    // The keys have to equal the folder and file name as the loader joins them, or the simulated
    // failure would not apply. Both samples fail, but the single message names the first.
    f.amp->loadResults["/nonexistent/res/mstk1.rsc"] = platform::kLoadCannotOpen;
    f.amp->loadResults["/nonexistent/res/mstk2.rsc"] = platform::kLoadCannotOpen;
    // 200 is beyond the velocity range and would give 157 per cent, so it is capped at 100. The
    // last check also shows that the volume is set although the sample could not be loaded.
    f.app.core.opt.MetronomeClickVelocity = 200;
    LoadMetronomeSamples(f.app);
    EXPECT_EQ(f.status->messages, std::vector<std::string>{"File Not Found. -/nonexistent/res/mstk1.rsc"});
    EXPECT_EQ(f.Calls("SetVolume(15"), std::vector<std::string>{"SetVolume(15, 100, 0)"});
}

// ---- Slot controls ------------------------------------------------------------

TEST(AudioControls, PlayerVolumeFollowsItsMaster) {
    struct Case {
        int slot;
        double value;
        // The slot picks the master: 17 follows master2, so 80 * 50 / 100 = 40, while 18 and 5
        // follow master. The other master is given a different value in these rows, so a mix-up
        // changes the result. Slots 19 and -1 are out of range and cause no call.
        int master, master2;
        // In safe mode the deck volume goes through SetVolumePlain in place of SetVolume.
        bool safe;
        std::vector<std::string> calls;
    } cases[] = {
        {17, 80, 100, 50, false, {"SetVolume(17, 40, 0)"}},
        {18, 80, 50, 100, false, {"SetVolume(18, 40, 0)"}},
        {5, 60, 50, 100, false, {"SetVolume(5, 30, 0)"}},
        {19, 80, 100, 100, false, {}},
        {-1, 80, 100, 100, false, {}},
        {0, 80, 100, 100, true, {"SetVolumePlain(0, 80, 0)"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.app.core.opt.AudioMasterVolume = c.master;
        f.app.core.opt.AudioMasterVolume2 = c.master2;
        f.app.media.SafeMode = c.safe;
        SetPlayerVolume(f.app, c.slot, c.value);
        EXPECT_EQ(f.Calls(), c.calls) << c.slot;
    }
}

TEST(AudioControls, ChannelGainRisesTwiceAsFastAbove100) {
    struct Case {
        // Up to 100 the value passes unchanged; above it the part over 100 counts double, so 150
        // becomes 100 + 2 * 50 = 200. Both rules give 100 at 100, so there is no jump.
        int value, gain;
    } cases[] = {{0, 0}, {100, 100}, {101, 102}, {150, 200}, {200, 300}};
    for (const auto& c : cases) {
        Fixture f;
        SetChannelGain(f.app, 0, c.value);
        EXPECT_EQ(f.Calls(), std::vector<std::string>{"SetGain(0, " + std::to_string(c.gain) + ", 0)"});
    }
}

TEST(AudioControls, TempoTable) {
    struct Case {
        // The component takes the change in per cent: 1.05 gives 5 and 0.1 gives -90. A factor of
        // 1.95 is refused and replaced by 1.0, which is sent as 0 and also stored.
        double factor;
        // noDist chooses between SetTempo and SetTempoAlt, safe adds a SetRate call, and audio2
        // repeats the tempo on slot 17.
        bool noDist, safe, audio2;
        std::vector<std::string> calls;
        double stored;
    } cases[] = {
        {1.05, true, false, false, {"SetTempo(1, 5)"}, 1.05},
        {1.05, false, false, false, {"SetTempoAlt(1, 5)"}, 1.05},
        {0.1, true, false, false, {"SetTempo(1, -90)"}, 0.1},
        {1.95, true, false, false, {"SetTempo(1, 0)"}, 1.0},
        // The rate follows the checked factor, not the refused one.
        {1.95, true, true, false, {"SetTempo(1, 0)", "SetRate(1, 44100)"}, 1.0},
        {1.25, true, true, false, {"SetTempo(1, 25)", "SetRate(1, 55125)"}, 1.25},
        {1.05, true, false, true, {"SetTempo(1, 5)", "SetTempo(17, 5)"}, 1.05},
    };
    for (const auto& c : cases) {
        Fixture f;
        // Deck 1 is used because 0 is the default: a handler that ignored the current deck would
        // then show up in the log.
        f.app.media.CurrentDeck = 1;
        // The safe mode rate is this base times the accepted factor: 44100 * 1.25 = 55125.
        f.app.media.SafeModeBaseRate = 44100;
        f.app.core.opt.NoDistTempoMp3 = c.noDist;
        f.app.media.SafeMode = c.safe;
        f.app.seq.peers.SecondTrackIsAudio = c.audio2;
        SetAudioTempo(f.app, c.factor);
        EXPECT_EQ(f.Calls(), c.calls) << c.factor;
        EXPECT_DOUBLE_EQ(f.app.media.AudioTempoFactor, c.stored) << c.factor;
    }
    // A MIDI second track's clock follows the tempo (the playback lock
    // released afterwards), not while mixing nor while it waits for the
    // crossfade.
    struct Midi {
        bool mixing, pending;
        // 0.8 means the clock took over the new factor, 1.0 that it kept its starting value.
        double tickFactor;
    } midi[] = {{false, false, 0.8}, {true, false, 1.0}, {false, true, 1.0}};
    for (const auto& c : midi) {
        Fixture f;
        f.app.seq.peers.SecondTrackIsMidi = true;
        f.app.seq.peers.IsMixing = c.mixing;
        f.app.media.SecondTrackPending = c.pending;
        SetAudioTempo(f.app, 0.8);
        EXPECT_DOUBLE_EQ(f.app.seq.TickFactor.load(), c.tickFactor) << c.mixing << c.pending;
        EXPECT_FALSE(f.app.seq.TickLock.load());
        // An ASSERT, since the unlock below is valid only if the lock was really taken.
        ASSERT_TRUE(f.app.seq.playbackMutex.try_lock());
        f.app.seq.playbackMutex.unlock();
    }
}

TEST(AudioControls, PitchUsesTuningWhenSet) {
    struct Case {
        // Tuning counts in hundredths of a semitone and is added to the transposition: -2 + 50 /
        // 100 = -1.5, and 3 - 25 / 100 = 2.75. With tuning 0 the whole number goes to
        // SetPitchSemitones instead.
        int transpose, tuning;
        bool audio2;
        std::vector<std::string> calls;
    } cases[] = {
        {-2, 50, false, {"SetPitch(0, -1.5)"}},
        {-2, 0, false, {"SetPitchSemitones(0, -2)"}},
        {3, -25, true, {"SetPitch(0, 2.75)", "SetPitch(17, 2.75)"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.app.media.AudioTranspose = c.transpose;
        f.app.core.opt.AudioTuning = c.tuning;
        f.app.seq.peers.SecondTrackIsAudio = c.audio2;
        ApplyAudioPitch(f.app);
        EXPECT_EQ(f.Calls(), c.calls);
    }
}

TEST(AudioControls, VocalRemoverLevels) {
    struct Case {
        // A base of 150 is passed on, while 0 and 30000 are out of range and replaced by 200.
        // Level 0 switches the effect off, so the base plays no part.
        int level, base;
        std::vector<std::string> calls;
    } cases[] = {
        {0, 200, {"VocalRemoverOff(0)"}},
        {70, 150, {"VocalRemoverOn(0, 70, 100, 150)"}},
        {70, 0, {"VocalRemoverOn(0, 70, 100, 200)"}},
        {70, 30000, {"VocalRemoverOn(0, 70, 100, 200)"}},
        {101, 200, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.app.media.VocalRemoverBase = c.base;
        SetVocalRemover(f.app, 0, c.level);
        EXPECT_EQ(f.Calls(), c.calls) << c.level;
        // The level is stored in all cases, even for 101, which is too high to cause a component
        // call.
        EXPECT_EQ(f.app.media.VocalRemoverLevel, c.level);
    }
}

TEST(AudioControls, SeekMovesDeckAndSecondTracksInSourceTime) {
    // Deck playing with an audio second track at factor 1.25: no division.
    Fixture f;
    f.app.media.CurrentDeck = 1;
    f.app.media.AudioTempoFactor = 1.25;
    f.app.seq.peers.SecondTrackIsAudio = true;
    // The slot has to be marked as playing, or the seek would make no Pause and Resume calls, as
    // in the next block.
    f.amp->slots[1] = {kStatePlaying, 0, 100000, 100, 44100, "a.mp3"};
    SeekAudio(f.app, 10000, 1);
    // Both tracks are paused before either one moves and resume only after both have moved, so
    // neither runs on while the other seeks. The target stays 10000; divided by the factor it
    // would be 8000.
    EXPECT_EQ(f.Calls(), (std::vector<std::string>{"Pause(1)", "Pause(17)", "Seek(1, 10000)", "Seek(17, 10000)",
                                                   "Resume(1)", "Resume(17)"}));
    EXPECT_FALSE(f.app.seq.TickLock.load());

    // The lyric position starts again from the new place unless kept.
    for (int keep : {0, 1}) {
        // Nothing is playing in this fixture, so the log holds the seek alone.
        Fixture g;
        g.app.song.lyric.KarCurLine = 5;
        g.app.song.lyric.SyncCurLine = 5;
        SeekAudio(g.app, 2000, keep);
        EXPECT_EQ(g.Calls(), std::vector<std::string>{"Seek(0, 2000)"});
        EXPECT_EQ(g.app.song.lyric.KarCurLine, keep ? 5 : 0);
        EXPECT_EQ(g.app.song.lyric.SyncCurLine, keep ? 5 : 0);
    }

    // Backward in a CD+G song restarts the graphics from the file's start;
    // forward leaves them to catch up.
    for (int64_t target : {1000, 9000}) {
        Fixture h;
        h.app.seq.peers.CdgPresent = true;
        // The direction is judged against this stored position: 1000 lies before 5000 and 9000
        // after it.
        h.app.media.AudioPosMs = 5000;
        // atEnd serves as a marker. A restart of the graphics clears it, so a value that is still
        // true shows that they were left alone.
        h.app.video.cdg.atEnd = true;
        SeekAudio(h.app, target, 1);
        EXPECT_EQ(h.app.video.cdg.atEnd, target >= 5000) << target;
    }
}

// A step redraws the current line's row whole (a half-sung row shows its
// full text again) before the lyric position is set from the deck's, which
// starts the first four rows afresh; only a rewind restarts the CD+G
// graphics.
TEST(AudioControls, FastForwardAndRewind) {
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "back");
        Fixture f;
        f.app.seq.peers.CdgPresent = true;
        f.app.video.cdg.atEnd = true;
        f.amp->slots[0] = {kStatePlaying, 7000, 100000, 100, 44100, "a.mp3"};
        LyricState& l = f.app.song.lyric;
        l.KarRowCount = 6;
        l.KarLines[11] = "whole line eleven";
        l.KarCurLine = 11;
        l.KarRowText[5] = "whole";  // 11 mod 6 rows
        l.KarRowText[1] = "old";
        forward ? FastForwardAudio(f.app) : RewindAudio(f.app);
        EXPECT_EQ(f.Calls(), std::vector<std::string>{forward ? "StepForward(0)" : "StepBack(0)"});
        EXPECT_EQ(l.KarRowText[5], "whole line eleven");
        EXPECT_EQ(l.KarRowText[1], "");
        EXPECT_EQ(l.KarCurLine, 0);
        // The marker survives the step forward and is cleared by the step back.
        EXPECT_EQ(f.app.video.cdg.atEnd, forward);
        EXPECT_FALSE(f.app.seq.TickLock.load());
    }
    // A line index outside the table (or no rows) touches no row.
    Fixture g;
    // In C++ the remainder of a negative number is negative or zero, so the line index has to be
    // checked before a row is worked out from it.
    g.app.song.lyric.KarCurLine = -3;
    g.app.song.lyric.KarRowText = {};
    FastForwardAudio(g.app);
    for (const auto& row : g.app.song.lyric.KarRowText) EXPECT_TRUE(row.empty());
}

// ---- Effects ------------------------------------------------------------------

TEST(AudioEffects, PresetsAndBlocks) {
    struct Case {
        const char* name;
        // The last argument of the effect calls means parameters only: with true no EffectOn is
        // expected, with false it comes first, carrying -1 for on and 0 for off.
        std::function<void(App&)> run;
        // Reverb mix is level / 3 - 34 dB with a ceiling of 0, so level 0 gives -34 and 255 gives
        // 0. Echo mix is half the level, at most 100 per cent: 40 gives 20, 200 gives 100, and 255
        // is capped.
        std::vector<std::string> calls;
    } cases[] = {
        {"reverb preset 3 at level 0 switches off, still passes the block",
         [](App& a) { SetEffectSlotA(a, 0, 3, 0, false); },
         {"EffectOn(0, 8, 0)", "SetEffectParams(0, 8, {0, -34, 1500, 0.3})"}},
        {"reverb level 255 is capped at 0 dB of mix",
         [](App& a) { SetEffectSlotA(a, 1, 1, 255, false); },
         {"EffectOn(1, 8, -1)", "SetEffectParams(1, 8, {0, 0, 2200, 0.3})"}},
        {"reverb preset 9 does nothing", [](App& a) { SetEffectSlotA(a, 0, 9, 50, false); }, {}},
        {"echo preset 0 does nothing", [](App& a) { SetEffectSlotB(a, 0, 0, 50, false); }, {}},
        {"echo preset 13 does nothing", [](App& a) { SetEffectSlotB(a, 0, 13, 50, false); }, {}},
        {"echo preset 2 at 200", [](App& a) { SetEffectSlotB(a, 0, 2, 200, false); },
         {"EffectOn(0, 3, -1)", "SetEffectParams(0, 3, {100, 25, 495, 515, 1})"}},
        {"echo level 255 is capped at 100 %", [](App& a) { SetEffectSlotB(a, 0, 9, 255, false); },
         {"EffectOn(0, 3, -1)", "SetEffectParams(0, 3, {100, 0, 600, 600, 1})"}},
        {"params only never switches", [](App& a) { SetEffectSlotB(a, 0, 3, 40, true); },
         {"SetEffectParams(0, 3, {20, 20, 200, 200, 1})"}},
        {"enhancer centre from the control value",
         [](App& a) { SetParamEqEffect(a, 0, true, 15, 3, 12, true); SetParamEqEffect(a, 0, true, 110, 3, 12, true); },
         {"SetEffectParams(0, 7, {33, 12, 3})", "SetEffectParams(0, 7, {13310, 12, 3})"}},
        {"flanger keeps waveform and phase 0",
         [](App& a) { SetDjEffect(a, 0, true, 50, 2, 100, -50, false); },
         {"EffectOn(0, 4, -1)", "SetEffectParams(0, 4, {50, 100, -50, 0.25, 0, 2, 0})"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.run(f.app);
        EXPECT_EQ(f.Calls(), c.calls) << c.name;
    }
    EXPECT_EQ(EnhancerCentreHz(93), 8043);
    // Two slots in a row keep their own values although the block is shared.
    Fixture f;
    SetEffectSlotA(f.app, 0, 2, 51, true);
    SetEffectSlotA(f.app, 1, 5, 102, true);
    // Slot 0 is read after slot 1 has been set, so parameters kept by reference to the shared
    // block would show 3000 here. The mix is 51 / 3 - 34 = -17, and 102 in the second call lands
    // exactly on the 0 dB ceiling.
    EXPECT_FLOAT_EQ(f.amp->lastParams[0].reverb.ReverbTime, 700);
    EXPECT_FLOAT_EQ(f.amp->lastParams[0].reverb.ReverbMix, -17);
    EXPECT_FLOAT_EQ(f.amp->lastParams[1].reverb.ReverbTime, 3000);
    EXPECT_FLOAT_EQ(f.amp->lastParams[1].reverb.ReverbMix, 0);
}

}  // namespace
}  // namespace zv::test

// ---- Settings dialog handlers ----------------------------------------------------

namespace zv::test {
namespace {

TEST(AudioSettingsHandlers, MasterVolumeKeepsOwnVolumes) {
    Fixture f;
    // With the master at 100 the levels sent equal the slots' own volumes, which gives the later
    // steps a known start.
    f.app.core.opt.AudioMasterVolume = 100;
    SetPlayerVolume(f.app, 0, 80);
    SetPlayerVolume(f.app, 5, 60);
    SetPlayerVolume(f.app, 17, 90);
    f.amp->Clear();
    ApplyAudioMasterVolume(f.app, 50);
    // Every slot of the group with a volume, not only 0-2; 17 has its own master.
    EXPECT_EQ(f.Calls(), (std::vector<std::string>{"SetVolume(0, 40, 0)", "SetVolume(5, 30, 0)"}));
    // From a master of 0 nothing is divided: the own volumes are kept.
    ApplyAudioMasterVolume(f.app, 0);
    // The calls made on the way down to 0 are not of interest. What counts is that going back to
    // 100 restores 80 and 60, which could not be worked out from levels of 0.
    f.amp->Clear();
    ApplyAudioMasterVolume(f.app, 100);
    EXPECT_EQ(f.Calls(), (std::vector<std::string>{"SetVolume(0, 80, 0)", "SetVolume(5, 60, 0)"}));
    f.amp->Clear();
    // The second track is scaled from this stored volume, not from the 90 set on slot 17 earlier:
    // 81 * 50 / 100 = 40.5 arrives as 40, where 90 would give 45.
    f.app.media.SecondAudioVolume = 81;
    ApplySecondTrackMasterVolume(f.app, 50);
    EXPECT_EQ(f.Calls(), std::vector<std::string>{"SetVolume(17, 40, 0)"});
}

TEST(AudioSettingsHandlers, CompressorAndEnhancerSliders) {
    Fixture f;
    // Slider positions are the ratio times 5, so 3.0 sits at 15 and position 20 below means 4.0.
    EXPECT_EQ(RatioSliderPosition(3.0), 15);
    f.app.core.opt.AudioComp = false;
    EXPECT_EQ(MoveCompressorSlider(f.app, 2, 20), 20);
    EXPECT_DOUBLE_EQ(f.app.core.opt.CompressorRatio, 4.0);
    EXPECT_TRUE(f.Calls().empty());  // stored, no effect call while off
    // Switching on sends the values stored while the effect was off, so the ratio of 4 set by the
    // slider now reaches both decks.
    SwitchAudioCompressor(f.app, true);
    EXPECT_EQ(f.Calls(), (std::vector<std::string>{"EffectOn(0, 1, -1)", "SetEffectParams(0, 1, {4, 3, 1500, -30, 4, 0})",
                                                   "EffectOn(1, 1, -1)", "SetEffectParams(1, 1, {4, 3, 1500, -30, 4, 0})"}));
    f.amp->Clear();
    // Position 1 is a ratio of 1 / 5, and the effect takes nothing below 1. As the compressor is
    // already on, the move sends parameters without another EffectOn.
    MoveCompressorSlider(f.app, 2, 1);  // 0.2 acts as 1
    EXPECT_EQ(f.Calls(), (std::vector<std::string>{"SetEffectParams(0, 1, {4, 3, 1500, -30, 1, 0})",
                                                   "SetEffectParams(1, 1, {4, 3, 1500, -30, 1, 0})"}));
    // This slider returns the centre in Hz rather than its own position, unlike the ratio slider
    // above, which returns 20 for 20.
    EXPECT_EQ(MoveEnhancerSlider(f.app, 1, 93), 8043);
    EXPECT_EQ(CompressorSliderReset(2), 20);
    EXPECT_EQ(EnhancerSliderReset(1), 93);
    EXPECT_EQ(EnhancerSliderReset(3), -1000);
}

}  // namespace
}  // namespace zv::test
