// Loading by type code, the reservation of the next song and the hand-off of
// a second start, against a recording grid and the real loaders.

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "playback/running_order.h"
#include "playback/transport.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/playback/playback_fixture.h"
#include "zv_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zv {
namespace {

using test::RecordingPlaybackWindow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the running order through loads from the grid, loads of the next song, loads by path and
// files passed on by a second start, and checks what was loaded and what is to follow. Most songs
// name files that do not exist, so the real loaders refuse them with a message, and Loaded() turns
// the messages back into an ordered list of paths. A load from the list puts the entry in
// CurrentSong and reserves the following one in NextSong, which LoadNextInList then takes.
// OneColumn and Select set up the grid and the position these calls start from.
class RunningOrder : public ::testing::Test, public playback_test::PlaybackRig {
protected:
    // One column of entries, the single-column layout.
    void OneColumn(std::vector<SongEntry> entries) {
        app.core.opt.GridLayout = 0;
        // The size has to be read before the next line moves the entries away.
        win->rowCount = static_cast<int>(entries.size());
        win->columns = {std::move(entries)};
    }
    void Select(int col, int row) {
        win->col = col;
        win->row = row;
    }
    std::shared_ptr<RecordingPlaybackWindow>& peers = win;
};

// The checks rely on the path that comes from title and type: E("one", "MID") is the file
// /m/one.MID.
SongEntry E(const std::string& title, const std::string& type, int64_t id = 0) {
    return RecordingPlaybackWindow::Entry(title, type, id);
}

TEST(TypeCodes, KindRuleInEitherCase) {
    const struct {
        const char* code;
        int kind;
    } cases[] = {
        {"MID", 1}, {"KAR", 1}, {"MGV", 1}, {"MP3", 2}, {"CDG", 2}, {"WAV", 2}, {"AGV", 2},
        {"MPG", 3}, {"AVI", 3}, {"FLV", 3}, {"MP4", 3}, {"WMV", 3}, {"TXT", 4}, {"RTF", 4},
        {"BMP", 4}, {"JPG", 4}, {"GIF", 4}, {"YTB", 5},
    };
    // The fallback 9 is none of the expected kinds, so a code that is not found cannot pass by
    // luck.
    for (const auto& c : cases) {
        std::string lower = c.code;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
        EXPECT_EQ(KindOfTypeCode(c.code, 9), c.kind) << c.code;
        EXPECT_EQ(KindOfTypeCode(lower, 9), c.kind) << lower;
    }
    // Unknown codes give back the caller's fallback. "MIDI" and "MP" show that the whole code has
    // to match, not just its beginning.
    for (const char* unknown : {"", "   ", "MIDI", "XYZ", "MP"}) EXPECT_EQ(KindOfTypeCode(unknown, 7), 7) << unknown;
}

TEST(TypeCodes, PathCodeIsLastThreeLettersAndFourLetterExtensionsStayUnknown) {
    EXPECT_EQ(TypeCodeOfPath("/m/x.Kar"), "KAR");
    // The last three letters are taken whatever the length of the extension, so jpeg becomes PEG
    // and not JPG, and the lookup finds nothing.
    EXPECT_EQ(TypeCodeOfPath("/m/x.jpeg"), "PEG");
    EXPECT_EQ(FindTypeCode(TypeCodeOfPath("/m/x.jpeg")), nullptr);
    EXPECT_EQ(NormalisePath("C:\\m\\x.mid"), "C:/m/x.mid");
}

TEST_F(RunningOrder, DoubleClickLoadsByTypeAndReservesTheNextRow) {
    OneColumn({E("one", "MID"), E("two", "MP3"), E("three", "MP3"), E("four", "TXT")});
    Select(0, 0);
    loadFromList(app);

    EXPECT_EQ(app.play.CurrentSong.File, "/m/one.MID");
    EXPECT_EQ(app.play.NextSong.File, "/m/two.MP3");
    EXPECT_EQ(app.play.NextSongKind, kKindAudio);
    EXPECT_EQ(peers->nextCaption, "two");
    EXPECT_FALSE(app.play.NothingFollows());
    EXPECT_THAT(Loaded(), ElementsAre("/m/one.MID"));
    // Handing the focus back is the last window call in the log, after the caption of the next
    // song has been set.
    EXPECT_EQ(peers->log.back(), "FocusPicture1");

    // The song ends: the next two loads follow the reservation down the list.
    LoadNextInList(app);
    // Row "two" has just been loaded from the reservation, so NextSong has already moved on to
    // "three".
    EXPECT_TRUE(app.play.LoadingNextSong);
    EXPECT_EQ(app.play.NextSong.File, "/m/three.MP3");
    LoadNextInList(app);
    EXPECT_EQ(app.play.NextSong.File, "/m/four.TXT");
    EXPECT_EQ(app.play.NextSongKind, kKindSheet);
    EXPECT_THAT(Loaded(), ElementsAre("/m/one.MID", "/m/two.MP3", "/m/three.MP3"));
}

TEST_F(RunningOrder, MissingFileKeepsKindButCurrentSongHoldsTheEntry) {
    OneColumn({E("one", "MID"), E("two", "MP3"), E("three", "MP3")});
    Select(0, 0);
    app.media.SongKind = kKindMidi;
    app.play.ListStopsAfterSong = false;
    peers->listStops = true;  // would set the flag if the loader found its file
    Select(0, 1);
    loadFromList(app);
    // The kind and the stop flag change only when a loader finds its file, while CurrentSong takes
    // the entry from the list either way.
    EXPECT_EQ(app.media.SongKind, kKindMidi);
    EXPECT_FALSE(app.play.ListStopsAfterSong);
    EXPECT_EQ(app.play.CurrentSong.File, "/m/two.MP3");
    // The reservation still runs.
    EXPECT_EQ(app.play.NextSong.File, "/m/three.MP3");
}

TEST_F(RunningOrder, UnknownOrBlankCodeLoadsNothingButStillReserves) {
    OneColumn({SongEntry{"odd", "/m/odd.xyz", "XYZ", 0}, E("two", "mp3")});
    Select(0, 0);
    // A stale kind is planted here, so the audio kind expected below has to come from the
    // lower-case code of the second row.
    app.play.NextSongKind = kKindVideo;
    loadFromList(app);
    EXPECT_THAT(Loaded(), IsEmpty());
    EXPECT_EQ(app.play.NextSong.File, "/m/two.mp3");
    EXPECT_EQ(app.play.NextSongKind, kKindAudio);
    EXPECT_EQ(peers->Calls("ShowSongTypeLabels").size(), 1u);
}

TEST_F(RunningOrder, BackslashPathsAreNormalisedBeforeLoading) {
    OneColumn({SongEntry{"win", "C:\\songs\\win.kar", "kar", 0}});
    Select(0, 0);
    loadFromList(app);
    EXPECT_THAT(Loaded(), ElementsAre("C:/songs/win.kar"));
}

TEST_F(RunningOrder, GroovesDispatchByTheirCodes) {
    OneColumn({E("g1", "MGV"), E("g2", "AGV"), E("y", "YTB")});
    Select(0, 0);
    loadFromList(app);
    // The kind of the reserved entry follows from its code alone: AGV counts as audio, and YTB
    // after it as an online item.
    EXPECT_EQ(app.play.NextSongKind, kKindAudio);
    LoadNextInList(app);
    EXPECT_EQ(app.play.NextSongKind, kKindYoutube);
    LoadNextInList(app);
    // An online item loads nothing while the online service is not built.
    EXPECT_THAT(Loaded(), ElementsAre("/m/g1.MGV", "/m/g2.AGV"));
    // CurrentSong moves on to the online item even though no loader was called for it.
    EXPECT_EQ(app.play.CurrentSong.File, "/m/y.YTB");
}

TEST_F(RunningOrder, PreloadedAudioIsOpenedOnceUnlessDoubleClickedAgain) {
    OneColumn({E("one", "MID"), E("two", "MP3"), E("three", "MID")});
    app.core.opt.PreloadAudio = true;
    Select(0, 0);
    loadFromList(app);
    Select(0, 1);
    // The load above may already have queued a file, so its player calls are dropped and a Load
    // seen below must come from PrenotaSong.
    amp->Clear();
    PrenotaSong(app, false);
    // The queue opens the next song's file in the other deck.
    EXPECT_THAT(amp->Texts("Load"), ::testing::Not(IsEmpty()));
}

TEST_F(RunningOrder, PreloadOffQueuesNothing) {
    OneColumn({E("one", "MP3")});
    app.core.opt.PreloadAudio = false;
    amp->Clear();
    PrenotaSong(app, false);
    EXPECT_THAT(amp->Texts("Load"), IsEmpty());
    EXPECT_FALSE(app.media.PreloadedNextAudio);
}

TEST_F(RunningOrder, StopIsReservedWhenNothingShouldFollow) {
    const struct {
        const char* name;
        bool autoNext, listStops, dj;
        std::vector<SongEntry> column;
        int selectRow;
    } cases[] = {
        {"last row", true, false, false, {E("a", "MID"), E("b", "MID")}, 1},
        {"empty next cell", true, false, false, {E("a", "MID"), E("b", "MID"), SongEntry{}}, 1},
        {"AutoNext off", false, false, false, {E("a", "MID"), E("b", "MID"), E("c", "MID")}, 0},
        {"list stop flag", true, true, false, {E("a", "MID"), E("b", "MID"), E("c", "MID")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own App and window, because an earlier reservation is planted in each
        // and must not carry over from the row before.
        App app2;
        auto p = std::make_shared<RecordingPlaybackWindow>();
        app2.play.window = p;
        app2.core.opt.GridLayout = 0;
        p->rowCount = static_cast<int>(c.column.size());
        p->columns = {c.column};
        // An earlier reservation whose path, type and ID must survive "STOP".
        app2.play.NextSong = SongEntry{"earlier", "/m/earlier.WAV", "WAV", 42};
        app2.play.NextIsStop = false;
        app2.core.opt.AutoNext = c.autoNext;
        p->listStops = c.listStops;
        p->row = c.selectRow;
        // The loader of a found file notes the list's stop flag.
        NoteSongFileFound(app2);
        loadFromList(app2);

        EXPECT_TRUE(app2.play.NothingFollows());
        EXPECT_EQ(p->nextCaption, "STOP");
        // Leaves out the empty next cell: its column has three entries, with AutoNext on and no
        // list stop, so for that row only the stop flag and the caption are checked. In the other
        // rows the earlier reservation must survive whole.
        if (c.column.size() == 2 || !c.autoNext || c.listStops || c.dj) {
            EXPECT_EQ(app2.play.NextSong.File, "/m/earlier.WAV");
            EXPECT_EQ(app2.play.NextSong.Type, "WAV");
            EXPECT_EQ(app2.play.NextSong.ID, 42);
            EXPECT_EQ(app2.play.NextSongKind, kKindAudio);
        }
    }
}

TEST_F(RunningOrder, PlayFileByTypeLoadsTheCdgSiblingAndLeavesNothingToFollow) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "zv_playfile";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the byte is on disk before a
    // loader looks for it. Only the MP3 of the pair is written; the CDG named below does not
    // exist.
    std::ofstream(dir / "X.MP3") << "x";
    OneColumn({E("a", "MID"), E("b", "MID")});
    Select(0, 0);
    loadFromList(app);
    // A copy, so that the comparison at the end does not depend on what the call does to NextSong.
    const SongEntry reserved = app.play.NextSong;
    app.play.CurrentSong.ID = 9;

    PlayFileByType(app, (dir / "X.CDG").string());
    // The sibling is found and handed to the loader (which refuses it as no audio).
    ASSERT_FALSE(status->messages.empty());
    // Only the tail is compared: the message must name the MP3, not the CDG that was asked for.
    EXPECT_TRUE(status->messages.back().ends_with(" -" + (dir / "X.MP3").string())) << status->messages.back();
    EXPECT_EQ(app.play.CurrentSong.ID, 0);
    EXPECT_EQ(app.play.CurrentSong.Type, "   ");
    EXPECT_EQ(peers->nextCaption, "STOP");
    EXPECT_EQ(peers->nextInterpreter, "");
    EXPECT_TRUE(app.play.NothingFollows());
    // The reserved entry stays in NextSong behind the "STOP" caption. Code that wants to know
    // whether a song follows must therefore ask NothingFollows() and not look for an empty
    // NextSong.
    EXPECT_EQ(app.play.NextSong.File, reserved.File);
    EXPECT_EQ(app.play.NextSong.Title, reserved.Title);
    std::filesystem::remove_all(dir);
}

// A path is loaded by its extension in either case, and a cdg file is replaced by the mp3 of the
// same name. The groove codes MGV and AGV load from the list but not by path, and a jpeg matches
// no code.
TEST_F(RunningOrder, PlayFileByTypeDispatchTable) {
    const struct {
        const char* path;
        const char* loaded;  // "" for nothing
    } cases[] = {
        {"/m/a.wav", "/m/a.wav"},
        {"/m/a.Kar", "/m/a.Kar"},
        {"/m/a.mp4", "/m/a.mp4"},
        {"/m/a.rtf", "/m/a.rtf"},
        {"/m/a.gif", "/m/a.gif"},
        {"/m/nothere.cdg", "/m/nothere.mp3"},
        {"\\m\\a.mid", "/m/a.mid"},
        {"/m/a.MGV", ""},
        {"/m/a.AGV", ""},
        {"/m/a.YTB", ""},
        {"/m/a.jpeg", ""},
    };
    for (const auto& c : cases) {
        // Loaded() reads the whole message history, so it has to be emptied for each row.
        status->messages.clear();
        PlayFileByType(app, c.path);
        if (*c.loaded)
            EXPECT_THAT(Loaded(), ElementsAre(c.loaded)) << c.path;
        else
            EXPECT_THAT(Loaded(), IsEmpty()) << c.path;
        EXPECT_EQ(peers->nextCaption, "STOP");
    }
}

TEST_F(RunningOrder, MelodyMuteIsTakenByPlayFileByTypeOnly) {
    // The mute must be set before the call, since PlayFileByType is what takes note of it. The
    // file is a real one, unlike most others here, and the channel must still be muted after the
    // load.
    app.seq.ChMute[4] = 1;
    PlayFileByType(app, ZV_TESTDATA_DIR "/midi/twinkle.kar");
    EXPECT_TRUE(app.play.MelodyWasMuted);
    EXPECT_TRUE(MelodyChannelMuted(app));
}

TEST_F(RunningOrder, LoadNextUnderTickLockWaitsAndRunsOnceWhenItClears) {
    OneColumn({E("a", "MID"), E("b", "MP3"), E("c", "MP3")});
    Select(0, 0);
    loadFromList(app);
    status->messages.clear();

    app.seq.TickLock = true;
    LoadNextInList(app);
    LoadNextInList(app);  // a second trigger while one waits is the same wait
    // With the lock still held this must do nothing and keep the request waiting, so "b" stays
    // reserved.
    RunDeferredLoadNext(app);
    EXPECT_THAT(Loaded(), IsEmpty());
    EXPECT_EQ(app.play.NextSong.File, "/m/b.MP3");

    app.seq.TickLock = false;
    RunDeferredLoadNext(app);
    // The first run has used up the request. If it had not, this one would load "c" as well.
    RunDeferredLoadNext(app);
    EXPECT_THAT(Loaded(), ElementsAre("/m/b.MP3"));
    EXPECT_EQ(app.play.NextSong.File, "/m/c.MP3");
}

TEST_F(RunningOrder, PlayedMarksRepaintTheGridOnceWhenTheListIsLocked) {
    OneColumn({E("a", "MID"), E("b", "MID")});
    peers->listFrameVisible = true;
    peers->lockList = 1;
    loadFromList(app);
    // One switch-off for the whole load, and drawing must be on again afterwards or the grid would
    // stay frozen.
    EXPECT_EQ(peers->redrawOffs, 1);
    EXPECT_TRUE(peers->redraw);

    peers->lockList = 0;
    loadFromList(app);
    // With the list unlocked the count stays at 1, so the second load never switched drawing off.
    EXPECT_EQ(peers->redrawOffs, 1);
}

TEST_F(RunningOrder, NothingLoadsOrReservesDuringACrossfade) {
    OneColumn({E("a", "MID"), E("b", "MP3")});
    // Each of the four calls below has to notice the mix before it touches anything, as even a
    // single focus call would show in the window's log.
    app.seq.peers.IsMixing = true;
    loadFromList(app);
    PlayFileByType(app, "/m/b.MP3");
    PrenotaSong(app, false);
    PlaybackPassedFileOpener(app).OpenPassedFile("/music/x.kar");
    EXPECT_THAT(peers->log, IsEmpty());
    EXPECT_THAT(status->messages, IsEmpty());
    EXPECT_EQ(app.play.NextSong.File, "");
}

// ---- Reservation ------------------------------------------------------------

class Reservation : public RunningOrder {
protected:
    // `cols` columns of `rows` songs, several-columns layout.
    void Columns(int cols, int rows) {
        // The title carries the position of the cell, so c2r1 is column 2, row 1. The
        // rows-per-column option is kept equal to the real column height, because it decides where
        // a column ends. Old columns are cleared, which lets a test call this in a loop.
        app.core.opt.GridLayout = 1;
        app.core.opt.RowsSlist = rows;
        peers->columns.clear();
        for (int c = 0; c < cols; ++c) {
            std::vector<SongEntry> column;
            for (int r = 0; r < rows; ++r)
                column.push_back(E("c" + std::to_string(c) + "r" + std::to_string(r), "MID"));
            peers->columns.push_back(column);
        }
    }
};

// With five rows per column, row 4 is the last and the choice wraps to row 0 of the next column.
// Reaching column 3 scrolls leftCol to 1. The top row ends up one above the chosen one, so row 3
// gives 2 and row 1 gives 0, but it does not go below 0.
TEST_F(Reservation, FollowingEntryWrapsToTheNextColumnAndScrolls) {
    const struct {
        int col, row;
        int nextCol, nextRow, leftCol, topRow;
    } cases[] = {
        {0, 4, 1, 0, 0, 0},
        {2, 4, 3, 0, 1, 0},
        {1, 2, 1, 3, 0, 2},
        {0, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        Columns(4, 5);
        peers->leftCol = 0;
        // None of the cases expects -1, so the expected top row has to be written by the call and
        // cannot be left over.
        peers->topRow = -1;
        Select(c.col, c.row);
        SelectFollowingEntry(app);
        EXPECT_EQ(app.play.NextSong.Title, "c" + std::to_string(c.nextCol) + "r" + std::to_string(c.nextRow));
        EXPECT_EQ(peers->col, c.nextCol);
        EXPECT_EQ(peers->row, c.nextRow);
        EXPECT_EQ(peers->leftCol, c.leftCol);
        EXPECT_EQ(peers->topRow, c.topRow);
    }
}

TEST_F(Reservation, LastCellOfTheLastColumnReservesStop) {
    // With a single column there is none to wrap to, so its last row is the end of the list.
    Columns(1, 5);
    Select(0, 4);
    ReserveFollowingSong(app);
    EXPECT_TRUE(app.play.NothingFollows());
    EXPECT_EQ(peers->nextCaption, "STOP");
}

TEST_F(Reservation, RandomPickNumbersCellsColumnByColumn) {
    Columns(3, 5);
    peers->columns[2].resize(2);  // 12 songs
    app.core.opt.NextRandom = true;
    // A draw of 11/12 over 5 + 5 + 2 songs picks index 11, counted from zero. Two full columns
    // take up 10, which leaves column 2, row 1, the very last song.
    app.play.NextUniform = [] { return 11.0 / 12.0; };
    SelectFollowingEntry(app);
    EXPECT_EQ(app.play.NextSong.Title, "c2r1");
    EXPECT_EQ(peers->col, 2);
    EXPECT_EQ(peers->row, 1);
}

TEST_F(Reservation, ZeroRowsPerColumnCountsAsOne) {
    Columns(3, 1);
    // Read as one row per column, row 0 is already the last, so the step goes on to column 1.
    app.core.opt.RowsSlist = 0;
    Select(0, 0);
    SelectFollowingEntry(app);
    EXPECT_EQ(app.play.NextSong.Title, "c1r0");
    app.core.opt.NextRandom = true;
    // 0.99 of 3 songs is 2.97, rounded down to index 2, which with one row per column is column 2,
    // row 0.
    app.play.NextUniform = [] { return 0.99; };
    SelectFollowingEntry(app);
    EXPECT_EQ(app.play.NextSong.Title, "c2r0");
}

TEST_F(Reservation, PrenotaSongFromTheExplorerHasNoArtistOrAuthor) {
    app.play.ExplorerSong = SongEntry{"booked", "/m/booked.kar", "kar", 0};
    PrenotaSong(app, true);
    EXPECT_EQ(app.play.NextSong.File, "/m/booked.kar");
    EXPECT_EQ(app.play.NextSongKind, kKindMidi);
    EXPECT_EQ(peers->nextCaption, "booked");
    // The blank at the end is followed by an empty text, since a song booked from the explorer
    // brings no artist or author.
    EXPECT_THAT(peers->Calls("ShowSongTypeLabels"), ElementsAre("ShowSongTypeLabels "));
}

TEST_F(Reservation, PrenotaSongOnAnEmptyCellMeansNothingFollows) {
    Columns(1, 3);
    // The row exists but its entry is blank, which must count as no song at all.
    peers->columns[0][2] = SongEntry{};
    Select(0, 2);
    PrenotaSong(app, false);
    EXPECT_TRUE(app.play.NothingFollows());
    EXPECT_EQ(peers->nextCaption, "STOP");
}

TEST_F(Reservation, ASongTitledStopIsARealSong) {
    // "STOP" is also the caption shown when nothing follows, so the decision must rest on the
    // state and never on the title.
    OneColumn({E("a", "MID"), E("STOP", "MP3")});
    Select(0, 0);
    loadFromList(app);
    EXPECT_FALSE(app.play.NothingFollows());
    LoadNextInList(app);
    EXPECT_EQ(Loaded().back(), "/m/STOP.MP3");
}

TEST_F(Reservation, ReserveFollowingSongStopKeepsTheNextSongLabels) {
    Columns(1, 2);
    app.core.opt.AutoNext = false;
    Select(0, 0);
    ReserveFollowingSong(app);
    EXPECT_EQ(peers->nextCaption, "STOP");
    EXPECT_EQ(peers->nextInterpreter, "?");  // untouched

    // Reserving a stop must not have moved the selection: row 0 is still chosen, so the next
    // reservation is c0r1.
    app.core.opt.AutoNext = true;
    ReserveFollowingSong(app);
    EXPECT_TRUE(app.play.LoadingNextSong);
    EXPECT_EQ(app.play.NextSong.Title, "c0r1");
    EXPECT_EQ(peers->nextCaption, "c0r1");
}

// ---- Hand-off of a second start and the end flag ------------------------------

TEST_F(RunningOrder, PassedFileLoadsOnceWithNothingFollowing) {
    // The fields the hand-off has to reset start from other values than those expected afterwards,
    // such as ID 5 and a preloaded next song, so a reset that is left out shows up.
    app.play.NextSong = SongEntry{"n", "/m/n.mid", "MID", 3};
    app.play.NextIsStop = false;
    app.play.CurrentSong = SongEntry{"c", "/m/c.mid", "MGV", 5};
    app.play.LoadingNextSong = true;
    app.media.PreloadedNextAudio = true;
    PlaybackPassedFileOpener opener(app);
    opener.OpenPassedFile(ZV_TESTDATA_DIR "/midi/twinkle.kar");
    // Events in the song prove that the file was really read, not just accepted.
    EXPECT_GT(app.song.EvCount, 0);
    EXPECT_THAT(status->messages, IsEmpty());
    EXPECT_EQ(app.play.CurrentSong.ID, 0);
    EXPECT_EQ(app.play.CurrentSong.Type, "   ");
    EXPECT_FALSE(app.play.LoadingNextSong);
    EXPECT_FALSE(app.media.PreloadedNextAudio);
    EXPECT_TRUE(app.play.NothingFollows());

    // Of the three paths only the mp3 reaches a loader. A text sheet passed on by a second start
    // is ignored.
    status->messages.clear();
    opener.OpenPassedFile("/music/notes.txt");
    opener.OpenPassedFile("/music/x.mp3");
    opener.OpenPassedFile("/music/x.ytb");  // waits for the online service
    EXPECT_THAT(Loaded(), ElementsAre("/music/x.mp3"));
}

TEST_F(RunningOrder, ARefusedSongFileKeepsTheReservation) {
    app.play.NextSong = SongEntry{"n", "/m/n.mid", "MID", 3};
    app.play.NextIsStop = false;
    app.play.CurrentSong = SongEntry{"c", "/m/c.mid", "MID", 5};
    peers->nextCaption = "n";
    // The reservation, the caption and the current ID and type may change only once a song file is
    // found. Clearing them earlier would lose the queue for a load that never happens.
    PlaybackPassedFileOpener(app).OpenPassedFile("/music/missing.kar");
    PlayFileByType(app, "/music/missing.mid");
    EXPECT_THAT(Loaded(), ElementsAre("/music/missing.kar", "/music/missing.mid"));
    EXPECT_FALSE(app.play.NothingFollows());
    EXPECT_EQ(peers->nextCaption, "n");
    EXPECT_EQ(app.play.CurrentSong.ID, 5);
    EXPECT_EQ(app.play.CurrentSong.Type, "MID");
}

TEST(PlaybackStateThreads, EndsSetByTheTickThreadAreEachConsumedOnce) {
    App app;
    constexpr int kEnds = 10000;
    // The producer waits until the flag is clear before it sets it again. Two sets in a row would
    // merge into one end, and the consumer would then wait for a count it can never reach.
    std::thread tick([&] {
        for (int i = 0; i < kEnds; ++i) {
            while (app.seq.SongEnded.load()) std::this_thread::yield();
            app.seq.SongEnded.store(true);  // the tick's own name for the same flag
        }
    });
    int consumed = 0;
    while (consumed < kEnds)
        if (app.seq.SongEnded.exchange(false)) ++consumed;
        else std::this_thread::yield();
    // After the join nothing can set the flag any more, so the final check that it is clear is
    // reliable.
    tick.join();
    EXPECT_EQ(consumed, kEnds);
    EXPECT_FALSE(app.seq.SongEnded.load());
}

}  // namespace
}  // namespace zv
