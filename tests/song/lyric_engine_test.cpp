// The lyric engine (MIDI and audio) and the lyric side of a seek.

#include "song/lyric_engine.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "tests/song/song_test_util.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::Smf;
using test::Track;

// ASSERT_TRUE returns from the enclosing function, which must therefore return void. A failed load
// ends this helper and marks the test as failed, but the calling test still runs on.
void LoadInto(App& app, const std::string& bytes) {
    LoadReport r;
    ASSERT_TRUE(LoadSongFromBytes(app.song, bytes, ReadSongLoadOptions(app), r));
}

// Feeds the events to AdvanceLyrics in song order, as playback would, and checks the four rows
// after each one, so a failure names the event where the rows first went wrong.
TEST(AdvanceLyrics, WalksARealSongLineByLine) {
    test::SongApp sa;
    App& app = sa.app;
    LoadInto(app, test::ReadFile(test::TestData("/midi/lindaamiga.mid")));
    SongModel& s = app.song;
    LyricState& l = s.lyric;
    ResetLyricProgress(s);
    // Drops the marks left by the load and the reset, so that dirtyCount counts just those raised
    // by AdvanceLyrics.
    l.KarRowDirty = {};
    int dirtyCount = 0;
    // Events are numbered from 1, so EvCount is itself a valid index.
    for (int i = 1; i <= s.EvCount; ++i) {
        AdvanceLyrics(app, i, false);
        for (int r = 0; r < 4; ++r) {
            const std::string& sung = l.KarSungText[r];
            // The sung text must be a prefix of its row's text. An empty sung text passes, as on a
            // row not yet begun.
            ASSERT_EQ(l.KarRowText[r].compare(0, sung.size(), sung), 0) << "event " << i << " row " << r;
            if (l.KarRowDirty[r]) ++dirtyCount;
        }
        int row = l.KarCurLine % 4;
        // Status 0xFF with data byte 5 is a lyric meta event. The row is compared with the current
        // line after these events.
        if (s.EvStatus[i] == 0xFF && s.EvData1[i] == 5) {
            ASSERT_EQ(l.KarRowText[row], l.KarLines[l.KarCurLine]) << "event " << i;
        }
        // Without clearing here, a mark raised once would be counted again at each later event.
        l.KarRowDirty = {};
    }
    EXPECT_EQ(l.KarCurLine, 23);
    EXPECT_EQ(dirtyCount, 23);
    EXPECT_EQ(l.KarSungText[23 % 4], l.KarLines[23]);   // the last line fully sung

    auto before = l.KarSungText;
    int line = l.KarCurLine;
    // Indexes below 1, just past the last event, and from kEvSlots upwards must change neither the
    // sung text nor the current line.
    for (int bad : {0, -1, s.EvCount + 1, kEvSlots, kEvSlots + 5}) AdvanceLyrics(app, bad, false);
    EXPECT_EQ(l.KarSungText, before);
    EXPECT_EQ(l.KarCurLine, line);
}

TEST(AdvanceLyrics, ChordsMoveNothing) {
    test::SongApp sa;
    App& app = sa.app;
    Track t;
    // All four events share tick 10, so file order alone decides the sequence. The slash opens a
    // new line and is not shown: "/world" becomes "world".
    t.Meta(10, 5, "Hel").Meta(10, 5, "%Am").Meta(10, 5, "lo").Meta(10, 5, "/world").End();
    LoadInto(app, Smf(0, 96, {t}));
    LyricState& l = app.song.lyric;
    AdvanceLyrics(app, 1, false);
    AdvanceLyrics(app, 2, false);
    EXPECT_EQ(l.KarSungText[0], "Hel");
    EXPECT_EQ(l.KarCurLine, 0);
    EXPECT_EQ(l.KarRowText[1], "world");   // the next line waits in the next row
    AdvanceLyrics(app, 3, true);           // a recording pass moves the lyrics alike
    AdvanceLyrics(app, 4, false);
    EXPECT_EQ(l.KarCurLine, 1);
    EXPECT_EQ(l.KarSungText[1], "world");
    EXPECT_EQ(l.KarSungText[0], "Hello");
    EXPECT_EQ(l.LyricLineStarted, -1);
}

TEST(AdvanceLyrics, FirstSyllableWithoutMarkStaysOnLineZero) {
    test::SongApp sa;
    App& app = sa.app;
    Track t;
    t.Meta(10, 5, "One ").Meta(10, 5, "\\Two").End();
    LoadInto(app, Smf(0, 96, {t}));
    LyricState& l = app.song.lyric;
    AdvanceLyrics(app, 1, false);
    EXPECT_EQ(l.KarCurLine, 0);
    AdvanceLyrics(app, 2, false);
    EXPECT_EQ(l.KarCurLine, 1);   // rows keep the lines apart, as KarLines does
    EXPECT_EQ(l.KarSungText[1], "Two");
    EXPECT_TRUE(l.KarRowDirty[1]);
}

TEST(RowDirty, RowZeroRaisesTheThreeLatches) {
    LyricState l;
    SetKarRowDirty(l, 1, true);
    // Row 1 has been marked by now, so this shows that the latches follow row 0 and not just any
    // row.
    EXPECT_FALSE(l.RowDirtyLatchMain);
    SetKarRowDirty(l, 0, true);
    EXPECT_TRUE(l.RowDirtyLatchMain && l.RowDirtyLatchMonitor && l.RowDirtyLatchOverVideo);
    SetKarRowDirty(l, 9, true);   // no such row: nothing
}

// app and l are references into sa, so sa must stay declared before them: members are initialised
// in the order of their declaration.
struct AudioLyrics : ::testing::Test {
    test::SongApp sa;
    App& app = sa.app;
    LyricState& l = app.song.lyric;
    void SetUp() override {
        // Three lines: "Hello world" / "Second" / "Third".
        const char* text[] = {"", "Hel", "lo world", "\nSecond", "\nThi", "rd"};
        // Times run parallel to the texts. Entry 0 is a placeholder, and the syllables are entries
        // 1 to 5, which is why SyncCount is 5 for six elements.
        int32_t time[] = {0, 1000, 1500, 3000, 5000, 5500};
        for (int i = 0; i < 6; ++i) {
            l.SyncText[i] = text[i];
            l.SyncTime[i] = time[i];
        }
        l.SyncCount = 5;
        l.SyncLoaded = -1;
        // Builds KarLines from the syllable arrays, so it has to come after they and SyncCount are
        // set.
        RebuildAudioLines(app.song, 0);
    }
};

TEST_F(AudioLyrics, LinesFromSyllables) {
    EXPECT_EQ(l.KarLines[0], "Hello world");
    EXPECT_EQ(l.KarLines[1], "Second");
    EXPECT_EQ(l.KarLines[2], "Third");
    // After a rebuild the current line is the last one built, not the first.
    EXPECT_EQ(l.KarCurLine, 2);
    EXPECT_EQ(app.song.MelodyNoteOn[3], 3000);
}

TEST_F(AudioLyrics, PageFollowsThePosition) {
    ResetAudioLyrics(app, 0);
    EXPECT_EQ(l.KarRowText[0], "");   // emptied after the page was filled
    LyricPageForAudio(app.song, 1200);
    EXPECT_EQ(l.KarRowText[0], "Hello world");
    EXPECT_EQ(l.KarRowText[1], "Second");
    EXPECT_EQ(l.KarSungText[0], "Hel");
    LyricPageForAudio(app.song, 2000);
    EXPECT_EQ(l.KarSungText[0], "Hello world");
    l.KarRowDirty = {};
    LyricPageForAudio(app.song, 3001);
    EXPECT_EQ(l.SyncCurLine, 1);
    EXPECT_TRUE(l.KarRowDirty[1]);
    EXPECT_EQ(l.KarSungText[1], "Second");
    // One call far past the end catches up on all remaining syllables. The line stops at the last
    // one, 2, and the next syllable is SyncCount + 1 = 6.
    LyricPageForAudio(app.song, 99999);
    EXPECT_EQ(l.SyncCurLine, 2);
    EXPECT_EQ(l.KarSungText[2], "Third");
    EXPECT_EQ(l.SyncNextSyllable, 6);
}

TEST_F(AudioLyrics, ResetStartsAgainWithEmptyRows) {
    app.song.ChordsLoaded = -1;
    LyricPageForAudio(app.song, 99999);
    // Position 1234 lies after the first syllable at 1000, yet the reset leaves nothing sung. The
    // call before it moved to the last line, so there is progress to undo.
    ResetAudioLyrics(app, 1234);
    EXPECT_EQ(l.SyncCurLine, 0);
    EXPECT_EQ(l.KarCurLine, 0);
    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(l.KarRowDirty[r]);
        EXPECT_EQ(l.KarSungText[r], "");
    }
}

// ----------------------------------------------------------------- seek

TEST(RestartLyricsForSeek, RowsStartAgainAtTheFirstLinesUnsung) {
    test::SongApp sa;
    App& app = sa.app;
    int observed = 0;
    // Registered before the load, so the count of 1 expected below also shows that neither loading
    // nor advancing notifies the observers.
    app.song.lyric.resetObservers.push_back([&] { ++observed; });
    Track t;
    t.Meta(10, 5, "first").Meta(10, 5, "/second").Meta(10, 5, "/third").End();
    LoadInto(app, Smf(0, 96, {t}));
    for (int ev = 1; ev <= 3; ++ev) AdvanceLyrics(app, ev, false);
    LyricState& l = app.song.lyric;
    ASSERT_EQ(l.KarCurLine, 2);
    // Here -1 means set and 0 clear. Setting it by hand makes sure that the 0 checked below comes
    // from the restart.
    l.LyricLineStarted = -1;
    l.KarRowDirty = {};

    RestartLyricsForSeek(app.song);
    EXPECT_EQ(observed, 1);
    EXPECT_EQ(l.KarCurLine, 0);
    EXPECT_EQ(l.LyricLineStarted, 0);
    EXPECT_EQ(l.KarRowText[0], "first");
    EXPECT_EQ(l.KarRowText[1], "second");
    // The restart fills the rows of the first two lines. The third stays out of its row although
    // KarLines still holds it.
    EXPECT_EQ(l.KarRowText[2], "");
    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(l.KarRowDirty[r]) << r;
        EXPECT_EQ(l.KarSungText[r], "") << r;
    }
    EXPECT_EQ(l.KarLines[2], "third");   // the song's lines stay
}

}  // namespace
}  // namespace zv
