// The display tick: labels, countdown, the order of one tick per song kind,
// the lyric advance, slider, meters, the keyboard lock, failures, the style
// dispatch and CD+G.

#include "karaoke/display_tick.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_display_view.h"
#include "media/media_state.h"
#include "media/video/video_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_hooks.h"
#include "song/song_model.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/fake_time.h"
#include "tests/support/recording_main_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

namespace zv::display_tick_test {

using main_view_test::RecordingMainView;
using main_view_test::RecordingMonitorView;

// Runs DisplayTick on an App with fakes at its edges and checks what reaches the window. A test
// sets state through the fixture, with Midi publishing a playback snapshot and Audio placing a
// player slot, calls DisplayTick, and then reads labels, slider, meters and a log of calls from
// the recording views. Hooks and renderers are replaced by ones that write into that same log, so
// a test can ask by name whether a step ran. The last two tests build their own App, for the
// installation and for the timer that drives the ticks.
class DisplayTickTest : public ::testing::Test {
protected:
    DisplayTickTest() {
        // Installs first because this fills the renderer tables, and the slots set below must hold
        // the test's own notes afterwards.
        InstallKaraokeEngine(app);
        app.kar.tick.view = &view;
        app.kar.monitor.view = &monitor;
        app.media.Amp3dj = amp;
        DisplayTickHooks& h = app.kar.tick.hooks;
        h.CheckAutoMix = [this](App&) { view.Note("CheckAutoMix"); };
        // A fixed clock keeps the watch label independent of the machine's time.
        h.LocalTime = [this](int& hh, int& mm) {
            hh = hour;
            mm = minute;
        };
        app.kar.renderers.monitor[2] = [this](App&) { view.Note("monitor"); };
        app.kar.renderers.main[1] = [this](App&) { view.Note("main"); };
        app.kar.renderers.overVideo = [this](App&) { view.Note("overVideo"); };
    }

    // Events 1..n as one-letter syllables of the first line: the sung part of
    // row 0 then counts the events the lyrics were advanced by.
    void Syllables(int n) {
        // Status 0xFF with type 5 is the MIDI file's lyric meta event. Events are counted from 1,
        // so index 0 stays unused.
        for (int i = 1; i <= n; ++i) {
            app.song.EvStatus[i] = 0xFF;
            app.song.EvData1[i] = 5;
            app.song.EvText.Set(i, "a");
        }
        app.song.lyric.KarLines[0] = std::string(static_cast<std::size_t>(n), 'a');
    }
    int Advanced() const { return static_cast<int>(app.song.lyric.KarSungText[0].size()); }

    // The song length is the time of the last event, so the end time goes on event 20000, the one
    // EvCount names. The default length is 3:09.7.
    void Midi(double songPos, int32_t evCursor = 0, int32_t endTime = 189700) {
        app.media.SongKind = kKindMidi;
        app.song.EvCount = 20000;
        app.song.EvTime[20000] = endTime;
        Publish(songPos, evCursor);
    }
    // Position, cursor, bar, beat and tempo reach the tick through this snapshot, as they do when
    // the sequencer publishes. A serial that differs from the last one seen tells the tick that a
    // seek took place.
    void Publish(double songPos, int32_t evCursor, uint32_t serial = 0) {
        PlaybackSnapshot::Values v;
        v.SongPos = songPos;
        v.EvCursor = evCursor;
        v.BarCounter = 12;
        v.BeatInBar = 3;
        v.CurrentBpm = 120;
        v.SeekSerial = serial;
        app.seq.snapshot.publish(v);
    }
    // A player slot at a position of its length.
    void Audio(int slot, int64_t positionMs, int64_t lengthMs = 200000) {
        amp->slots[slot].position = positionMs;
        amp->slots[slot].length = lengthMs;
    }
    // Tells a label that was never written from one written as empty text, and does not add an
    // entry to the map by asking.
    std::string Label(MainLabel l) { return view.labels.count(l) ? view.labels[l] : std::string("<unset>"); }

    App app;
    RecordingMainView view;
    RecordingMonitorView monitor;
    std::shared_ptr<test::FakeAudioPlayer> amp = std::make_shared<test::FakeAudioPlayer>();
    int hour = 9, minute = 5;
};

// Time rounds to whole seconds with ties going to the even one, so 61.5 s and 62.5 s both show
// 1:02 while 63.5 s shows 1:04. The countdown rounds up: 189700 - 61500 leaves 128200 ms, shown as
// -2:09. RemainingMs holds the same amount as a negative number.
TEST_F(DisplayTickTest, MidiTimeLabelsRoundHalfToEvenAndCountdownRoundsSecondsUp) {
    struct Case {
        double pos;
        int32_t end;
        const char* time;
        const char* countdown;
        int32_t remaining;
    } cases[] = {
        {61500, 189700, "1:02", "-2:09", -128200},
        {62500, 189700, "1:02", "-2:08", -127200},
        {63500, 189700, "1:04", "-2:07", -126200},
        {63800, 190000, "1:04", "-2:07", -126200},  // 126.2 s left shows -2:07
    };
    for (const Case& c : cases) {
        Midi(c.pos, 0, c.end);
        DisplayTick(app);
        EXPECT_EQ(Label(MainLabel::labelTime), c.time) << c.pos;
        EXPECT_EQ(Label(MainLabel::LabelCountDown), c.countdown) << c.pos;
        EXPECT_EQ(app.kar.tick.RemainingMs, c.remaining) << c.pos;
    }
    EXPECT_EQ(Label(MainLabel::LabelBars), "12 : 3");
    EXPECT_EQ(Label(MainLabel::LblTempo), "120");
}

TEST_F(DisplayTickTest, TimeSignatureAndClock) {
    app.seq.BeatsPerBar = 3;
    app.seq.BeatUnitNote = 4;
    app.core.opt.ShowClock = true;
    Midi(1000);
    DisplayTick(app);
    EXPECT_EQ(Label(MainLabel::LabelTsig), "3 / 4");
    EXPECT_EQ(Label(MainLabel::LabelWatch), "9.05");
    hour = 21;
    minute = 30;
    DisplayTick(app);
    EXPECT_EQ(Label(MainLabel::LabelWatch), "21.30");
    app.core.opt.ShowClock = false;
    // The view keeps old labels, so the entry is erased to make a further write visible.
    view.labels.erase(MainLabel::LabelWatch);
    DisplayTick(app);
    EXPECT_EQ(Label(MainLabel::LabelWatch), "<unset>");
}

// The colour changes on each tick, starting with red. The limit is exclusive: 189700 - 179700 is
// exactly 10000 ms, and no colour is set at all.
TEST_F(DisplayTickTest, CountdownFlashesRedYellowInTheLastTenSecondsOnly) {
    Midi(180200);  // 9.5 s left
    for (int i = 0; i < 3; ++i) DisplayTick(app);
    EXPECT_EQ(view.countdownColors, (std::vector<uint32_t>{kCountdownRed, kCountdownYellow, kCountdownRed}));

    view.countdownColors.clear();
    Midi(179700);  // exactly 10.0 s left
    DisplayTick(app);
    EXPECT_TRUE(view.countdownColors.empty());

    // With 700 ms left the time condition holds, so only the option can stop the flashing.
    app.core.opt.FlashCountdown = false;
    Midi(189000);
    DisplayTick(app);
    EXPECT_TRUE(view.countdownColors.empty());
}

TEST_F(DisplayTickTest, OneMidiTickFillsTheWindowAndDecodesCdgToTheOffsetPosition) {
    app.kar.monitor.KarMonVisible = true;
    app.seq.peers.CdgPresent = true;
    app.core.opt.CdgOffset = 100;
    app.core.opt.ShowClock = true;
    app.seq.MidiLevel = 80;
    Midi(61500, 0);
    DisplayTick(app);
    EXPECT_EQ(Label(MainLabel::labelTime), "1:02");
    EXPECT_EQ(Label(MainLabel::LabelBars), "12 : 3");
    EXPECT_EQ(Label(MainLabel::LblTempo), "120");
    EXPECT_EQ(Label(MainLabel::LabelCountDown), "-2:09");
    EXPECT_EQ(Label(MainLabel::LabelWatch), "9.05");
    EXPECT_TRUE(view.Wrote("CheckAutoMix"));
    EXPECT_EQ(view.slider, 32);                     // 61.5 s of 189.7 s
    EXPECT_EQ(app.video.cdg.CdgClockMs, 61400);     // decoded up to the position less the offset
    EXPECT_EQ(view.cdgPictures, 1);
    EXPECT_TRUE(view.Wrote("monitor"));
    EXPECT_TRUE(view.Wrote("main"));
    EXPECT_TRUE(view.Wrote("LabelTsig="));
    EXPECT_EQ(view.midiMeter, 62);                  // floor(100 / 127 * 80)
    EXPECT_FALSE(view.Wrote("overVideo"));
}

TEST_F(DisplayTickTest, OneAudioTickReadsItsDeckAndFillsTheWindow) {
    app.media.SongKind = kKindAudio;
    app.media.CurrentDeck = 1;
    app.kar.monitor.KarMonVisible = true;
    app.media.AudioLengthMs = 200000;
    app.seq.peers.CdgPresent = true;
    // Slot 0 is a decoy: reading it would show 0:10. Deck 1 at 50000 of 200000 ms gives 0:50, a
    // slider at 25 percent and 150000 ms left.
    Audio(0, 10000);
    Audio(1, 50000);
    DisplayTick(app);
    EXPECT_EQ(app.kar.tick.AudioPosMs, 50000);
    EXPECT_EQ(app.kar.tick.RemainingMs, -150000);
    EXPECT_EQ(Label(MainLabel::labelTime), "0:50");
    EXPECT_EQ(Label(MainLabel::LabelCountDown), "-2:30");
    EXPECT_TRUE(view.Wrote("CheckAutoMix"));
    EXPECT_EQ(view.slider, 25);
    EXPECT_EQ(app.video.cdg.CdgClockMs, 50000);
    EXPECT_TRUE(view.Wrote("monitor"));
    EXPECT_TRUE(view.Wrote("main"));
    EXPECT_TRUE(view.Wrote("audioMeter="));
}

TEST_F(DisplayTickTest, AudioLyricsFollowThePositionUnlessCdgIsPresent) {
    app.media.SongKind = kKindAudio;
    LyricState& l = app.song.lyric;
    l.SyncLoaded = 1;
    l.SyncCount = 2;
    l.SyncText[1] = "la ";
    l.SyncTime[1] = 1000;
    l.SyncText[2] = "la";
    l.SyncTime[2] = 2000;
    l.KarLines[0] = "la la";
    Audio(0, 1500);
    // Both ticks use the same position, so only the CD+G flag explains the difference. The first
    // leaves the cursor at 0. The second catches up to 1500 ms in one go, passing the syllable at
    // 1000 ms but not the one at 2000 ms.
    app.seq.peers.CdgPresent = true;
    DisplayTick(app);
    EXPECT_EQ(l.SyncNextSyllable, 0);
    app.seq.peers.CdgPresent = false;
    DisplayTick(app);
    EXPECT_EQ(l.SyncNextSyllable, 2);  // syllables 0 and 1 lie before the position
    EXPECT_EQ(l.KarSungText[0], "la ");
}

// The end is exclusive: a position of exactly 40000 ms changes nothing. One millisecond later the
// locator index goes back to 0 and SongEnded is set.
TEST_F(DisplayTickTest, EndLocatorEndsTheAudioSongOncePassed) {
    app.media.SongKind = kKindAudio;
    app.song.EndLocator = 3;
    app.song.SongLocators[3].Position = 40000;
    Audio(0, 40000);
    DisplayTick(app);
    EXPECT_EQ(app.song.EndLocator.load(), 3);
    Audio(0, 40001);
    DisplayTick(app);
    EXPECT_EQ(app.song.EndLocator.load(), 0);
    EXPECT_TRUE(app.seq.SongEnded.load());
}

TEST_F(DisplayTickTest, VideoAndOtherKinds) {
    app.media.SongKind = kKindVideo;
    app.media.AudioLengthMs = 100000;
    // Video takes its position from the picture time, and 30000 of 100000 ms leaves 70000.
    app.video.pictureMs = 30000;
    app.core.opt.ShowClock = true;
    DisplayTick(app);
    EXPECT_EQ(Label(MainLabel::labelTime), "0:30");
    EXPECT_EQ(app.kar.tick.RemainingMs, -70000);
    EXPECT_FALSE(view.Wrote("CheckAutoMix"));
    EXPECT_FALSE(view.Wrote("main"));

    // These kinds must leave the time label and RemainingMs as the video tick left them. The
    // picture time moves to 90000 so that a tick still reading it would show 1:30. The clock is
    // written all the same.
    for (int kind : {kKindNone, kKindSheet, kKindYoutube}) {
        view.log.clear();
        app.media.SongKind = kind;
        app.video.pictureMs = 90000;
        DisplayTick(app);
        EXPECT_EQ(Label(MainLabel::labelTime), "0:30") << kind;
        EXPECT_EQ(app.kar.tick.RemainingMs, -70000) << kind;
        EXPECT_FALSE(view.Wrote("CheckAutoMix")) << kind;
        EXPECT_FALSE(view.Wrote("slider=")) << kind;
        EXPECT_TRUE(view.Wrote("LabelWatch=")) << kind;
    }
}

TEST_F(DisplayTickTest, CheckAutoMixSkippedWhileMixing) {
    app.seq.peers.IsMixing = true;
    Midi(1000);
    DisplayTick(app);
    EXPECT_FALSE(view.Wrote("CheckAutoMix"));
}

TEST_F(DisplayTickTest, LyricAdvanceRunsOnlyTheEventsDispatchedSinceTheLastTick) {
    Syllables(20);
    // The repeated 7 stands for a tick with nothing new dispatched. The step to 12 then runs just
    // events 8 to 12.
    const int32_t cursors[] = {0, 7, 7, 12};
    std::vector<int> sung;
    for (int32_t c : cursors) {
        Midi(1000, c);
        DisplayTick(app);
        sung.push_back(Advanced());
    }
    EXPECT_EQ(sung, (std::vector<int>{0, 7, 7, 12}));
    EXPECT_EQ(app.kar.tick.ShownEventCursor, 12);
}

TEST_F(DisplayTickTest, LyricAdvanceWaitsWhileCdgIsPresent) {
    Syllables(20);
    app.seq.peers.CdgPresent = true;
    app.kar.tick.ShownEventCursor = 3;
    Midi(1000, 9);
    DisplayTick(app);
    EXPECT_EQ(Advanced(), 0);
    // The cursor stays behind as well, so the events from 4 to 9 are not marked as shown while the
    // lyrics wait.
    EXPECT_EQ(app.kar.tick.ShownEventCursor, 3);
}

TEST_F(DisplayTickTest, NewSeekSerialResetsTheLyricsOnceThenReplays) {
    Syllables(5000);
    int resets = 0;
    app.song.lyric.resetObservers.push_back([&] { ++resets; });
    Midi(1000, 40);
    DisplayTick(app);
    ASSERT_EQ(Advanced(), 40);
    // Set by hand to values a reset has to bring back to 0, so the checks below do not depend on
    // what a renderer did.
    app.kar.display.KarNextRedrawLine = 12;
    app.kar.monitor.ExtMonNextRedrawLine = 14;
    app.song.lyric.KarCurLine = 9;

    // The sequencer seeks on its own thread and publishes a new serial.
    std::thread seq([this] { Publish(1000, 5000, 1); });
    // Joining before the tick makes sure the new snapshot is in place, which fixes the outcome.
    seq.join();
    DisplayTick(app);
    EXPECT_EQ(resets, 1);
    // The rows start again and every event from the first is replayed.
    EXPECT_EQ(app.song.lyric.KarCurLine, 0);
    // All 5000 events run within one tick. Without the reset the count would go on from event 41
    // instead of starting again at the first.
    EXPECT_EQ(Advanced(), 5000);
    EXPECT_EQ(app.kar.display.KarNextRedrawLine, 0);
    EXPECT_EQ(app.kar.monitor.ExtMonNextRedrawLine, 0);
    EXPECT_TRUE(app.song.lyric.RowDirtyLatchMonitor);

    // The serial is now known, so a further tick at the same one must not reset again.
    DisplayTick(app);
    EXPECT_EQ(resets, 1);
}

TEST_F(DisplayTickTest, SliderIsClampedAndLeftAloneWhenHeldOrWithoutLength) {
    // 94850 is half of 189700, hence 50. At 250000 the share would be above 131 percent, so the
    // slider is held at 100.
    Midi(94850, 0, 189700);
    DisplayTick(app);
    EXPECT_EQ(view.slider, 50);
    Midi(250000, 0, 189700);  // past the last event
    DisplayTick(app);
    EXPECT_EQ(view.slider, 100);

    // The slider runs from 0 to 100, so a value still at -1 shows that the tick did not write it.
    // An end time of 0 gives no length to divide by.
    view.slider = -1;
    Midi(1000, 0, 0);
    DisplayTick(app);
    EXPECT_EQ(view.slider, -1);
    app.controls.SliderSeekPending = true;
    Midi(1000);
    DisplayTick(app);
    EXPECT_EQ(view.slider, -1);
}

TEST_F(DisplayTickTest, MetersScaleCapAndDecay) {
    struct Case {
        int level, master, bar, after;
    } cases[] = {{200, 100, 100, 117}, {64, 80, 40, 54}, {10, 100, 0, 10}};
    // Level 200 is capped to 127, drawn as 100, and falls by 10 to 117. Level 64 at master volume
    // 80 draws floor(100 / 127 * 64 * 0.8) = 40. At level 10 the bar is 0 rather than the 7 the
    // formula would give, and the level stops falling.
    for (const Case& c : cases) {
        app.seq.MidiLevel = c.level;
        app.seq.MidiMasterVolume = c.master;
        Midi(1000);
        DisplayTick(app);
        EXPECT_EQ(view.midiMeter, c.bar) << c.level;
        EXPECT_EQ(app.seq.MidiLevel.load(), c.after) << c.level;
    }
    // The audio meter shows the level as it stands, and only then is 10 taken off.
    app.media.SongKind = kKindAudio;
    app.media.AudioLevel = 99;
    DisplayTick(app);
    EXPECT_EQ(view.audioMeter, 99);
    EXPECT_EQ(app.media.AudioLevel, 89);

    view.midiMeter = -1;
    app.core.opt.VuMetersOff = true;
    Midi(1000);
    DisplayTick(app);
    EXPECT_EQ(view.midiMeter, -1);
}

TEST_F(DisplayTickTest, MeterDecayRacesASequencerRaiseSafely) {
    // The sequencer raises the level on its own thread while the tick caps
    // and decays it: every value stays a level the two could have made
    // (run under TSan for the race check), and raises keep landing.
    std::atomic<bool> done{false};
    std::atomic<int> raises{0};
    std::thread seq([&] {
        while (!done.load()) {
            int cur = app.seq.MidiLevel.load();
            // Raises only when the level is at 10 or below, where the decay stops. A raise to 200
            // takes twelve ticks to come down: the first caps it and leaves 117, and eleven more
            // bring it to 7. The exchange succeeds only if the level is still the one just read.
            if (cur <= 10 && app.seq.MidiLevel.compare_exchange_weak(cur, 200)) raises.fetch_add(1);
        }
    });
    Midi(1000);
    for (int i = 0; i < 100000; ++i) {
        DisplayTick(app);
        const int after = app.seq.MidiLevel.load();
        ASSERT_GE(after, 0);
        // 200 is a raise that landed after the tick's own decay. A value such as 190 would mean a
        // decay without the cap.
        ASSERT_TRUE(after <= 127 || after == 200) << after;
        ASSERT_GE(view.midiMeter, 0);
        ASSERT_LE(view.midiMeter, 100);
    }
    done = true;
    seq.join();
    // More than one raise shows that the level came down again after the first.
    EXPECT_GT(raises.load(), 1);
}

// Each tick without a key press adds one to KeyIdleTicks. The fifty-first locks the keys, shows
// the message and puts the counter back to 0.
TEST_F(DisplayTickTest, KeyboardLocksOnTheFiftyFirstIdleTick) {
    app.core.derived.lockFiles.AutoLockKeys = true;
    // The text table has to reach the message's index before that entry can be written.
    app.core.lang.UiText.resize(700);
    app.core.lang.UiText[kUiTextKeyboardLocked] = "Keyboard locked";
    for (int i = 0; i < 50; ++i) DisplayTick(app);
    EXPECT_FALSE(app.core.derived.KeysLocked);
    DisplayTick(app);
    EXPECT_TRUE(app.core.derived.KeysLocked);
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Keyboard locked"}));
    EXPECT_EQ(app.kar.tick.KeyIdleTicks, 0);
    DisplayTick(app);  // no count while locked
    EXPECT_EQ(app.kar.tick.KeyIdleTicks, 0);
}

// The exception cuts the tick short: the renderer and the clock come after the hook and do not
// run, while the level and slider are set to 0 and the debug log gets an entry. Nothing escapes
// from DisplayTick, and since no state blocks the next tick, the slider returns to 50.
TEST_F(DisplayTickTest, AThrowingHookClearsLevelAndSliderThenTheNextTickIsNormal) {
    bool fail = true;
    app.kar.tick.hooks.CheckAutoMix = [&](App&) {
        if (fail) throw std::runtime_error("boom");
    };
    app.seq.MidiLevel = 80;
    app.core.opt.ShowClock = true;
    Midi(94850);
    DisplayTick(app);
    EXPECT_EQ(app.seq.MidiLevel.load(), 0);
    EXPECT_EQ(view.slider, 0);
    EXPECT_FALSE(view.Wrote("main"));
    EXPECT_FALSE(view.Wrote("LabelWatch="));
    EXPECT_FALSE(app.core.debug.Entries().empty());
    fail = false;
    view.log.clear();
    DisplayTick(app);
    EXPECT_EQ(view.slider, 50);
    EXPECT_TRUE(view.Wrote("LabelWatch="));
}

// Which renderer a tick reaches, by style, panel flag and video background.
TEST_F(DisplayTickTest, DispatchRoutesEveryStyle) {
    std::vector<std::string> hits;
    for (int s = 0; s <= 6; ++s)
        app.kar.renderers.main[static_cast<size_t>(s)] = [&hits, s](App&) { hits.push_back("main" + std::to_string(s)); };
    for (int s = 1; s <= 5; ++s)
        app.kar.renderers.monitor[static_cast<size_t>(s)] = [&hits, s](App&) { hits.push_back("mon" + std::to_string(s)); };
    app.kar.monitor.KarMonVisible = true;
    Midi(1000);

    for (int s = 0; s <= 7; ++s) {
        hits.clear();
        app.core.opt.LyricDisplayStyle = s;
        // Monitor style 9 reaches no renderer, so the hits come from the main window alone. Main
        // style 7 reaches none either.
        app.core.opt.KarMonStyle = 9;
        DisplayTick(app);
        const std::vector<std::string> want = s <= 6 ? std::vector<std::string>{"main" + std::to_string(s)}
                                                     : std::vector<std::string>{};
        EXPECT_EQ(hits, want) << s;
    }
    for (int s : {1, 2, 3, 4, 5, 9}) {
        hits.clear();
        // Main style 8 keeps the main window out of the hits. Monitor style 5 has a recording
        // renderer in its slot here, yet the tick must not call it.
        app.core.opt.LyricDisplayStyle = 8;
        app.core.opt.KarMonStyle = s;
        DisplayTick(app);
        const std::vector<std::string> want = s <= 4 ? std::vector<std::string>{"mon" + std::to_string(s)}
                                                     : std::vector<std::string>{};
        EXPECT_EQ(hits, want) << s;
    }
    // A side panel routes to style 6, or to the chord grid in style 4.
    app.core.opt.KarMonStyle = 5;
    view.flags.DjControlVisible = true;
    for (auto [style, want] : {std::pair{1, "main6"}, std::pair{4, "main4"}, std::pair{0, "main6"}}) {
        hits.clear();
        app.core.opt.LyricDisplayStyle = style;
        DisplayTick(app);
        EXPECT_EQ(hits, (std::vector<std::string>{want})) << style;
    }
    view.flags.DjControlVisible = false;

    // A video background: no monitor renderer, over-video, main only with OnlyExtVideo.
    app.core.opt.LyricDisplayStyle = 1;
    // Style 2 has a recording renderer and the monitor is visible, so an empty hit list means the
    // video background held it back.
    app.core.opt.KarMonStyle = 2;
    view.flags.VideoBackgroundActive = true;
    hits.clear();
    view.log.clear();
    DisplayTick(app);
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(view.Wrote("overVideo"));
    app.core.opt.OnlyExtVideo = true;
    DisplayTick(app);
    EXPECT_EQ(hits, (std::vector<std::string>{"main1"}));
}

TEST_F(DisplayTickTest, NoStyleFallsBackToAnother) {
    app.kar.renderers.monitor[2] = nullptr;
    // Installing again has to fill a slot that was emptied.
    InstallKaraokeEngine(app);  // the Modern renderer in the monitor table again
    ASSERT_TRUE(static_cast<bool>(app.kar.renderers.monitor[2]));
    std::vector<std::string> hits;
    // Only these two slots record hits. For each main style below, the first tick runs the
    // installed renderer and the second finds its slot empty, and neither tick may end up here.
    // Monitor style 5 keeps the monitor itself from adding hits.
    app.kar.renderers.main[1] = [&](App&) { hits.push_back("main1"); };
    app.kar.renderers.monitor[2] = [&](App&) { hits.push_back("mon2"); };
    app.kar.renderers.overVideo = nullptr;
    app.kar.monitor.KarMonVisible = true;
    app.core.opt.KarMonStyle = 5;
    Midi(1000);
    for (int s : {0, 2, 3, 5, 6}) {
        // Each style has its own renderer; an emptied slot draws nothing.
        hits.clear();
        app.core.opt.LyricDisplayStyle = s;
        DisplayTick(app);
        EXPECT_TRUE(hits.empty()) << s;
        app.kar.renderers.main[static_cast<size_t>(s)] = nullptr;
        DisplayTick(app);
        EXPECT_TRUE(hits.empty()) << s;
    }
    hits.clear();
    app.core.opt.LyricDisplayStyle = 4;  // the chord grid is final: no fallback
    DisplayTick(app);
    EXPECT_TRUE(hits.empty());
    app.core.opt.LyricDisplayStyle = 8;
    // Every monitor style has its own renderer: an emptied slot draws
    // nothing rather than another style.
    for (int s : {1, 3, 4}) {
        hits.clear();
        app.kar.renderers.monitor[static_cast<size_t>(s)] = nullptr;
        app.core.opt.KarMonStyle = s;
        DisplayTick(app);
        EXPECT_TRUE(hits.empty()) << s;
    }
    view.flags.VideoBackgroundActive = true;  // the empty over-video slot draws nothing
    DisplayTick(app);
}

// Unlike a throwing hook, a throwing renderer costs only its own drawing: the clock is still
// written and the level makes its normal step from 50 to 40 instead of dropping to 0.
TEST_F(DisplayTickTest, ARendererErrorStaysInsideTheRenderer) {
    app.kar.renderers.main[1] = [](App&) { throw std::runtime_error("draw"); };
    app.seq.MidiLevel = 50;
    app.core.opt.ShowClock = true;
    Midi(1000);
    DisplayTick(app);
    EXPECT_TRUE(view.Wrote("LabelWatch="));
    EXPECT_EQ(app.seq.MidiLevel.load(), 40);
}

TEST_F(DisplayTickTest, CdgAdvancesOnlyWithoutLogoOrPauseAndReachesTheMonitor) {
    app.seq.peers.CdgPresent = true;
    app.kar.monitor.KarMonVisible = true;
    // The monitor starts with its logo up, so the tick has to hide it when it shows the CD+G
    // picture.
    monitor.visible[MonitorElement::ImageLogo] = true;
    Midi(5000);
    DisplayTick(app);
    EXPECT_EQ(app.video.cdg.CdgClockMs, 5000);
    EXPECT_EQ(view.cdgPictures, 1);
    EXPECT_EQ(monitor.cdgPictures, 1);
    EXPECT_TRUE(monitor.visible[MonitorElement::ImageCDG]);
    EXPECT_FALSE(monitor.visible[MonitorElement::ImageLogo]);

    // Style 4: only the monitor's picture moves.
    app.core.opt.LyricDisplayStyle = 4;
    DisplayTick(app);
    EXPECT_EQ(view.cdgPictures, 1);
    EXPECT_EQ(monitor.cdgPictures, 2);

    // The first round has the window's logo up, the second has it down again but the song paused.
    // The position moves on to 9000 and 9001, and the CD+G clock must stay at 5000 both times.
    for (int blocker = 0; blocker < 2; ++blocker) {
        view.imageLogo = blocker == 0;
        app.seq.peers.IsPaused = blocker == 1;
        Midi(9000 + blocker);
        DisplayTick(app);
        EXPECT_EQ(app.video.cdg.CdgClockMs, 5000) << blocker;
    }
}

TEST_F(DisplayTickTest, AudioTickMirrorsTheLogoOnTheMonitor) {
    app.media.SongKind = kKindAudio;
    view.imageLogo = true;
    DisplayTick(app);
    EXPECT_TRUE(monitor.visible[MonitorElement::ImageLogo]);
    // A fixed monitor hides its logo even though the window still shows one.
    app.core.opt.FixedKarMonitor = true;
    DisplayTick(app);
    EXPECT_FALSE(monitor.visible[MonitorElement::ImageLogo]);
}

TEST(DisplayTickInstall, RegistersTheBuiltRenderersAndOneResetObserver) {
    App app;
    const size_t before = app.song.lyric.resetObservers.size();
    InstallKaraokeEngine(app);
    InstallKaraokeEngine(app);
    // A second installation must not add a second observer, or its work would run twice on each
    // reset.
    EXPECT_EQ(app.song.lyric.resetObservers.size(), before + 1);
    for (int s = 0; s <= 6; ++s) EXPECT_TRUE(static_cast<bool>(app.kar.renderers.main[static_cast<size_t>(s)])) << s;
    EXPECT_TRUE(static_cast<bool>(app.kar.renderers.monitor[2]));
    EXPECT_TRUE(static_cast<bool>(app.kar.renderers.overVideo));
}

TEST(DisplayTickTimer, TimerLedTicksAtItsIntervalAndStopsWhenDisabled) {
    App app;
    test::FakeMonotonicClock clock;
    // Time moves only through Advance, so the tick counts are exact and the test does not wait.
    auto timers = std::make_shared<test::ManualTimerService>(clock);
    app.core.services.timers = timers;
    app.core.derived.lockFiles.AutoLockKeys = true;  // KeyIdleTicks counts the ticks
    SetTimerLedEnabled(app, true);
    timers->Advance(1000);
    // The timer starts at 100 ms, which gives 10 ticks in the first second. At 50 ms the next
    // second adds 20, making 30. The total has to stay below 51, where the key lock would put the
    // counter back to 0.
    EXPECT_EQ(app.kar.tick.KeyIdleTicks, 10);
    SetTimerLedInterval(app, 50);
    timers->Advance(1000);
    EXPECT_EQ(app.kar.tick.KeyIdleTicks, 30);
    SetTimerLedInterval(app, 0);  // ignored
    EXPECT_EQ(app.kar.tick.TimerLedIntervalMs, 50);
    SetTimerLedEnabled(app, false);
    timers->Advance(1000);
    EXPECT_EQ(app.kar.tick.KeyIdleTicks, 30);
}

}  // namespace zv::display_tick_test
