// The lyric engine (MIDI and audio), the song-model side of seek and
// transposition.

#include "song/lyric_engine.h"
#include "song/song_hooks.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "tests/song/song_test_util.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::HookLog;
using test::Smf;
using test::Track;

struct RecordingLyricHooks : LyricHooks {
    std::vector<int32_t> cursor;
    void AdvanceChordCursor(int32_t i) override { cursor.push_back(i); }
};

void LoadInto(App& app, const std::string& bytes) {
    LoadReport r;
    ASSERT_TRUE(LoadSongFromBytes(app.song, bytes, ReadSongLoadOptions(app), r));
}

TEST(AdvanceLyrics, WalksARealSongLineByLine) {
    test::SongApp sa;
    App& app = sa.app;
    LoadInto(app, test::ReadFile(test::TestData("/midi/lindaamiga.mid")));
    SongModel& s = app.song;
    LyricState& l = s.lyric;
    ResetLyricProgress(s);
    l.KarRowDirty = {};
    int dirtyCount = 0;
    for (int i = 1; i <= s.EvCount; ++i) {
        AdvanceLyrics(app, i, false);
        for (int r = 0; r < 4; ++r) {
            const std::string& sung = l.KarSungText[r];
            ASSERT_EQ(l.KarRowText[r].compare(0, sung.size(), sung), 0) << "event " << i << " row " << r;
            if (l.KarRowDirty[r]) ++dirtyCount;
        }
        int row = l.KarCurLine % 4;
        if (s.EvStatus[i] == 0xFF && s.EvData1[i] == 5) {
            ASSERT_EQ(l.KarRowText[row], l.KarLines[l.KarCurLine]) << "event " << i;
        }
        l.KarRowDirty = {};
    }
    EXPECT_EQ(l.KarCurLine, 23);
    EXPECT_EQ(dirtyCount, 23);
    EXPECT_EQ(l.KarSungText[23 % 4], l.KarLines[23]);   // the last line fully sung

    auto before = l.KarSungText;
    int line = l.KarCurLine;
    for (int bad : {0, -1, s.EvCount + 1, kEvSlots, kEvSlots + 5}) AdvanceLyrics(app, bad, false);
    EXPECT_EQ(l.KarSungText, before);
    EXPECT_EQ(l.KarCurLine, line);
}

TEST(AdvanceLyrics, ChordsMoveNothingAndReachTheChordCursor) {
    test::SongApp sa;
    App& app = sa.app;
    auto hooks = std::make_shared<RecordingLyricHooks>();
    app.song.hooks.lyric = hooks;
    Track t;
    t.Meta(10, 5, "Hel").Meta(10, 5, "%Am").Meta(10, 5, "lo").Meta(10, 5, "/world").End();
    LoadInto(app, Smf(0, 96, {t}));
    LyricState& l = app.song.lyric;
    AdvanceLyrics(app, 1, false);
    AdvanceLyrics(app, 2, false);
    EXPECT_EQ(l.KarSungText[0], "Hel");
    EXPECT_EQ(l.KarCurLine, 0);
    EXPECT_EQ(l.KarRowText[1], "world");   // the next line waits in the next row
    AdvanceLyrics(app, 3, true);           // recording: no chord cursor
    EXPECT_EQ(hooks->cursor, (std::vector<int32_t>{1, 2}));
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
    EXPECT_FALSE(l.RowDirtyLatchMain);
    SetKarRowDirty(l, 0, true);
    EXPECT_TRUE(l.RowDirtyLatchMain && l.RowDirtyLatchMonitor && l.RowDirtyLatchOverVideo);
    SetKarRowDirty(l, 9, true);   // no such row: nothing
}

struct AudioLyrics : ::testing::Test {
    test::SongApp sa;
    App& app = sa.app;
    LyricState& l = app.song.lyric;
    void SetUp() override {
        // Three lines: "Hello world" / "Second" / "Third".
        const char* text[] = {"", "Hel", "lo world", "\nSecond", "\nThi", "rd"};
        int32_t time[] = {0, 1000, 1500, 3000, 5000, 5500};
        for (int i = 0; i < 6; ++i) {
            l.SyncText[i] = text[i];
            l.SyncTime[i] = time[i];
        }
        l.SyncCount = 5;
        l.SyncLoaded = -1;
        RebuildAudioLines(app.song, 0);
    }
};

TEST_F(AudioLyrics, LinesFromSyllables) {
    EXPECT_EQ(l.KarLines[0], "Hello world");
    EXPECT_EQ(l.KarLines[1], "Second");
    EXPECT_EQ(l.KarLines[2], "Third");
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
    LyricPageForAudio(app.song, 99999);
    EXPECT_EQ(l.SyncCurLine, 2);
    EXPECT_EQ(l.KarSungText[2], "Third");
    EXPECT_EQ(l.SyncNextSyllable, 6);
}

TEST_F(AudioLyrics, ResetReachesTheChordCursor) {
    auto hooks = std::make_shared<RecordingLyricHooks>();
    app.song.hooks.lyric = hooks;
    app.song.ChordsLoaded = -1;
    LyricPageForAudio(app.song, 99999);
    ResetAudioLyrics(app, 1234);
    EXPECT_EQ(hooks->cursor, (std::vector<int32_t>{1234}));
    EXPECT_EQ(l.SyncCurLine, 0);
    EXPECT_EQ(l.KarCurLine, 0);
    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(l.KarRowDirty[r]);
        EXPECT_EQ(l.KarSungText[r], "");
    }
}

// ----------------------------------------------------------------- seek

struct RecordingSeekHooks : SeekHooks {
    HookLog& log;
    std::string failAt;
    explicit RecordingSeekHooks(HookLog& l) : log(l) {}
    void Step(const std::string& s) {
        log.Add(s);
        if (s == failAt) throw std::runtime_error(s);
    }
    void EnterTickLock() override { log.Add("EnterTickLock"); }
    void LeaveTickLock() override { log.Add("LeaveTickLock"); }
    void ClearSeenFlags() override { Step("ClearSeenFlags"); }
    void ResetMelodyCursor() override { Step("ResetMelodyCursor"); }
    void ReleaseAllNotes() override { Step("ReleaseAllNotes"); }
    void ApplyEvCursorRule(int32_t t) override { Step("EvCursor " + std::to_string(t)); }
    void ResetChordCursor() override { Step("ResetChordCursor"); }
    void ResetTempoAndBeatState() override { Step("ResetTempoAndBeatState"); }
    void SetAudioPosition(int32_t t) override { Step("SetAudioPosition " + std::to_string(t)); }
    void ChaseTo(int32_t t, bool q) override { Step("ChaseTo " + std::to_string(t) + (q ? " quick" : "")); }
};

struct SeekFixture : ::testing::Test {
    test::SongApp sa;
    App& app = sa.app;
    HookLog log;
    std::shared_ptr<RecordingSeekHooks> hooks = std::make_shared<RecordingSeekHooks>(log);
    int observed = 0;
    void SetUp() override {
        app.song.hooks.seek = hooks;
        app.song.lyric.resetObservers.push_back([this] { ++observed; });
        Track t;
        t.Meta(10, 5, "first").Meta(10, 5, "/second").Meta(10, 5, "/third").End();
        LoadInto(app, Smf(0, 96, {t}));
    }
};

TEST_F(SeekFixture, StepsInOrderAndRowsShowTheLines) {
    app.song.lyric.KarCurLine = 2;
    app.song.lyric.LyricLineStarted = -1;
    SeekToTick(app, -5, true);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"EnterTickLock", "ClearSeenFlags", "ResetMelodyCursor",
                                                   "ReleaseAllNotes", "EvCursor 0", "ResetChordCursor",
                                                   "ResetTempoAndBeatState", "SetAudioPosition 0", "ChaseTo 0 quick",
                                                   "LeaveTickLock"}));
    EXPECT_EQ(observed, 1);
    const LyricState& l = app.song.lyric;
    EXPECT_EQ(l.KarCurLine, 0);
    EXPECT_EQ(l.LyricLineStarted, 0);
    EXPECT_EQ(l.KarRowText[0], "first");
    EXPECT_EQ(l.KarRowText[1], "second");
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(l.KarRowDirty[r]);
}

TEST_F(SeekFixture, AFailingStepStillLeavesTheLockLast) {
    hooks->failAt = "ResetChordCursor";
    EXPECT_NO_THROW(SeekToTick(app, 100, false));
    EXPECT_EQ(log.calls.front(), "EnterTickLock");
    EXPECT_EQ(log.calls.back(), "LeaveTickLock");
    EXPECT_FALSE(log.Has("ChaseTo 100"));
}

TEST_F(SeekFixture, TheTicksOwnSeekLeavesTheLyricsAlone) {
    LyricState& l = app.song.lyric;
    l.KarCurLine = 2;
    l.KarSungText[2] = "thi";
    l.KarRowDirty = {};
    SeekToTickLocked(app, 50, true, true);
    EXPECT_EQ(observed, 0);
    EXPECT_EQ(l.KarCurLine, 2);
    EXPECT_EQ(l.KarSungText[2], "thi");
    EXPECT_FALSE(l.KarRowDirty[0]);
    EXPECT_TRUE(log.Has("ChaseTo 50 quick"));
}

// ------------------------------------------------------------ transpose

struct RecordingTransposeHooks : TransposeHooks {
    HookLog& log;
    TransposeSongKind kind = TransposeSongKind::Midi;
    int song = 0, audio = 0;
    explicit RecordingTransposeHooks(HookLog& l) : log(l) {}
    TransposeSongKind SongKind() override { return kind; }
    void EnterTickLock() override { log.Add("EnterTickLock"); }
    void LeaveTickLock() override { log.Add("LeaveTickLock"); }
    void ReleaseAllNotes() override { log.Add("ReleaseAllNotes"); }
    int GetSongTranspose() override { return song; }
    void SetSongTranspose(int v) override {
        song = v;
        log.Add("SongTranspose " + std::to_string(v));
    }
    int GetAudioTranspose() override { return audio; }
    void SetAudioTranspose(int v) override {
        audio = v;
        log.Add("AudioTranspose " + std::to_string(v));
    }
    void ShowKeyLabel(int v) override { log.Add("Label " + std::to_string(v)); }
    void TransposeChordNames(int s) override { log.Add("TransposeChordNames " + std::to_string(s)); }
    void RefreshScoreIfEditorShown() override { log.Add("RefreshScore"); }
    void InitSheetIfStaffShown() override { log.Add("InitSheet"); }
    void RetuneSecondTrack() override { log.Add("RetuneSecondTrack"); }
    void ApplyAudioPitch() override { log.Add("ApplyAudioPitch"); }
    void PauseResume() override { log.Add("PauseResume"); }
};

TEST(Transpose, ByKindAndNotPastTwelve) {
    test::SongApp sa;
    HookLog log;
    auto h = std::make_shared<RecordingTransposeHooks>(log);
    sa.app.song.hooks.transpose = h;
    TransposeUp(sa.app);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"EnterTickLock", "ReleaseAllNotes", "SongTranspose 1",
                                                   "LeaveTickLock", "Label 1", "TransposeChordNames 1",
                                                   "RefreshScore", "InitSheet", "RetuneSecondTrack"}));
    log.calls.clear();
    h->song = 12;
    TransposeUp(sa.app);
    h->song = -12;
    TransposeDown(sa.app);
    EXPECT_TRUE(log.calls.empty());

    h->kind = TransposeSongKind::Audio;
    TransposeDown(sa.app);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"AudioTranspose -1", "Label -1", "ApplyAudioPitch",
                                                   "TransposeChordNames -1"}));
    log.calls.clear();
    h->kind = TransposeSongKind::Video;
    TransposeUp(sa.app);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"AudioTranspose 0", "Label 0", "PauseResume", "ApplyAudioPitch",
                                                   "PauseResume", "TransposeChordNames 1"}));
}

}  // namespace
}  // namespace zv
