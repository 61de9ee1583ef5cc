// LoadSong: the order of its steps and call-outs, its exits, and what a
// refused file leaves behind.

#include "core/core_state.h"
#include "song/song_hooks.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "tests/song/song_test_util.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::HookLog;
using test::RecordingLoadHooks;
using test::Smf;
using test::Track;

// Runs LoadSong on a small MIDI file written to a temporary folder, with the load hooks replaced
// by ones that record calls as text in a shared log. The fixture tests set application state or
// the answers of the hooks first, then load, then compare the log, the song model and the status
// messages. The log keeps growing across loads, so a test that must judge a later load on its own
// clears it in between. Lyrics detection is tested at the end without the fixture, on files of its
// own.
struct LoadFixture : ::testing::Test {
    test::SongApp sa;
    App& app = sa.app;
    HookLog log;
    // Built from log, so it has to stay declared after it: members are constructed in declaration
    // order.
    std::shared_ptr<RecordingLoadHooks> hooks = std::make_shared<RecordingLoadHooks>(log);
    test::TempDir dir;
    std::string song;

    void SetUp() override {
        hooks->Fill(*app.song.hooks.load);
        Track t;
        // The first argument is the delta time in ticks. At 96 ticks per quarter and 500000
        // microseconds per quarter, the note at tick 96 sounds after 500 ms, the start tick
        // expected below. Meta type 6 is a marker and type 5 a lyric; the "%Am" lyric is the one
        // counted as a chord.
        t.Tempo(0, 500000).Meta(0, 6, "Verse").Ev(96, {0x90, 60, 100}).Meta(96, 5, "%Am").Meta(0, 5, "la").End(96);
        song = dir / "song.mid";
        test::WriteFile(song, Smf(0, 96, {t}));
    }
    std::vector<std::string> Calls() const { return log.calls; }
};

// The file is looked for before the first hook is called, so the log stays empty and the loading
// flag is not left set.
TEST_F(LoadFixture, MissingFileOnlyShowsAStatus) {
    LoadSong(app, dir / "none.mid", false, false);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(sa.status->messages, (std::vector<std::string>{"File Not Found. -" + (dir / "none.mid")}));
    EXPECT_EQ(app.song.IsLoadingSong, 0);
}

TEST_F(LoadFixture, NormalLoadRunsTheStepsInOrder) {
    LoadSong(app, song, false, false);
    // The whole list is compared, so an added, missing or moved call fails. StopSong comes before
    // the new song is announced and set up, and the timer, off since the third call, is on again
    // before StartPlayback.
    std::vector<std::string> want = {
        "ClearLocatorJumpPending", "SysexDrumChannel 0", "TimerLed off", "ListStopsAfterSong",
        "LoadMidiSongParameters", "ClearPlaybackFlags", "StopSong", "MixingTimerOff", "CdgPresent 0",
        "SongKind 1", "ShowSongTitle", "StartTick 500", "SongPos 0", "CoverStep",
        "SendChannelSetup", "SendInitialControllers", "ShowLocatorButtons", "TimerLed on", "StartPlayback"};
    EXPECT_EQ(Calls(), want);
    const SongModel& s = app.song;
    // Tempo, marker, note, two lyrics and the end of track: six events.
    EXPECT_EQ(s.EvCount, 6);
    EXPECT_EQ(s.IsLoadingSong, 0);
    EXPECT_EQ(s.LyricEventKinds[0], 0);
    EXPECT_EQ(s.ChordCount, 1);
    // The marker at tick 0 is stored as position 1; 0 is what the slot holds when no marker was
    // placed, as the tests that skip markers check.
    EXPECT_EQ(s.SongLocators[1].Position.load(), 1);
    EXPECT_TRUE(s.SongHasLocators.load());
    EXPECT_TRUE(app.song.handleMidi.MIDIFile1->ResetFlag);
    EXPECT_TRUE(sa.status->messages.empty());
}

// Load-only and normal loads count alike, hence +2. Counting from the value found at the start
// keeps the test independent of where the counter begins.
TEST_F(LoadFixture, EveryLoadThatReadsItsFileIsCountedOnce) {
    const auto before = app.song.SongLoadCount.load();
    LoadSong(app, dir / "none.mid", false, false);
    EXPECT_EQ(app.song.SongLoadCount.load(), before) << "a refused file is no load";
    LoadSong(app, song, true, false);
    LoadSong(app, song, false, false);
    EXPECT_EQ(app.song.SongLoadCount.load(), before + 2);
}

TEST_F(LoadFixture, LoadOnlyStopsAfterThePositionWithTheTimerOn) {
    LoadSong(app, song, true, false);
    auto c = Calls();
    EXPECT_FALSE(log.Has("LoadMidiSongParameters"));
    EXPECT_FALSE(log.Has("SendChannelSetup"));
    EXPECT_FALSE(log.Has("StartPlayback"));
    // Guards the subtractions below: size() is unsigned, so a shorter log would make the index
    // wrap round.
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[c.size() - 3], "SongPos 0");
    EXPECT_EQ(c[c.size() - 2], "CoverStep") << "the cover set is chosen for a load-only too";
    EXPECT_EQ(c.back(), "TimerLed on");
}

// The log entry carries the caller's state: LoadSongLocked must give the "(held)" form and not the
// plain one that LoadSong gives.
TEST_F(LoadFixture, TheCoverStepKnowsWhetherItsCallerHoldsTheMutex) {
    LoadSongLocked(app, song, true, false);
    EXPECT_TRUE(log.Has("CoverStep (held)"));
    EXPECT_FALSE(log.Has("CoverStep"));
}

// The CDG file is really there, so the absence of both CdgPresent entries shows that the search
// was skipped, not that it found nothing.
TEST_F(LoadFixture, SecondTrackSkipsParametersCdgAndMarkers) {
    test::WriteFile(dir / "song.CDG", "x");
    LoadSong(app, song, true, true);
    EXPECT_FALSE(log.Has("LoadMidiSongParameters"));
    EXPECT_FALSE(log.Has("CdgPresent -1"));
    EXPECT_FALSE(log.Has("CdgPresent 0"));
    EXPECT_EQ(app.song.SongLocators[1].Position.load(), 0);
}

TEST_F(LoadFixture, MarkersStayOffWhenTheDatabaseGaveLocators) {
    app.song.LocatorsFromDatabase = true;
    LoadSong(app, song, false, false);
    EXPECT_EQ(app.song.SongLocators[1].Position.load(), 0);
    EXPECT_TRUE(app.song.SongHasLocators.load());
}

// Both the base name and the extension differ in case from the song's. The hook reports -1 for a
// file found and 0 for none, as in the normal load.
TEST_F(LoadFixture, CdgBesideTheSongMatchesWithoutCase) {
    std::string kar = dir / "Song.KAR";
    test::WriteFile(kar, test::ReadFile(song));
    test::WriteFile(dir / "song.CDG", "x");
    LoadSong(app, kar, false, false);
    EXPECT_TRUE(log.Has("CdgPresent -1"));
}

TEST_F(LoadFixture, GrooveListsAndMelodyMute) {
    hooks->songType = "MGV";
    hooks->melodyWasMuted = true;
    LoadSong(app, song, false, false);
    EXPECT_TRUE(log.Has("MidiGroove"));
    EXPECT_EQ(app.song.MuteMelodyChannel, -1);
    EXPECT_FALSE(hooks->melodyWasMuted);   // read and cleared

    // Without this the "MidiGroove" entry of the first load would still be found after the second.
    log.calls.clear();
    hooks->songType = "MID";
    hooks->songList = 45;   // not a song list: no settings, melody untouched
    app.song.MuteMelodyChannel = 0;
    LoadSong(app, song, false, false);
    EXPECT_FALSE(log.Has("MidiGroove"));
    EXPECT_FALSE(log.Has("LoadMidiSongParameters"));
    EXPECT_EQ(app.song.MuteMelodyChannel, 0);
}

TEST_F(LoadFixture, MixingKeepsTheOutgoingSongPlaying) {
    hooks->mixing = true;
    LoadSong(app, song, false, false);
    EXPECT_FALSE(log.Has("StopSong"));
}

// The start locator wins over the first-note option: the first row has both set and expects 12000.
// Without a locator the option decides between the first note at 500 and 0.
TEST_F(LoadFixture, StartTickChoices) {
    struct Case {
        const char* name;
        uint8_t startLocator;
        int32_t locatorPos;
        int startAtFirstNote;
        int32_t want;
    } cases[] = {
        {"start locator", 2, 12000, 1, 12000},
        {"first note", 0, 0, 1, 500},
        {"from zero", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        app.song.StartLocator = c.startLocator;
        app.core.opt.StartAtFirstNote = c.startAtFirstNote;
        app.core.opt.ClockPeriod = 10;
        // Marks the locators as given, so the load keeps the position stored in slot 2 instead of
        // taking locators from the file's markers.
        app.song.LocatorsFromDatabase = c.startLocator != 0;
        app.song.SongLocators[2].Position.store(c.locatorPos);
        LoadSong(app, song, false, false);
        EXPECT_EQ(hooks->startTick, c.want) << c.name;
    }
}

TEST_F(LoadFixture, NoAutostartWhenOff) {
    app.core.opt.Autostart = 0;
    LoadSong(app, song, false, false);
    EXPECT_FALSE(log.Has("StartPlayback"));
}

// The exception ends the remaining set-up, so neither the initial controllers nor playback follow,
// but it does not leave LoadSong. The events already read stay, the timer is still turned on as
// the last call, and the status names the step.
TEST_F(LoadFixture, AFailingSetUpStepKeepsTheSongAndTurnsTheTimerOn) {
    hooks->failAt = "SendChannelSetup";
    EXPECT_NO_THROW(LoadSong(app, song, false, false));
    EXPECT_EQ(app.song.EvCount, 6);
    EXPECT_FALSE(log.Has("StartPlayback"));
    EXPECT_FALSE(log.Has("SendInitialControllers"));
    EXPECT_EQ(log.calls.back(), "TimerLed on");
    EXPECT_EQ(sa.status->messages.back(), "step failed: SendChannelSetup");
}

// A flag of -1 stands for a load already under way. The second call renews the reader, seen by
// ResetFlag going from true to false, but puts no events into the model, and it clears the loading
// flag.
TEST_F(LoadFixture, ReentryOnlyReloadsTheReader) {
    app.song.IsLoadingSong = -1;
    platform::MIDIFile* before = app.song.handleMidi.MIDIFile1.get();
    before->ResetFlag = true;
    LoadSong(app, song, false, false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"TimerLed on"}));
    EXPECT_FALSE(app.song.handleMidi.MIDIFile1->ResetFlag);
    EXPECT_EQ(app.song.IsLoadingSong, 0);
    EXPECT_EQ(app.song.EvCount, 0);
}

// A file the reader refuses is found out before anything stops: the loaded
// song, its lyrics and its playback stay as they were, and the status line
// says why.
TEST_F(LoadFixture, ARefusedFileLeavesTheLoadedSongAlone) {
    LoadSong(app, song, false, false);
    ASSERT_EQ(app.song.EvCount, 6);
    BuildBeatTable(app.song);
    // A copy, not a reference, so the comparison after each refused file is against the text from
    // before it.
    const std::string firstLine = app.song.lyric.KarLines[0];
    const platform::MIDIFile* reader = app.song.handleMidi.MIDIFile1.get();
    std::string damaged = test::ReadFile(song);
    // The header chunk has 4 bytes of name, 4 of length, 2 of format and 2 of track count, which
    // puts the two division bytes at offsets 12 and 13.
    damaged[12] = damaged[13] = 0;  // a division of 0
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty.mid", "", "Not a Standard MIDI File -"},
        {"text.kar", "la la la\nla la\n", "Not a Standard MIDI File -"},
        {"riff.mid", "RIFF....RMID", "Not a Standard MIDI File -"},
        {"damaged.mid", damaged, "Damaged MIDI file ("},
    };
    // The rows share one loaded song, so each also shows that the refusals before it left nothing
    // behind.
    for (const auto& c : cases) {
        const std::string bad = dir / c.name;
        test::WriteFile(bad, c.bytes);
        log.calls.clear();
        EXPECT_NO_THROW(LoadSong(app, bad, false, false));
        EXPECT_TRUE(log.calls.empty()) << c.name << ": " << ::testing::PrintToString(log.calls);
        const std::string& shown = sa.status->messages.back();
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // damaged-file text has details in its middle, so only its two ends are compared; the path
        // at the end proves the message belongs to this row.
        EXPECT_EQ(shown.rfind(c.message, 0), 0u) << shown;
        EXPECT_TRUE(shown.ends_with(" -" + bad)) << shown;
        EXPECT_EQ(app.song.EvCount, 6) << c.name;
        EXPECT_EQ(app.song.ChordCount, 1) << c.name;
        EXPECT_EQ(app.song.lyric.KarLines[0], firstLine) << c.name;
        EXPECT_EQ(app.song.handleMidi.MIDIFile1.get(), reader) << c.name;
        EXPECT_EQ(app.song.IsLoadingSong, 0) << c.name;
    }
}

TEST_F(LoadFixture, ACutFileLoadsWhatItHasAndSaysSo) {
    std::string bytes = test::ReadFile(song);
    std::string cut = dir / "cut.mid";
    // Six bytes take away the end-of-track event and the text of the last lyric, so the track is
    // shorter than its header says. Unlike a division of 0, this still leaves usable events, and
    // the load goes on to playback with a warning.
    test::WriteFile(cut, bytes.substr(0, bytes.size() - 6));
    LoadSong(app, cut, false, false);
    EXPECT_GT(app.song.EvCount, 2);
    ASSERT_FALSE(sa.status->messages.empty());
    EXPECT_EQ(sa.status->messages[0].rfind("Damaged MIDI file (loaded up to byte ", 0), 0u);
    EXPECT_TRUE(log.Has("StartPlayback"));
}

TEST_F(LoadFixture, TooManyEventsShowsThePartialLoadText) {
    Track t;
    // 60000 note pairs give 120000 events, more than the model has room for. Loading stops at
    // kEvLastSlot and keeps what fitted instead of refusing the file.
    for (int i = 0; i < 60000; ++i) t.Ev(1, {0x90, 60, 1}).Ev(0, {0x80, 60, 0});
    t.End();
    std::string big = dir / "big.mid";
    test::WriteFile(big, Smf(0, 96, {t}));
    LoadSong(app, big, false, false);
    EXPECT_EQ(app.song.EvCount, kEvLastSlot);
    EXPECT_EQ(sa.status->messages.back(), "Only part of the song was loaded -" + big);
}

TEST(DetectMidiLyrics, Kinds) {
    test::SongApp sa;
    test::TempDir dir;
    std::string comment = dir / "comment.mid";
    // Text events (type 1) can hold words in karaoke files, but a plain remark in one must not
    // count as lyrics, so this file expects 0. A missing file gives 0 as well, not an error.
    test::WriteFile(comment, Smf(0, 96, {Track().Meta(0, 1, "Sequenced by X").End()}));
    struct Case {
        std::string path;
        int kind;
    } cases[] = {
        {test::TestData("/midi/lindaamiga.mid"), 1},
        {test::TestData("/midi/twinkle.kar"), 2},
        {test::TestData("/midi/test.mid"), 0},
        {dir / "missing.mid", 0},
        {comment, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectMidiLyricsKind(sa.app, c.path), c.kind) << c.path;
}

}  // namespace
}  // namespace zv
