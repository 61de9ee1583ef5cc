// The 20 ms key timer (paging, Tab, the end-of-song hand-off, the
// JustStopped count), the window's key forwarding and talk-over.

#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "mixer/mixer_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"
#include "tests/shell/shell_fakes.h"

#include <array>

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::CallLog;
using test::ShellRig;

struct KeyTimer : ::testing::Test {
    ShellRig r;
    // The timer has to be started by hand; without it Tick would move time on and no key, song end
    // or count would be handled.
    void SetUp() override { r.s().StartTimerKey(); }
    // Moves time on by n whole periods, so n is the number of timer runs: Ticks(3) is 60 ms.
    void Ticks(int n) { r.Tick(kTimerKeyMs * n); }
};

TEST_F(KeyTimer, SongEndLoadsNextOrStops) {
    struct Case {
        bool nothingFollows;
        bool stopAtEnd;
        bool drummer;
        CallLog expected;
    };
    // Either condition alone is enough to stop: nothing follows, or the option asks for a stop
    // although a song does follow. Only when both are false is the next song loaded.
    const Case cases[] = {
        {false, false, false, {"LoadNextInList"}},
        {true, false, true, {"StopSong"}},  // the drummer's sync waits for the drummer
        {true, false, false, {"StopSong"}},
        {false, true, false, {"StopSong"}},
    };
    for (const Case& k : cases) {
        // Each case gets its own rig, with its own timer, so a log or flag from the case before
        // cannot reach it.
        ShellRig rig;
        rig.s().StartTimerKey();
        rig.hooks.nothingFollows = k.nothingFollows;
        rig.app.core.opt.StopAtSongEnd = k.stopAtEnd;
        rig.app.seq.peers.DrummerVisible = k.drummer;
        rig.app.seq.SongEnded = true;
        rig.Tick(kTimerKeyMs);
        EXPECT_EQ(rig.log, k.expected);
        // The tick that handles the end also clears the flag. Were it left set, the five further
        // ticks would load or stop again.
        EXPECT_FALSE(rig.app.seq.SongEnded);
        rig.Tick(kTimerKeyMs * 5);
        EXPECT_EQ(rig.log, k.expected);  // once per end
    }
}

TEST_F(KeyTimer, EndDuringCrossfadeWaitsForItToSettle) {
    r.hooks.nothingFollows = false;
    r.app.seq.peers.IsMixing = true;
    r.app.seq.SongEnded = true;
    // The flag has to survive the wait. If a tick cleared it while the songs are mixing, the end
    // would be lost and nothing would follow.
    Ticks(10);
    EXPECT_TRUE(r.log.empty());
    EXPECT_TRUE(r.app.seq.SongEnded);
    r.app.seq.peers.IsMixing = false;
    Ticks(1);
    EXPECT_EQ(r.log, (CallLog{"LoadNextInList"}));
}

TEST_F(KeyTimer, EveryTickRunsTheDeferredNextSongLoad) {
    // A next-song load that met TickLock waits for the key timer; every tick
    // gives it its chance, whatever else the tick does or skips.
    Ticks(3);
    EXPECT_EQ(r.hooks.deferredLoadRuns, 3);
    // Mixing, lyric typing and a pending song end are set together, to cover the paths on which
    // the tick leaves its other work out. The count still rises by one per tick, from 3 to 5.
    r.app.seq.peers.IsMixing = true;
    r.s().view().SyncTypingActive = true;
    r.app.seq.SongEnded = true;
    Ticks(2);
    EXPECT_EQ(r.hooks.deferredLoadRuns, 5);
    EXPECT_TRUE(r.log.empty());
}

TEST_F(KeyTimer, EndDuringSynchronisationStopsSavesAndSkipsTheCount) {
    r.s().view().SyncTypingActive = true;
    r.app.seq.peers.JustStopped = true;
    r.app.seq.SongEnded = true;
    Ticks(1);
    EXPECT_EQ(r.log, (CallLog{"StopSong"}));
    // The tick that handles the song end does not count, so the counter is still 0 here and
    // reaches 1 only on the next one.
    EXPECT_EQ(r.s().state().JustStoppedTicks, 0);
    Ticks(1);
    EXPECT_EQ(r.s().state().JustStoppedTicks, 1);
}

TEST_F(KeyTimer, JustStoppedLastsExactly101Ticks) {
    r.app.seq.peers.JustStopped = true;
    // The edge is tested from both sides: after 100 ticks the flag still stands, and tick 101
    // clears it and puts the counter back to 0.
    Ticks(100);
    EXPECT_TRUE(r.app.seq.peers.JustStopped);
    Ticks(1);
    EXPECT_FALSE(r.app.seq.peers.JustStopped);
    EXPECT_EQ(r.s().state().JustStoppedTicks, 0);

    // Set again mid-count: the count goes on from where it was.
    r.app.seq.peers.JustStopped = true;
    // 60 and 41 make 101. If setting the flag again restarted the count, only 41 ticks would have
    // passed and the flag would still be set.
    Ticks(60);
    r.app.seq.peers.JustStopped = true;
    Ticks(41);
    EXPECT_FALSE(r.app.seq.peers.JustStopped);
}

struct Paging : KeyTimer {
    void SetUp() override {
        // This override replaces the base version, so the base has to be called or the timer would
        // not run.
        KeyTimer::SetUp();
        r.app.core.opt.GridLayout = 0;
        r.app.core.opt.RowsSlist = 5;
        r.c("FrameList").visible = true;
        // Starting at row 10 of 100 with five rows to a page leaves room to move either way
        // without meeting a limit.
        r.grid.topRow = 10;
        r.grid.rows = 100;
    }
};

TEST_F(Paging, RightHeldPagesOnceByRowsMinusOne) {
    r.keys->Press(keys::Right);
    Ticks(10);
    // A page forward is one row less than the page size, so 10 + 5 - 1 = 14. Ten ticks with the
    // key down still move it once.
    EXPECT_EQ(r.grid.topRow, 14);
    EXPECT_EQ(r.grid.writes, (std::vector<std::string>{"TopRow=14", "Row=14"}));
    r.keys->Release(keys::Right);
    // One tick has to see the key up, or the next press would look like the same hold. After it
    // the list moves on from 14 to 18.
    Ticks(1);
    r.keys->Press(keys::Right);
    Ticks(1);
    EXPECT_EQ(r.grid.topRow, 18);
}

TEST_F(Paging, LeftPagesBackByRowsAndStopsAtZero) {
    r.keys->Press(keys::Left);
    Ticks(10);
    // Going back takes the full page, 10 - 5 = 5, unlike the step forward. The order of the writes
    // differs too: here Row is set before TopRow.
    EXPECT_EQ(r.grid.topRow, 5);
    EXPECT_EQ(r.grid.writes, (std::vector<std::string>{"Row=5", "TopRow=5"}));
    r.keys->Release(keys::Left);
    Ticks(1);
    r.grid.topRow = 3;
    r.keys->Press(keys::Left);
    Ticks(1);
    // From row 3 a full page back would be -2, so it is held at 0.
    EXPECT_EQ(r.grid.topRow, 0);
    EXPECT_EQ(r.grid.row, 0);
}

TEST_F(Paging, RightStopsAtTheLastRow) {
    r.grid.rows = 12;
    r.keys->Press(keys::Right);
    Ticks(1);
    // With 12 rows the last index is 11. The step would lead from 10 to 14 and is cut to 11.
    EXPECT_EQ(r.grid.topRow, 11);
    EXPECT_EQ(r.grid.row, 11);
}

TEST_F(Paging, MultiColumnOrHiddenListIsLeftToTheGrid) {
    // Any layout other than 0 would do to leave the single-column case; the timer must then write
    // nothing to the grid.
    r.app.core.opt.GridLayout = 1;
    r.keys->Press(keys::Right);
    Ticks(3);
    EXPECT_TRUE(r.grid.writes.empty());
    r.app.core.opt.GridLayout = 0;
    r.c("FrameList").visible = false;
    r.keys->Release(keys::Right);
    r.keys->Press(keys::Right);
    Ticks(3);
    EXPECT_TRUE(r.grid.writes.empty());
}

TEST_F(Paging, ArrowsAndTabEditTheSubtitleTextWhileItsBoxHasTheKeysAndSongsStillFollow) {
    r.app.kar.subtitle.SubtitleTextHasFocus = true;
    r.hooks.nothingFollows = false;
    // Each key is held for several ticks and then seen released, so every one of them counts as a
    // new press that would act if the text box did not hold the keys.
    for (int key : {keys::Left, keys::Right, keys::Tab}) {
        r.keys->Press(key);
        Ticks(3);
        r.keys->Release(key);
        Ticks(1);
    }
    EXPECT_TRUE(r.grid.writes.empty());
    EXPECT_TRUE(r.view.focused.empty());
    // The end-of-song hand-off is not a key: it still runs.
    r.app.seq.SongEnded = true;
    Ticks(1);
    EXPECT_EQ(r.log, (CallLog{"LoadNextInList"}));
    // With the keys back, the same arrow pages the list.
    r.app.kar.subtitle.SubtitleTextHasFocus = false;
    r.keys->Press(keys::Right);
    Ticks(1);
    // 10 + 4 = 14, which also shows that the earlier presses had not moved the list.
    EXPECT_EQ(r.grid.topRow, 14);
}

TEST_F(Paging, TheChannelPanelsProgramBoxesAndSoundEditorKeepTheArrowsAndSongsStillFollow) {
    const struct {
        const char* what;
        // A pointer to member lets the same steps run for either flag, each being a bool of
        // MixerState.
        bool MixerState::*flag;
    } cases[] = {{"program box", &MixerState::ChannelTextHasFocus}, {"sound editor", &MixerState::SoundEditorOpen}};
    for (const auto& c : cases) {
        // One rig serves both cases, so the records of the first are removed before the second is
        // judged.
        r.grid.writes.clear();
        r.log.clear();
        r.app.mixer.*c.flag = true;
        r.hooks.nothingFollows = false;
        for (int key : {keys::Left, keys::Right, keys::Tab}) {
            r.keys->Press(key);
            Ticks(3);
            r.keys->Release(key);
            Ticks(1);
        }
        EXPECT_TRUE(r.grid.writes.empty()) << c.what;
        // The end-of-song hand-off is not a key: it still runs.
        r.app.seq.SongEnded = true;
        Ticks(1);
        EXPECT_EQ(r.log, (CallLog{"LoadNextInList"})) << c.what;
        // Cleared again so that the next case tests its own flag and not the two together.
        r.app.mixer.*c.flag = false;
    }
}

TEST_F(KeyTimer, TabHeldWhileTheWindowOpensDoesNothingUntilReleased) {
    // The key is down from the first tick on, so no tick has seen it up. Tab counts as a press
    // only after that, which keeps a key still held from before from starting a search.
    r.keys->Press(keys::Tab);
    Ticks(5);
    EXPECT_TRUE(r.log.empty());
}

// While the media explorer shows, each press of Tab runs its find-next
// once; held, it runs no more; with Alt, or while a text box has the keys,
// not at all.
TEST_F(KeyTimer, TabFindsTheNextFileInTheExplorerOncePerPress) {
    int searches = 0;
    // The counter is registered under the command name the timer runs, so it grows by one for each
    // find-next.
    r.app.shell.commands.RegisterPlain("MediaExplorerCtl.Search", [&searches] { ++searches; });
    r.app.shell.view.MediaExplorerVisible = true;
    // This tick sees Tab up, which the press below needs in order to count.
    Ticks(1);
    r.keys->Press(keys::Tab);
    Ticks(5);
    EXPECT_EQ(searches, 1) << "held";
    r.keys->Release(keys::Tab);
    Ticks(1);
    r.keys->Press(keys::Tab);
    Ticks(1);
    EXPECT_EQ(searches, 2);
    r.keys->Release(keys::Tab);
    Ticks(1);
    // Alt goes down before Tab with no tick between, so the tick that first sees Tab sees Alt as
    // well.
    r.keys->Press(keys::Alt);
    r.keys->Press(keys::Tab);
    Ticks(2);
    EXPECT_EQ(searches, 2) << "Alt+Tab";
    r.keys->Release(keys::Alt);
    r.keys->Release(keys::Tab);
    // The release has to be seen first. Otherwise the next press would be ignored as a hold, and
    // the typing flag would not be what is tested.
    Ticks(2);
    r.app.shell.view.SyncTypingActive = true;
    r.keys->Press(keys::Tab);
    Ticks(2);
    EXPECT_EQ(searches, 2) << "the lyric typing has the keys";
    EXPECT_TRUE(r.log.empty()) << "the song list's search is not run";
}

TEST(KeyDown, ModifiersAloneAndShiftAltStatesAreNotForwarded) {
    struct Case {
        int key, shift;
        bool forwarded;
    };
    // The second number adds up bits: 1 for Shift, 2 for Ctrl, 4 for Alt. So 5 and 7 both contain
    // Shift with Alt and stop even an ordinary key like 65, while Ctrl with 75 passes. Key 17 is
    // held back with its own bit, 2, but passes with 1, and key 0 is no key at all.
    const Case cases[] = {{16, 1, false}, {17, 2, false}, {18, 4, false}, {16, 6, false},
                          {65, 5, false}, {65, 7, false}, {75, 2, true},  {107, 0, true},
                          {17, 1, true},  {0, 0, false}};
    for (const Case& k : cases) {
        EXPECT_EQ(PassesToShortcutKeys(k.key, k.shift), k.forwarded) << k.key << " " << k.shift;
    }
}

struct TalkOver : ::testing::Test {
    ShellRig r;
    void SetUp() override {
        // The values differ so the source of a restored volume can be told: faders at 80 and 70,
        // the audio master option at 90, the lowered level at 25.
        r.c("SliderAudioVol").value = 80;
        r.c("SliderMidiVol").value = 70;
        r.app.core.opt.TalkOverVolume = 25;
        r.app.core.opt.AudioMasterVolume = 90;
        r.app.core.opt.AudioVol = 80;
        r.app.core.opt.MidiVol = 70;
    }
    // The masters as the players and the sequencer hold them.
    std::array<int, 3> Masters() const {
        // The order is first deck, second deck, MIDI master; the triples in the tests below are
        // read that way.
        return {r.app.media.OwnVolume[0], r.app.media.OwnVolume[1], r.app.seq.MidiMasterVolume.load()};
    }
    // Talk-over is a passing state. If it wrote the options, the lowered level would outlast the
    // key.
    void ExpectOptionsUntouched() const {
        EXPECT_EQ(r.app.core.opt.AudioMasterVolume, 90);
        EXPECT_EQ(r.app.core.opt.AudioVol, 80);
        EXPECT_EQ(r.app.core.opt.MidiVol, 70);
        EXPECT_EQ(r.app.core.opt.TalkOverVolume, 25);
    }
};

TEST_F(TalkOver, HeldDucksBothMastersReleaseRestoresTheFaders) {
    for (int i = 0; i < 30; ++i) r.s().Picture1_KeyDown(keys::P, 0);  // auto-repeat
    EXPECT_EQ(Masters(), (std::array<int, 3>{25, 25, 25}));
    EXPECT_TRUE(r.c("LabelSave").visible);
    EXPECT_EQ(r.c("LabelSave").caption, "* TALK OVER *");
    // The faders themselves do not move, so the repeats saved their values.
    EXPECT_EQ(r.c("SliderAudioVol").value, 80);
    r.s().Picture1_KeyUp(keys::P, 0);
    // Both decks return to 80, the audio fader, and not to the 90 of the master option. The MIDI
    // master returns to its own fader's 70.
    EXPECT_EQ(Masters(), (std::array<int, 3>{80, 80, 70}));
    EXPECT_FALSE(r.c("LabelSave").visible);
    EXPECT_EQ(r.c("LabelSave").caption, "");
    ExpectOptionsUntouched();
}

TEST_F(TalkOver, TheMidiMasterScalesTheChannelVolumesSent) {
    r.app.seq.ChUserVolume[1] = 100;
    r.s().Picture1_KeyDown(keys::P, 0);
    // The channel's own volume of 100 is scaled by the master: 25 while the key is held, 70 once
    // it is released.
    EXPECT_EQ(ChannelVolumeValue(r.app.seq, 1, 100), 25);
    r.s().Picture1_KeyUp(keys::P, 0);
    EXPECT_EQ(ChannelVolumeValue(r.app.seq, 1, 100), 70);
}

TEST_F(TalkOver, ABackgroundVideoKeepsItsDeck) {
    r.app.media.OwnVolume[0] = 60;
    r.s().view().VideoBackgroundActive = true;
    r.s().Picture1_KeyDown(keys::P, 0);
    // The first deck stays at 60 on the press and on the release, so its volume must be neither
    // lowered nor set back to the fader. The second deck and the MIDI master follow as usual.
    EXPECT_EQ(Masters(), (std::array<int, 3>{60, 25, 25}));
    r.s().Picture1_KeyUp(keys::P, 0);
    EXPECT_EQ(Masters(), (std::array<int, 3>{60, 80, 70}));
}

TEST_F(TalkOver, ListShownMeanwhileStillRestores) {
    r.s().Picture1_KeyDown(keys::P, 0);
    r.c("FrameList").visible = true;
    // The shown list blocks only the start of talk-over. Were the release blocked too, the masters
    // would stay at 25.
    r.s().Picture1_KeyUp(keys::P, 0);
    EXPECT_EQ(Masters(), (std::array<int, 3>{80, 80, 70}));
}

TEST_F(TalkOver, NothingWhileTheListIsShownOrWithAModifier) {
    // The fixture sets no masters, so their values are taken first and compared as they were.
    const auto before = Masters();
    r.c("FrameList").visible = true;
    r.s().Picture1_KeyDown(keys::P, 0);
    r.s().Picture1_KeyUp(keys::P, 0);
    r.c("FrameList").visible = false;
    // The list is hidden again here, so the modifier alone has to hold the key back.
    r.s().Picture1_KeyDown(keys::P, 1);
    r.s().Picture1_KeyUp(keys::P, 1);
    EXPECT_EQ(Masters(), before);
    EXPECT_FALSE(r.c("LabelSave").visible);
}

TEST(KeySink, FocusAndArrows) {
    ShellRig r;
    r.c("FrameList").visible = true;
    r.c("CheckLockList").value = 1;
    r.s().Picture1_GotFocus();
    // With the list shown and locked, the focus goes on to the grid and does not stay on the
    // picture.
    EXPECT_EQ(r.view.focused, (std::vector<std::string>{"MSfilesGrid"}));
    r.s().LeggioRTF_GotFocus();
    EXPECT_EQ(r.view.focused.back(), "Picture1");
    // Down at list 10 opens list 10 again and not 11, so the number does not run past it.
    r.app.lists.CurrentSongList = 10;
    r.s().Picture1_KeyDown(keys::Down, 0);
    EXPECT_EQ(r.log, (CallLog{"OpenSongList(10)"}));
}

}  // namespace
}  // namespace zv
