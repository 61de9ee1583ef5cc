/*
 * Follows the drum page's substitution rows from the song set into the playback maps. A row holds
 * a source note, a replacement and a level; applying the rows writes DrumNoteMap and
 * DrumNoteLevel, both indexed by the source note. The page in front is passed in as an argument
 * and decides whether a changed replacement or source reaches the maps at once. Reset and the note
 * view work from the panel's list of used notes, so the song has to be scanned before either is
 * called. Previews and released notes are checked through the recorded MIDI messages.
 */
#include "mixer/drum_edit.h"
#include "mixer/mixer_state.h"
#include "tests/mixer/mixer_panel_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace drum_edit_test {

using V = std::vector<std::string>;
constexpr PanelPage kDrum = PanelPage::DrumEditing;
constexpr PanelPage kManager = PanelPage::ChannelManager;

class DrumEditTest : public test::MixerPanelTest {
protected:
    DrumEditEntry Row(int i) const { return app.songset.DrumEdits[static_cast<std::size_t>(i)]; }
    // Writes the row alone; the maps keep their old content until the rows are applied. Values are
    // cut to a byte and not limited to 127, which the test with damaged rows relies on.
    void SetRow(int i, int n, int r, int l) {
        app.songset.DrumEdits[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(r),
                                                              static_cast<std::uint8_t>(l)};
    }
    // All notes start at time 0 as note-ons on channel 10, and the scan comes last because it
    // reads the song just set.
    void UseNotes(std::initializer_list<int> notes) {
        std::vector<test::Ev> evs;
        for (int n : notes) evs.push_back({0, 0x99, n, 100});
        SetSong(evs);
        ScanSongDrumNotes(app, panel);
    }
};

TEST_F(DrumEditTest, AReplacementReachesTheMapOnlyWhileThePageIsInFront) {
    // The tests lean on the initial rows, where row 1 holds note 35 and row 2 note 36; that is why
    // the map is checked at 36.
    ChooseDrumReplacement(app, 2, 38, kManager);
    EXPECT_EQ(Row(2).Replacement, 38);
    EXPECT_EQ(s.DrumNoteMap[36], 36) << "another page in front: the row waits";
    // The row already holds 38, yet the call must still write the map: an unchanged value is no
    // reason to return early.
    ChooseDrumReplacement(app, 2, 38, kDrum);
    EXPECT_EQ(s.DrumNoteMap[36], 38);
}

TEST_F(DrumEditTest, LevelAppliesOnAnyPageAndThePreviewPlaysTheUnmappedNoteCappedAt127) {
    SetDrumLevel(app, 1, 50);
    EXPECT_EQ(s.DrumNoteLevel[35], 50);
    PreviewDrumNote(app, 1, false);
    // Row 1 is note 35, hex 23, and its level 50 is the velocity, hex 32. The release is a note-on
    // with velocity 0.
    EXPECT_EQ(Msgs(), (V{"99 23 32", "99 23 00"}));
    rec.clear();
    SetDrumLevel(app, 1, 180);
    EXPECT_EQ(s.DrumNoteLevel[35], 180);
    PreviewDrumNote(app, 1, false);
    // The stored level may reach 200, but a velocity is a data byte, so 180 goes out as 7F while
    // the row and the level map keep 180.
    EXPECT_EQ(Msgs(), (V{"99 23 7F", "99 23 00"}));
    rec.clear();
    SetRow(2, 36, 38, 100);
    PreviewDrumNote(app, 2, true);
    // With true the replacement sounds instead of the source: 38 is hex 26.
    EXPECT_EQ(Msgs(), (V{"99 26 64", "99 26 00"}));
    SetDrumLevel(app, 1, 900);
    EXPECT_EQ(Row(1).Level, 200) << "levels stay within 1..200";
}

TEST_F(DrumEditTest, ChoosingASourceNoteNeutralisesTheRowAndClearsTheOtherRowOnThatNote) {
    SetRow(2, 36, 40, 70);
    ApplyDrumRows(app);
    ASSERT_EQ(s.DrumNoteMap[36], 40);
    // The pick row names the row that receives the chosen note. Row 4 already holds 38, and a
    // source note may stand in one row at a time, so row 4 must give it up and keep just its
    // level.
    panel.DrumPickRow = 3;
    SetRow(4, 38, 38, 100);
    ChooseDrumSource(app, panel, 38, kDrum);
    EXPECT_EQ(Row(3).Note, 38);
    EXPECT_EQ(Row(3).Replacement, 38);
    EXPECT_EQ(Row(3).Level, 100);
    EXPECT_EQ(Row(4).Note, 0);
    EXPECT_EQ(Row(4).Replacement, 0);
    EXPECT_EQ(Row(4).Level, 100);
    EXPECT_EQ(s.DrumNoteMap[36], 40) << "the maps are rebuilt and the rows applied again";
    // Away from the page the maps go back to the identity only.
    ChooseDrumSource(app, panel, 38, kManager);
    EXPECT_EQ(s.DrumNoteMap[36], 36);
}

TEST_F(DrumEditTest, ResetFillsTheRowsWithTheSongsLowestNotesAndDropsOldSubstitutions) {
    SetRow(8, 60, 61, 100);
    ApplyDrumRows(app);
    ASSERT_EQ(s.DrumNoteMap[60], 61);
    UseNotes({46, 35, 42, 38});
    ResetDrumRows(app, panel);
    // Index 0 is a filler so that the index equals the row number. The four notes come back
    // sorted, and the rows left over map note 1 to itself, which changes nothing.
    const int want[9][2] = {{0, 0}, {35, 35}, {38, 38}, {42, 42}, {46, 46}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(Row(i).Note, want[i][0]) << i;
        EXPECT_EQ(Row(i).Replacement, want[i][1]) << i;
        EXPECT_EQ(Row(i).Level, 100) << i;
    }
    EXPECT_EQ(s.DrumNoteMap[60], 60) << "a substitution no row shows is gone";

    // The two highest notes, 80 and 70, stand first and last, so taking the first eight in song
    // order would fail here.
    UseNotes({80, 35, 36, 37, 38, 39, 40, 41, 42, 70});
    ResetDrumRows(app, panel);
    EXPECT_EQ(Row(1).Note, 35);
    EXPECT_EQ(Row(8).Note, 42) << "ten notes: the eight lowest";
}

TEST_F(DrumEditTest, AMapChangeReleasesTheMappedNoteStillSounding) {
    // Note-offs rather than the channel's sound off, to see which number is released.
    s.settings.NoteOffMode = 0;
    ChooseDrumReplacement(app, 2, 38, kDrum);
    // The tick sounded the song's 36 as 38, marked on its mapped slot.
    Sounding(10, 38);
    ChooseDrumReplacement(app, 2, 40, kDrum);
    const V m = Msgs();
    ASSERT_FALSE(m.empty());
    // Hex 26 is 38, the number that was sounded. Were the map changed without this release, the
    // song's note-off for 36 would go out as 40 and leave 38 hanging.
    EXPECT_EQ(m.front(), "99 26 00");
    EXPECT_EQ(s.DrumNoteMap[36], 40);
    rec.clear();
    SetDrumLevel(app, 2, 90);
    EXPECT_TRUE(Msgs().empty()) << "a level change moves no mapping and releases nothing";
}

TEST_F(DrumEditTest, RowsFromOutsideDataAboveNote127ChangeNoMap) {
    // One row is bad in its source and the other in its replacement. Each is skipped whole, so 36
    // keeps its identity although the second row names it as a valid source.
    SetRow(1, 200, 36, 100);
    SetRow(2, 36, 220, 100);
    ApplyDrumRows(app);
    for (std::size_t n = 0; n < 128; ++n) EXPECT_EQ(s.DrumNoteMap[n], n) << n;
}

TEST_F(DrumEditTest, TheViewListsUsedNotesByTheirSoundWithColoursAndConsumesHits) {
    UseNotes({35, 36});
    ChooseDrumReplacement(app, 2, 38, kDrum);
    // A nonzero hit turns the name white, and drawing sets it back to 0, so asking for the items
    // changes state and a second call gives a different colour.
    s.DrumNoteHit[35] = 255;
    auto items = DrumViewItems(app, panel);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].rgb, 0xFFFFFFu) << "hit since the last drawing";
    EXPECT_EQ(items[0].name, app.songset.DrumNoteNames[35]);
    // The second name belongs to note 36 but reads as 38, the sound heard; the list order still
    // follows the source note.
    EXPECT_EQ(items[1].rgb, 0xFFFF00u) << "mapped elsewhere";
    EXPECT_EQ(items[1].name, app.songset.DrumNoteNames[38]);
    EXPECT_EQ(items[1].y, 11);
    EXPECT_EQ(s.DrumNoteHit[35], 0);
    items = DrumViewItems(app, panel);
    EXPECT_EQ(items[0].rgb, 0xFF0000u) << "white for one drawing only";
}

TEST_F(DrumEditTest, TheViewStartsANewColumnEveryEightNotes) {
    std::vector<test::Ev> evs;
    // Twenty notes fill two columns of eight and part of a third. Lines are 11 apart, so the
    // eighth is at 7 * 11 = 77, and columns start at 2, 122 and 242.
    for (int n = 30; n < 50; ++n) evs.push_back({0, 0x99, n, 100});
    SetSong(evs);
    ScanSongDrumNotes(app, panel);
    const auto items = DrumViewItems(app, panel);
    ASSERT_EQ(items.size(), 20u);
    EXPECT_EQ(items[7].x, 2);
    EXPECT_EQ(items[7].y, 77);
    EXPECT_EQ(items[8].x, 122);
    EXPECT_EQ(items[8].y, 0);
    EXPECT_EQ(items[16].x, 242);
}

// Four columns fill the window; a fifth (the 33rd note on) widens what the
// view scrolls over, up to the sixteenth of a part using every note.
TEST_F(DrumEditTest, TheViewIsAsWideAsItsLastColumnNeeds) {
    const struct {
        int notes, width;
    } cases[] = {{0, 476}, {32, 476}, {33, 2 + 4 * 120 + 114}, {128, 2 + 15 * 120 + 114}};
    // The width follows from the last column's index: 33 notes reach column 4 and need 2 + 480 +
    // 114 = 596. Up to 32 notes, and with none at all, it stays at 476.
    for (const auto& c : cases) {
        std::vector<test::Ev> evs;
        for (int n = 0; n < c.notes; ++n) evs.push_back({0, 0x99, n, 100});
        SetSong(evs);
        ScanSongDrumNotes(app, panel);
        const auto items = DrumViewItems(app, panel);
        EXPECT_EQ(DrumViewContentWidth(items), c.width) << c.notes;
        for (const auto& it : items) {
            EXPECT_LE(it.x + kDrumViewNameWidth, c.width) << c.notes;
            EXPECT_LE(it.y + 11, kDrumViewHeight) << c.notes;
        }
    }
}

TEST_F(DrumEditTest, TheTickTracksTheSoundEditorAndRescansAfterALoadItDidNotSee) {
    // The result says whether the drum page is in front, while the sound editor flag is updated on
    // either page.
    EXPECT_FALSE(DrumPageTick(app, panel, PanelPage::SoundEditor));
    EXPECT_TRUE(app.mixer.SoundEditorOpen);
    UseNotes({35});
    EXPECT_TRUE(DrumPageTick(app, panel, kDrum));
    EXPECT_FALSE(app.mixer.SoundEditorOpen);
    // A new song replaced the table; no tick ran during its load.
    SetSong({{0, 0x99, 50, 100}});
    EXPECT_TRUE(DrumPageTick(app, panel, kDrum));
    EXPECT_TRUE(panel.SongDrumNoteUsed[35]) << "no load counted: the old list stays";
    // SetSong swaps the events without counting a load, so the counter is raised by hand. The tick
    // goes by this count and not by the song's content; a load that did not raise it would leave
    // the old note list in place.
    song.SongLoadCount.fetch_add(1);
    DrumPageTick(app, panel, kDrum);
    EXPECT_FALSE(panel.SongDrumNoteUsed[35]);
    EXPECT_TRUE(panel.SongDrumNoteUsed[50]);
}

}  // namespace drum_edit_test
}  // namespace zv
