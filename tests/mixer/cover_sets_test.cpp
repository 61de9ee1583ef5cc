// The cover sets on the recording outputs: the programs of a set, the return
// to the song's own programs at the playback position, the list's Click and
// the cover step of a song load.

#include "core/core_state.h"
#include "mixer/cover_sets.h"
#include "mixer/mixer_state.h"
#include "tests/sequencer/seq_fixture.h"
#include "tests/support/recording_lock_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zv::test {
namespace cover_sets_test {

// Every test here works on the fixture's recorded messages and on the view's log of control calls,
// so a test that needs just its last step clears the record before that step.
class CoverSets : public SeqTest {
protected:
    RecordingLockView view;

    // Channels are counted from 1 while the status byte counts from 0, hence the minus one:
    // channels 3 to 16 with program 0 give "C2 00" up to "CF 00".
    std::vector<std::string> ProgramChanges(int firstChannel, int lastChannel, int program) {
        std::vector<std::string> out;
        char buf[8];
        for (int ch = firstChannel; ch <= lastChannel; ++ch) {
            std::snprintf(buf, sizeof buf, "%02X %02X", 0xC0 + ch - 1, program);
            out.push_back(buf);
        }
        return out;
    }
    // The flag array is indexed by channel number, so the loop starts at 1. A chosen channel holds
    // -1, which is why the test is for nonzero and not for a positive value.
    bool AnyUserChosen() const {
        for (int ch = 1; ch <= 16; ++ch)
            if (s.ChProgramByUser[ch] != 0) return true;
        return false;
    }
};

TEST_F(CoverSets, RockSendsItsSixteenProgramsChannelOneFirstAndMarksEveryChannel) {
    ApplyCoverProgramSet(app, 3);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"C0 02", "C1 21", "C2 02", "C3 1D", "C4 1F", "C5 1A", "C6 5A",
                                                 "C7 30", "C8 1C", "C9 10", "CA 1D", "CB 1C", "CC 02", "CD 53",
                                                 "CE 12", "CF 00"}))
        << "no bank select, channel 10 gets kit 16";
    // Sets are numbered from 1 but the table's rows from 0, so set 3 is compared with row 2, and
    // channel 10 with column 9, where 16 appears in the message as "C9 10".
    for (int ch = 1; ch <= 16; ++ch) {
        EXPECT_EQ(s.ChProgramByUser[ch], -1) << ch;
        EXPECT_EQ(s.ChProgram[ch], kCoverSetPrograms[2][static_cast<std::size_t>(ch - 1)]) << ch;
    }
}

TEST_F(CoverSets, TheTableHoldsThePublishedPrograms) {
    struct Case {
        int set, channel, program;
    };
    // One spot or more in each set except 3, which the test above compares whole. Programs are
    // decimal here: set 1, channel 15, program 107 must appear as "CE 6B" at index 14.
    const Case cases[] = {{1, 15, 107}, {2, 4, 71},  {4, 10, 25},  {5, 14, 45},   {6, 2, 35},
                          {7, 16, 105}, {8, 13, 26}, {9, 5, 66},   {10, 10, 127}, {10, 11, 100}};
    for (const Case& c : cases) {
        rec.clear();
        ApplyCoverProgramSet(app, c.set);
        const auto m = Msgs();
        // A fatal check, because the index taken below reaches up to 15 and would read past the
        // end of a shorter list.
        ASSERT_EQ(m.size(), 16u) << "set " << c.set;
        char want[8];
        std::snprintf(want, sizeof want, "%02X %02X", 0xC0 + c.channel - 1, c.program);
        EXPECT_EQ(m[static_cast<std::size_t>(c.channel - 1)], want) << "set " << c.set << " channel " << c.channel;
    }
}

TEST_F(CoverSets, NormalStyleGivesBackTheSongsProgramsUpToThePositionAndProgramZeroElsewhere) {
    SetSong({{0, 0xC0, 0x05}, {0, 0xC1, 0x21}, {30000, 0xC0, 0x0A}, {70000, 0xC0, 0x0B}});
    // The set marks all sixteen channels first, so the return has flags to clear and programs to
    // replace.
    ApplyCoverProgramSet(app, 3);
    s.SongPos = 60000.0;
    rec.clear();
    ApplyCoverProgramSet(app, 0);
    // The walk sends in song order and does not reduce a channel to its last program, so channel 1
    // gets 05 and then 0A before channels 3 to 16 go to 0.
    std::vector<std::string> want = {"C0 05", "C1 21", "C0 0A"};
    for (const std::string& m : ProgramChanges(3, 16, 0)) want.push_back(m);
    EXPECT_EQ(Msgs(), want) << "the future C0 0B stays unsent; the channels the song never set go back to 0";
    EXPECT_FALSE(AnyUserChosen());
    EXPECT_EQ(s.ChProgram[1], 0x0A);
    EXPECT_EQ(s.ChProgram[2], 0x21);
    EXPECT_EQ(s.ChProgram[3], 0);
}

TEST_F(CoverSets, TheReturnWalkTakesAnEventAtThePositionAndNeverSendsAStatusByteAsData) {
    // Channel 5 with a damaged program byte, channel 6 at the position,
    // channel 7 just after it.
    SetSong({{0, 0xC4, 200}, {5000, 0xC5, 0x30}, {5001, 0xC6, 0x31}});
    // No set was applied beforehand, so channels without a usable event are expected to stay
    // silent instead of going to 0. The two marker values show that neither was overwritten.
    s.ChProgram[5] = 0x40;
    s.ChProgram[7] = 0x41;
    s.SongPos = 5000.0;
    ApplyCoverProgramSet(app, 0);
    // 200 is C8, which a receiver would take as a program change status for channel 9. The event
    // at 5000 equals the position and counts; the one at 5001 does not.
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"C5 30"}));
    EXPECT_EQ(s.ChProgram[5], 0x40);
    EXPECT_EQ(s.ChProgram[6], 0x30);
    EXPECT_EQ(s.ChProgram[7], 0x41);
}

TEST_F(CoverSets, NormalStyleWithoutASongOnlyClearsTheFlags) {
    ApplyCoverProgramSet(app, 5);
    rec.clear();
    song.EvCount = 0;
    ApplyCoverProgramSet(app, 0);
    // Silence here means the set's programs stay on the outputs: with no events there is no reset
    // to program 0 either.
    EXPECT_TRUE(Msgs().empty());
    EXPECT_FALSE(AnyUserChosen());
}

TEST_F(CoverSets, ValuesOutsideTheListApplyNothing) {
    // Ten is the last set, so 11 is the first number past the end and -1 the first below Normal
    // style.
    for (int set : {-1, 11, 1000}) {
        ApplyCoverProgramSet(app, set);
        EXPECT_TRUE(Msgs().empty()) << set;
        EXPECT_FALSE(AnyUserChosen()) << set;
    }
}

TEST_F(CoverSets, TheListsClickAppliesAndStoresItsIndexUnlessTheLoaderIsSettingIt) {
    LockFiles& l = app.core.derived.lockFiles;
    struct Case {
        const char* name;
        bool settingFromLoad;
        int index;
        std::size_t sent;
        int coverSetAfter;
    };
    const Case cases[] = {
        {"a user's choice", false, 4, 16, 4},
        {"no entry selected", false, -1, 0, -1},
        {"chosen by the loader", true, 2, 0, 7},
    };
    for (const Case& c : cases) {
        rec.clear();
        view.log.clear();
        // No case chooses 7, so an index left alone can be told from one that was stored. An empty
        // selection is stored as -1 although it sends nothing.
        l.CoverSet = 7;
        app.mixer.SettingCoverCombo = c.settingFromLoad;
        ComboCover_Click(app, &view, c.index);
        EXPECT_EQ(Msgs().size(), c.sent) << c.name;
        EXPECT_EQ(l.CoverSet, c.coverSetAfter) << c.name;
        // The focus moves in all three cases, even when the click neither sends nor stores.
        EXPECT_EQ(view.log, (std::vector<std::string>{"Picture1 focus"})) << c.name;
    }
    app.mixer.SettingCoverCombo = false;
}

TEST_F(CoverSets, ALoadWithoutTheLockReturnsToNormalStyleAndSendsNothing) {
    LockFiles& l = app.core.derived.lockFiles;
    l.LockCover = false;
    l.CoverSet = 3;
    CoverStepOfLoad(app, &view, false);
    EXPECT_EQ(l.CoverSet, 0);
    EXPECT_TRUE(Msgs().empty());
    EXPECT_EQ(view.log, (std::vector<std::string>{"ComboCover 0"})) << "shown without its Click";
    // The flag has to be down again after the step; left up, the user's next choice would be taken
    // for the loader's and be ignored.
    EXPECT_FALSE(app.mixer.SettingCoverCombo);
}

TEST_F(CoverSets, ALoadWithTheLockAppliesTheSetAgainWhetherOrNotItsCallerHoldsTheMutex) {
    LockFiles& l = app.core.derived.lockFiles;
    l.LockCover = true;
    l.CoverSet = 4;
    CoverStepOfLoad(app, &view, false);
    EXPECT_EQ(Msgs().size(), 16u);
    EXPECT_EQ(Msgs().front(), "C0 07") << "Dance";
    EXPECT_EQ(view.log, (std::vector<std::string>{"ComboCover 4"}));

    rec.clear();
    {
        // The true passed below tells the step that its caller already has the playback lock, so
        // the argument and the lock in this scope must agree.
        PlaybackLock hold(s);
        CoverStepOfLoad(app, &view, true);
    }
    EXPECT_EQ(Msgs().size(), 16u);
    EXPECT_EQ(l.CoverSet, 4);
}

TEST_F(CoverSets, FillingTheListShowsTheStoredSet) {
    // Index 0 is Normal style, so the eleven names put each set at the list index equal to its
    // number; "Rock" at 3 is the set 3 applied above.
    app.core.derived.lockFiles.CoverSet = 9;
    app.core.lang.CoverSetNames = {"Normal style", "Unplugged", "Jazz", "Rock", "Dance", "Piano",
                                   "Vintage", "Melodies", "Live band", "Blues", "Electro Music"};
    FillCoverCombo(app, &view);
    // The order matters: entry 9 can be selected once the entries exist. Showing the stored set
    // must not apply it, so no message follows.
    EXPECT_EQ(view.log, (std::vector<std::string>{"FillCoverList 11", "ComboCover 9"}));
    EXPECT_EQ(view.entries[3], "Rock");
    EXPECT_TRUE(Msgs().empty());
}

}  // namespace cover_sets_test
}  // namespace zv::test
