// A MIDI library song's stored settings: the load over the channel tables,
// the save into its row, and how both treat rows other versions left.

#include "songsettings/song_settings.h"

#include "media/media_state.h"
#include "media/song_kind.h"
#include "mixer/mixer_state.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_model.h"
#include "tests/songsettings/song_table_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

namespace zv::songset {
namespace {

using test::SongTableRig;

// Plays `id` as the current MIDI song and loads its settings.
void LoadMidi(SongTableRig& r, std::int64_t id) {
    // The kind must match the loader called: saving later reads the same ID and kind to decide
    // which columns to write.
    r.app.play.CurrentSong.ID = id;
    r.app.media.SongKind = kKindMidi;
    LoadMidiSongParameters(r.app);
}

// Gives n bytes of FF as SQL hex digits, two per byte. In the per-channel cells FF marks a channel
// with nothing stored, so FfHex(13) fills the last 13 of 16 channels.
std::string FfHex(int n) { return std::string(static_cast<std::size_t>(2 * n), 'F'); }

TEST(LoadMidiSongParameters, SongOutsideTheLibraryGetsTheNeutralState) {
    SongTableRig r;
    r.app.seq.settings.MasterTranspose = 2;
    // The state is filled with the remains of an earlier song first, so each neutral value below
    // shows a reset. Only the master transpose of 2 is meant to survive, as the song's transpose.
    r.app.seq.TickFactor = 1.4;
    r.app.seq.MidiMasterVolume = 30;
    r.app.seq.ChPan[3] = 5;
    r.app.songset.SongTitle = "old";
    r.app.songset.SongKey = "C";
    r.app.songset.SongMutedChannels = "2";
    LoadMidi(r, 0);
    EXPECT_EQ(r.app.seq.TickFactor.load(), 1.0);
    EXPECT_EQ(r.app.seq.SongTranspose, 2);
    EXPECT_EQ(r.app.seq.MidiMasterVolume, 100);
    EXPECT_EQ(r.app.seq.ChPan[3], 64);
    EXPECT_EQ(r.app.songset.SongTitle, "");
    EXPECT_EQ(r.app.songset.SongKey, "");
    EXPECT_EQ(r.app.songset.SongMutedChannels, "");
    EXPECT_EQ(r.view->vbkMic, 0);
    EXPECT_FALSE(r.view->heldDuringCall);
    EXPECT_TRUE(r.status->messages.empty());

    // The list's melody mute keeps the button pressed.
    r.app.song.MuteMelodyChannel = -1;
    LoadMidi(r, 0);
    EXPECT_EQ(r.view->vbkMic, 1);
    EXPECT_NE(r.app.seq.ChMute[4], 0);
}

TEST(SaveSongParameters, PerformersChangesRoundTrip) {
    SongTableRig r;
    const auto id = r.AddSong("Song", "/songs/a.mid", "MID");
    // This is the base that the tempo factor multiplies. With the factor 1.1 set below, 125 * 1.1
    // = 137.5 is stored as 137, so the reloaded factor is 137 / 125 = 1.096 and not exactly 1.1.
    r.Set(id, "Tempo", "125");
    r.Set(id, "Title", "'Song'");
    LoadMidi(r, id);
    // The performer's changes.
    SequencerState& s = r.app.seq;
    s.settings.MasterTranspose = 2;
    s.ChPan[3] = 20;
    // A pan is stored only when its by-user flag is set. Channel 3 then becomes the byte 0x15,
    // which is 20 + 1, and the channels without the flag get FF.
    s.ChPanByUser[3] = -1;
    s.ChMute[2] = -1;
    s.ChMute[10] = -1;
    // The row keeps the transpose without the master part: 5 - 2 = 3. Loading adds the master
    // back, so the same row follows a later change of the master transpose.
    s.SongTranspose = 5;
    s.TickFactor = 1.1;

    const SaveResult res = SaveSongParameters(r.app);
    ASSERT_EQ(res.outcome, SaveResult::Outcome::Saved) << res.reason;
    EXPECT_EQ(res.caption, "Virtually saved!  (Choff :2,10  Tempo :137  Key Transpose :3 Volume :100)");
    ASSERT_EQ(r.status->messages.size(), 1u);
    EXPECT_EQ(r.status->messages[0], res.caption);
    EXPECT_EQ(r.status->colours[0], r.app.core.opt.KarSungColor[0]) << "the confirmation is in the sung colour";
    EXPECT_EQ(r.Cell(id, "TrackPan"), "blob:FFFF15" + FfHex(13));
    // Cell puts the storage type before the value and shows text and blobs as hex. These four
    // bytes are the characters "2,10", the muted channels in rising order.
    EXPECT_EQ(r.Cell(id, "ChOff"), "text:" + std::string("322C3130"));
    EXPECT_EQ(r.Cell(id, "Transpose"), "integer:3");
    EXPECT_EQ(r.Cell(id, "TempoP"), "integer:137");

    // Reload from neutral: the same state comes back.
    LoadMidi(r, 0);
    // Confirms that the neutral load really wiped the pan; without this the 20 found after the
    // next load could simply have been left over.
    ASSERT_EQ(s.ChPan[3], 64);
    LoadMidi(r, id);
    EXPECT_EQ(s.ChPan[3], 20);
    // The by-user flag is not stored on its own. It comes back from the byte being something other
    // than FF, so channel 4, which was saved as FF, stays without it.
    EXPECT_NE(s.ChPanByUser[3], 0);
    EXPECT_EQ(s.ChPanByUser[4], 0);
    EXPECT_NE(s.ChMute[2], 0);
    EXPECT_NE(s.ChMute[10], 0);
    EXPECT_EQ(s.ChMute[3], 0);
    EXPECT_EQ(s.SongTranspose, 5);
    EXPECT_DOUBLE_EQ(s.TickFactor.load(), 137.0 / 125.0);
    EXPECT_EQ(r.app.songset.SongMutedChannels, "2,10");
    EXPECT_EQ(r.app.songset.SongTitle, "Song");
    EXPECT_EQ(r.view->keyLabel, "5");
    EXPECT_EQ(r.view->targetTempo, "137");
    EXPECT_FALSE(r.view->heldDuringCall);
}

// Two reasons end a save early: an ID of 0, and a kind that keeps no settings even though its row
// exists. This outcome is not a failure, so no message appears and the row stays the same.
TEST(SaveSongParameters, NothingToSaveLeavesTheRowAlone) {
    SongTableRig r;
    const auto id = r.AddSong("S", "/s.txt", "TXT");
    const auto before = r.Row(id);
    struct Row {
        std::int64_t id;
        int kind;
    } rows[] = {{0, kKindMidi}, {id, kKindSheet}, {id, kKindYoutube}, {id, kKindNone}};
    for (const Row& c : rows) {
        r.app.play.CurrentSong.ID = c.id;
        r.app.media.SongKind = c.kind;
        EXPECT_EQ(SaveSongParameters(r.app).outcome, SaveResult::Outcome::NothingToSave) << c.kind;
    }
    EXPECT_EQ(r.Row(id), before);
    EXPECT_TRUE(r.status->messages.empty());
}

// Which cells a save may change: the rest stays byte for byte.
TEST(SaveSongParameters, WritesExactlyItsColumns) {
    struct Case {
        int kind;
        bool ports;
        std::vector<std::string> changed;
    } cases[] = {
        {kKindMidi, false, {"TempoP", "ChOff", "Transpose", "Volume", "TrackVol", "TrackPan", "TrackRev", "TrackCho",
                            "TrackPCG", "TrackKey", "TrackCut", "TrackTim", "TrackAtk", "TrackRel", "TrackDec",
                            "TrackMod", "TrackMDL", "TrackMFQ", "TrackBANK", "DrumEdit", "Extra2", "DrumEx1"}},
        {kKindAudio, false, {"Transpose", "Volume", "TrackVol", "TrackOut", "TrackPan", "TrackRev", "TrackCho", "TempoP",
                             "DrumEx1"}},
        {kKindVideo, false, {"Transpose", "Volume", "TrackVol", "TrackOut", "TrackPan", "TrackRev", "TrackCho"}},
    };
    for (const Case& c : cases) {
        SongTableRig r;
        const auto id = r.AddSong("S", "/s", "MID");
        // A marker in every cell, so a rewrite shows even with equal values.
        for (const char* col :
             {"Songlist", "Title", "Interpreter", "Author", "File", "Type", "Karaoke", "Tempo", "ChOff", "TempoP",
              "Transpose", "Volume", "Media", "TextFile", "Ordine", "Extra1", "Extra2", "Locators", "Extra3", "VolEx1",
              "VolEx2", "DrumEx1", "TrackVol", "TrackOut", "TrackPan", "TrackRev", "TrackCho", "TrackKey", "TrackTim",
              "TrackCut", "TrackAtk", "TrackRel", "TrackDec", "TrackMod", "TrackMDL", "TrackMFQ", "TrackPCG",
              "TrackBANK", "DrumEdit"})
            r.Set(id, col, "'marker'");
        r.app.play.CurrentSong.ID = id;
        r.app.media.SongKind = c.kind;
        // A known base tempo lets the MIDI case work out TempoP, since the Tempo cell holds only
        // the marker text here. Tempo itself is not among the columns a save may change.
        r.app.songset.SongBaseTempo = 120;
        const auto before = r.Row(id);
        ASSERT_EQ(SaveSongParameters(r.app).outcome, SaveResult::Outcome::Saved);
        const auto after = r.Row(id);
        // The 39 columns filled above and the ID make 40. A column added to the table fails here,
        // so someone has to decide whether a save may write it.
        ASSERT_EQ(before.size(), 40u);
        std::vector<std::string> changed;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i]) changed.push_back(before[i].substr(0, before[i].find('=')));
        std::vector<std::string> want = c.changed;
        // The changes come in the table's column order and the expected names in the order of the
        // list above, so both are sorted before they are compared.
        std::sort(want.begin(), want.end());
        std::sort(changed.begin(), changed.end());
        EXPECT_EQ(changed, want) << "kind " << c.kind;
    }
    // With several MIDI outputs allowed, TrackOut is the 23rd.
    SongTableRig r;
    const auto id = r.AddSong("S", "/s", "MID");
    r.Set(id, "TrackOut", "'marker'");
    r.app.core.opt.AllowMultiMidiOut = true;
    r.app.play.CurrentSong.ID = id;
    r.app.media.SongKind = kKindMidi;
    // Ports are stored one higher than their number, so port 2 becomes the byte 03. The other 15
    // channels have no by-user flag and get FF.
    r.app.seq.ChannelPort[1] = 2;
    r.app.seq.ChPortByUser[1] = -1;
    ASSERT_EQ(SaveSongParameters(r.app).outcome, SaveResult::Outcome::Saved);
    EXPECT_EQ(r.Cell(id, "TrackOut"), "blob:03" + FfHex(15));
}

TEST(SaveSongParameters, AudioAndVideoValues) {
    SongTableRig r;
    const auto id = r.AddSong("S", "/s.mp3", "MP3");
    r.Set(id, "TempoP", "88");
    r.app.play.CurrentSong.ID = id;
    r.app.media.SongKind = kKindAudio;
    r.app.seq.settings.MasterTranspose = 1;
    r.app.media.AudioTranspose = 0;
    r.app.core.opt.AudioVol = 80;
    r.app.media.AudioTempoFactor = 0.93;
    // Audio songs reuse the track cells for decimal text, not channel bytes: -5 is written as the
    // characters 2D 35, and the vocal remover's 101 as 31 30 31. The 101 goes in as it stands,
    // without a limit at 100.
    r.app.mixer.EqBandValues = {-5, 0, 7};
    r.app.media.VocalRemoverLevel = 101;
    r.app.mixer.SongAudioGain = 150;
    SaveResult res = SaveSongParameters(r.app);
    EXPECT_EQ(res.caption, "Virtually saved!  (Key Transpose :-1  Volume :80)");
    EXPECT_EQ(r.Cell(id, "TempoP"), "integer:93");
    EXPECT_EQ(r.Cell(id, "TrackVol"), "blob:2D35");
    EXPECT_EQ(r.Cell(id, "TrackRev"), "blob:313031");
    EXPECT_EQ(r.Cell(id, "TrackCho"), "blob:313530");

    // A video keeps its TempoP and DrumEx1.
    const auto vid = r.AddSong("V", "/v.mp4", "MP4");
    r.Set(vid, "TempoP", "88");
    r.app.play.CurrentSong.ID = vid;
    r.app.media.SongKind = kKindVideo;
    // Taken before the save so that the video's untouched DrumEx1 can be compared with it. The
    // audio values set above are still in the state, so a save that wrote TempoP would replace the
    // 88 with 93.
    const std::string ex = r.Cell(vid, "DrumEx1");
    ASSERT_EQ(SaveSongParameters(r.app).outcome, SaveResult::Outcome::Saved);
    EXPECT_EQ(r.Cell(vid, "TempoP"), "integer:88");
    EXPECT_EQ(r.Cell(vid, "DrumEx1"), ex);
}

// A save that cannot be kept says so, and the row stays as it was.
TEST(SaveSongParameters, FailuresAreReportedAndKeepTheRow) {
    enum Fault { Deleted, Closed, ReadOnly, Locked, CommandBusy, CommitRefused };
    struct Case {
        Fault fault;
        // Compared only as the start of the reported text, because details may follow it. rfind
        // with position 0 matches at the very beginning or not at all.
        const char* reason;
    } cases[] = {
        {Deleted, "the song is no longer in the database"},
        {Closed, "the database is not open"},
        {ReadOnly, "the database reported an error"},
        {Locked, "the database is busy"},
        {CommandBusy, "the database is busy"},
        {CommitRefused, "the database reported an error"},
    };
    for (const Case& c : cases) {
        SongTableRig r;
        const auto id = r.AddSong("S", "/s.mid", "MID");
        // A second song for the final save, because in the Deleted case the first one has no row
        // left to write to.
        const auto other = r.AddSong("T", "/t.mid", "MID");
        r.app.play.CurrentSong.ID = id;
        r.app.media.SongKind = kKindMidi;
        // Gives the save something to change: this pan would be stored as 0B, so a row that is
        // still equal to its earlier copy shows that nothing was written.
        r.app.seq.ChPan[1] = 10;
        r.app.seq.ChPanByUser[1] = -1;
        const auto before = r.Row(id);
        std::unique_ptr<SQLite::Database> holder;
        switch (c.fault) {
        case Deleted: {
            SQLite::Statement del(r.Db(), "DELETE FROM Songs WHERE ID = ?1");
            del.bind(1, static_cast<std::int64_t>(id));
            del.exec();
            break;
        }
        case Closed: r.app.db.songDb.close(); break;
        // SQLite still reads in this mode but refuses every write, so the fault shows up at the
        // update and not when the row is looked up.
        case ReadOnly: r.Db().exec("PRAGMA query_only = ON"); break;
        case Locked:
            // A second connection holds the write lock (an import or a copy).
            holder = std::make_unique<SQLite::Database>(r.path, SQLite::OPEN_READWRITE);
            // IMMEDIATE takes the write lock at once; a plain BEGIN would wait until the first
            // write and leave the database free for the save under test.
            holder->exec("BEGIN IMMEDIATE");
            break;
        case CommandBusy: r.app.db.songDb.setBusy(true); break;
        case CommitRefused:
            // A commit hook that returns non-zero turns the COMMIT into a rollback. The update
            // itself succeeds here, so this case checks that success is reported only after the
            // commit.
            sqlite3_commit_hook(r.Db().getHandle(), [](void*) { return 1; }, nullptr);
            break;
        }
        const SaveResult res = SaveSongParameters(r.app);
        EXPECT_EQ(res.outcome, SaveResult::Outcome::Failed) << c.reason;
        EXPECT_EQ(res.reason.rfind(c.reason, 0), 0u) << res.reason;
        ASSERT_EQ(r.status->messages.size(), 1u) << c.reason;
        EXPECT_EQ(r.status->messages[0].rfind("Song settings NOT saved: " + std::string(c.reason), 0), 0u)
            << r.status->messages[0];
        EXPECT_EQ(r.status->messages[0].find("Virtually saved!"), std::string::npos);
        EXPECT_FALSE(r.app.core.debug.Entries().empty()) << c.reason;
        // The second connection has to give up its lock first, or the closing save of the other
        // song would find the database busy as well.
        if (holder) holder->exec("ROLLBACK");
        // Reopening comes before the clean-up below, which goes through the connection's handle
        // and needs it open. The other faults are then undone for every case, whether or not they
        // were set.
        if (c.fault == Closed) {
            ASSERT_TRUE(r.app.db.songDb.bind(r.path));
        }
        r.app.db.songDb.setBusy(false);
        sqlite3_commit_hook(r.Db().getHandle(), nullptr, nullptr);
        r.Db().exec("PRAGMA query_only = OFF");
        // Every fault but Deleted leaves a row to compare, and it must equal the copy taken before
        // the save, with no column half written.
        if (c.fault != Deleted) {
            EXPECT_EQ(r.Row(id), before) << c.reason;
        }
        // The connection is still usable afterwards.
        r.app.play.CurrentSong.ID = other;
        EXPECT_EQ(SaveSongParameters(r.app).outcome, SaveResult::Outcome::Saved) << c.reason;
    }
}

TEST(SaveSongParameters, ClampedValuesAreWrittenClamped) {
    SongTableRig r;
    const auto id = r.AddSong("S", "/s.mid", "MID");
    r.Set(id, "Volume", "150");
    r.Set(id, "Transpose", "12");
    // The sum 12 + 5 = 17 is limited to 12 on loading. Saving takes the master off again, 12 - 5 =
    // 7, so the row's 12 becomes 7 even though the performer changed nothing. The volume of 150
    // likewise turns into 100.
    r.app.seq.settings.MasterTranspose = 5;
    LoadMidi(r, id);
    EXPECT_EQ(r.app.seq.MidiMasterVolume, 100);
    EXPECT_EQ(r.app.seq.SongTranspose, 12);
    ASSERT_EQ(SaveSongParameters(r.app).outcome, SaveResult::Outcome::Saved);
    EXPECT_EQ(r.Cell(id, "Volume"), "integer:100");
    EXPECT_EQ(r.Cell(id, "Transpose"), "integer:7");
}

TEST(SaveSongParameters, MissingBaseTempoComesFromTheTempoMap) {
    SongTableRig r;
    const auto id = r.AddSong("S", "/s.mid", "MID");
    LoadMidi(r, id);
    ASSERT_EQ(r.app.songset.SongBaseTempo, 0);
    // The row has no Tempo, so the save takes the first tempo of the song's map as its base: 96 *
    // 1.5 = 144.
    r.app.song.TempoBpm[0] = 96;
    r.app.seq.TickFactor = 1.5;
    ASSERT_EQ(SaveSongParameters(r.app).outcome, SaveResult::Outcome::Saved);
    EXPECT_EQ(r.Cell(id, "TempoP"), "integer:144");
    EXPECT_EQ(r.app.songset.SongBaseTempo, 96);
    // The base found by the first save is kept, so a later change in the map has no effect. Taking
    // 200 as the base would store 300 in place of 144.
    r.app.song.TempoBpm[0] = 200;
    ASSERT_EQ(SaveSongParameters(r.app).outcome, SaveResult::Outcome::Saved);
    EXPECT_EQ(r.Cell(id, "TempoP"), "integer:144");
}

TEST(LoadMidiSongParameters, MalformedRowsStillLoad) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> cells;
        int master;
        double factor;
        int volume;
        int transpose;
    } cases[] = {
        {"every cell NULL",
         {{"Tempo", "NULL"}, {"ChOff", "NULL"}, {"TempoP", "NULL"}, {"Transpose", "NULL"}, {"Volume", "NULL"},
          {"Extra1", "NULL"}, {"Extra2", "NULL"}, {"Locators", "NULL"}, {"DrumEx1", "NULL"}, {"TrackVol", "NULL"},
          {"TrackPan", "NULL"}, {"TrackBANK", "NULL"}, {"DrumEdit", "NULL"}, {"Title", "NULL"}, {"Media", "NULL"}},
         0, 1.0, 100, 0},
        {"TempoP NULL", {{"Tempo", "120"}, {"TempoP", "NULL"}}, 0, 1.0, 100, 0},
        {"Tempo 0", {{"Tempo", "0"}, {"TempoP", "120"}}, 0, 1.0, 100, 0},
        {"Volume NULL", {{"Volume", "NULL"}}, 0, 1.0, 100, 0},
        {"Transpose text", {{"Transpose", "'abc'"}}, 0, 1.0, 100, 0},
        {"Transpose beyond the keys", {{"Transpose", "12"}}, 5, 1.0, 100, 12},
        {"junk everywhere",
         {{"Tempo", "'x'"}, {"TempoP", "-7"}, {"ChOff", "'a,,99,3'"}, {"Extra2", "1e30"}, {"TrackVol", "x'00'"},
          {"DrumEx1", "'short'"}, {"Extra1", "x'C3'"}, {"Title", "x'FF41'"}},
         0, 1.0, 100, 0},
        {"numbers as text and real", {{"Tempo", "'120'"}, {"TempoP", "132.0"}, {"Volume", "' 80 '"}}, 0, 1.1, 80, 0},
    };
    // A cell that cannot be used falls back to its neutral value by itself while the others still
    // count. A Tempo of 0 must not become a divisor and gives factor 1.0, whereas the text '120'
    // and the real 132.0 are good numbers and give 1.1.
    for (const Case& c : cases) {
        SongTableRig r;
        const auto id = r.AddSong("S", "/s.mid", "MID");
        for (const auto& [col, lit] : c.cells) r.Set(id, col, lit);
        r.app.seq.settings.MasterTranspose = c.master;
        LoadMidi(r, id);
        EXPECT_NEAR(r.app.seq.TickFactor.load(), c.factor, 1e-9) << c.what;
        EXPECT_EQ(r.app.seq.MidiMasterVolume, c.volume) << c.what;
        EXPECT_EQ(r.app.seq.SongTranspose, c.transpose) << c.what;
        // Bad cells are expected in old rows and load silently; the status message is kept for a
        // database that cannot be read at all.
        EXPECT_TRUE(r.status->messages.empty()) << c.what;
    }
}

TEST(LoadMidiSongParameters, UnreadableDatabaseLoadsNeutralAndSaysSo) {
    SongTableRig r;
    const auto id = r.AddSong("S", "/s.mid", "MID");
    // A value other than the neutral 100, so the checks can tell a failed read from a successful
    // one.
    r.Set(id, "Volume", "40");
    r.app.db.songDb.close();
    r.app.seq.ChPan[2] = 3;
    LoadMidi(r, id);
    EXPECT_EQ(r.app.seq.MidiMasterVolume, 100);
    EXPECT_EQ(r.app.seq.ChPan[2], 64);
    ASSERT_EQ(r.status->messages.size(), 1u);
    EXPECT_EQ(r.status->messages[0], "Song settings could not be read: the database is not open");

    // A broken table: the same.
    ASSERT_TRUE(r.app.db.songDb.bind(r.path));
    // Now the connection is open and the query itself fails. The outcome must match that of the
    // closed database: neutral values and one more message, which makes two.
    r.Db().exec("DROP TABLE Songs");
    LoadMidi(r, id);
    EXPECT_EQ(r.status->messages.size(), 2u);
    EXPECT_EQ(r.app.seq.MidiMasterVolume, 100);
}

TEST(LoadMidiSongParameters, IdWithoutARowIsNeutral) {
    SongTableRig r;
    r.app.seq.MidiMasterVolume = 20;
    // A missing row is not an error when loading: the song gets neutral values without a message.
    // Saving to a deleted song, in contrast, is reported as a failure.
    LoadMidi(r, 4711);
    EXPECT_EQ(r.app.seq.MidiMasterVolume, 100);
    EXPECT_TRUE(r.status->messages.empty());
}

TEST(LoadMidiSongParameters, ReservedSongTakesThePreparedValues) {
    for (bool melodyOff : {false, true}) {
        SongTableRig r;
        const auto id = r.AddSong("S", "/s.mid", "MID");
        r.Set(id, "Tempo", "100");
        r.Set(id, "TempoP", "120");
        r.Set(id, "Transpose", "3");
        // The row says the opposite of the prepared melody switch in both rounds, so the result
        // shows which one wins. With the switch on, channel 4 is muted despite an empty list; with
        // it off, the stored 4 is ignored.
        r.Set(id, "ChOff", melodyOff ? "''" : "'4'");
        r.app.play.LoadingNextSong = true;
        r.app.controls.NextSongTranspose = -2;
        // From the row the factor would be 120 / 100 = 1.2 and the transpose 3. The prepared 0.9
        // and -2 replace them, and the tempo shown is 100 * 0.9 = 90.
        r.app.controls.NextSongTempoFactor = 0.9;
        r.app.mixer.NextSongMelodyOff = melodyOff;
        // The reserved song's locators wait in the loop pair while another song plays. The load
        // moves them to the start and end locators that are checked below.
        r.app.song.LoopStartLocator = 2;
        r.app.song.LoopEndLocator = 5;
        LoadMidi(r, id);
        EXPECT_EQ(r.app.seq.SongTranspose, -2);
        EXPECT_DOUBLE_EQ(r.app.seq.TickFactor.load(), 0.9);
        EXPECT_EQ(r.app.seq.ChMute[4] != 0, melodyOff);
        EXPECT_EQ(r.view->vbkMic, melodyOff ? 1 : 0);
        EXPECT_FALSE(r.app.mixer.NextSongMelodyOff);
        EXPECT_FALSE(r.app.play.LoadingNextSong);
        EXPECT_EQ(r.app.song.StartLocator, 2);
        EXPECT_EQ(r.app.song.EndLocator.load(), 5);
        EXPECT_EQ(r.view->targetTempo, "90");
        EXPECT_EQ(r.app.songset.SongBaseTranspose, -2);
    }
}

TEST(LoadMidiSongParameters, EffectSlotsAndTheIdleLists) {
    Extras e;
    e.slots = {EffectSlot{40, 3}, EffectSlot{0, 1}, EffectSlot{0, 5}, EffectSlot{50, 2}};
    // The MIDI list leaves out the second slot, which has level 0 and effect 1, the first entry.
    // The third also has level 0 but keeps its call because its effect is 5. The media list holds
    // all four slots, and the second pair is addressed 16 higher, at 17.
    const std::vector<EffectCall> want{{false, 1, 3, 40}, {false, 17, 5, 0}, {true, 17, 2, 50}};
    EXPECT_EQ(MidiEffectCalls(e, 1), want);
    const std::vector<EffectCall> media{{false, 1, 3, 40}, {true, 1, 1, 0}, {false, 17, 5, 0}, {true, 17, 2, 50}};
    EXPECT_EQ(MediaEffectCalls(e, 1), media);

    SongTableRig r;
    const auto id = r.AddSong("S", "/s.mid", "MID");
    // Bytes 1 and 2 are the score tracks and byte 3, 0x50, is the second audio volume of 80. From
    // byte 5 on come four pairs of level and effect: 28 03 gives level 40 and list index 2, as the
    // stored effect counts from 1. A level of FF reads as 0.
    r.Set(id, "DrumEx1", "x'0203506428" "03FF010A0C6408" + FfHex(20) + "'");
    LoadMidi(r, id);
    EXPECT_EQ(r.view->effectLevel, (std::array<int, 4>{40, 0, 10, 100}));
    EXPECT_EQ(r.view->effectIndex, (std::array<int, 4>{2, 0, 11, 7}));
    EXPECT_FALSE(r.app.songset.EfxCombosIdle);
    EXPECT_EQ(r.app.core.opt.ScoreSheetTracks, (std::array<int, 2>{2, 3}));
    EXPECT_EQ(r.app.media.SecondAudioVolume, 80);
}

TEST(LoadMidiSongParameters, MediaCellDecidesVideoTrackOrPicture) {
    // The process number in the name keeps test runs that go on at the same time out of each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("zv_songset_media_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string mp3 = (dir / "track.mp3").string();
    std::ofstream(mp3) << "x";
    struct Case {
        std::string media;
        int videoOption;
        bool video, secondAudio;
        std::string secondPath, picture;
    } cases[] = {
        {mp3, 0, false, true, mp3, ""},
        {(dir / "missing.mp3").string(), 0, false, true, "", ""},
        {"C:\\clips\\back.avi", 4, false, false, "", ""},
        {"C:\\clips\\back.avi", 0, true, false, "", "C:\\clips\\back.avi"},
        {"/pics/cover.jpg", 0, false, false, "", "/pics/cover.jpg"},
        {(dir / "folder.MP3").string(), 0, false, true, "", ""},
        {"song.mid", 0, false, false, "", "song.mid"},
    };
    // A directory whose name ends like an audio file. The extension marks the song as having a
    // second audio track, in upper case too, but the path stays empty, just as for a missing file.
    std::filesystem::create_directories(dir / "folder.MP3");
    for (const Case& c : cases) {
        SongTableRig r;
        const auto id = r.AddSong("S", "/s.mid", "MID");
        r.Set(id, "Media", "'" + c.media + "'");
        // Option 4 keeps a video clip from being used at all, as background or as picture, while
        // option 0 allows it. Both flags start as true below, so the cases without a video also
        // prove that they get cleared.
        r.app.core.opt.VideoASSt = c.videoOption;
        // The song before had a background video.
        r.app.songset.SongMediaIsVideo = true;
        r.app.shell.view.VideoBackgroundActive = true;
        LoadMidi(r, id);
        EXPECT_EQ(r.app.songset.SongMediaIsVideo, c.video) << c.media;
        EXPECT_EQ(r.app.shell.view.VideoBackgroundActive, c.video) << c.media;
        EXPECT_EQ(static_cast<bool>(r.app.seq.peers.SecondTrackIsAudio), c.secondAudio) << c.media;
        EXPECT_EQ(r.app.media.SecondTrackPath, c.secondPath) << c.media;
        EXPECT_EQ(r.app.shell.view.SongMediaPath, c.picture) << c.media;
        // The cell's text is kept unchanged in every case, even when the file is missing or the
        // option turns it down.
        EXPECT_EQ(r.app.songset.DbSongMediaPath, c.media) << c.media;
    }
    std::filesystem::remove_all(dir);
}

TEST(LoadMidiSongParameters, LocatorsComeFromTheDatabaseOnlyWhenFound) {
    for (bool found : {false, true}) {
        SongTableRig r;
        // The 1 in the row only asks for a lookup. Both rounds log the same two calls, and the
        // flag follows whether that lookup found something.
        r.locatorRowFound = found;
        const auto id = r.AddSong("S", "/s.mid", "MID");
        r.Set(id, "Locators", "1");
        LoadMidi(r, id);
        EXPECT_EQ(r.app.song.LocatorsFromDatabase, found);
        EXPECT_EQ(r.log, (std::vector<std::string>{"ClearLocators", "LoadLocators " + std::to_string(id)}));
    }
}

TEST(LoadMidiSongParameters, ChannelCellsAndLocks) {
    SongTableRig r;
    const auto id = r.AddSong("S", "/s.mid", "MID");
    r.app.seq.settings.BaseMidiVol = 90;
    r.app.core.opt.AllowMultiMidiOut = true;
    r.app.seq.settings.DefaultPort = 1;
    // FF falls back to the base volume of 90, and 0x51 is 81, one above the volume of 80. The cell
    // has only two bytes; cells shorter than 16 channels are allowed, as TrackOut shows, where
    // channel 2 gets the default port 1.
    r.Set(id, "TrackVol", "x'FF51'");
    r.Set(id, "TrackOut", "x'03'");
    r.Set(id, "TrackPCG", "x'15FF'");
    // The cell holds 32 bytes, first the 16 bank MSBs and then the 16 LSBs, each stored one
    // higher: 09 gives 8 and 02 gives 1 for channel 1.
    r.Set(id, "TrackBANK", "x'09" + FfHex(15) + "02" + FfHex(15) + "'");
    // The channel transpose is stored around 64 and not one higher like its neighbours: 0x34 is
    // 52, and 52 - 64 = -12.
    r.Set(id, "TrackKey", "x'34'");
    r.Set(id, "TrackMFQ", "x'47'");
    // One bit per channel, counted from channel 1 at bit 0: 512 is bit 9, so channel 10 alone is
    // kept from transposing.
    r.Set(id, "Extra2", "512");
    // Each edit begins with the note, its replacement and the level. The level is stored as it is,
    // so 0x5A means 90, without the offset of one used in the channel cells.
    r.Set(id, "DrumEdit", "x'2426" "5AFF" + FfHex(28) + "'");
    LoadMidi(r, id);
    const SequencerState& s = r.app.seq;
    EXPECT_EQ(s.ChUserVolume[1], 90);
    EXPECT_EQ(s.ChUserVolume[2], 80);
    EXPECT_EQ(s.ChannelPort[1], 2);
    EXPECT_NE(s.ChPortByUser[1], 0);
    EXPECT_EQ(s.ChannelPort[2], 1);
    EXPECT_EQ(s.ChProgram[1], 20);
    EXPECT_NE(s.ChProgramByUser[1], 0);
    EXPECT_EQ(s.ChProgram[2], 254);
    EXPECT_EQ(s.ChBankMsb[1], 8);
    EXPECT_EQ(s.ChBankLsb[1], 1);
    EXPECT_EQ(s.ChTranspose[1], -12);
    EXPECT_EQ(s.ChModRate[1], 70);
    EXPECT_NE(s.ChNoTranspose[10], 0);
    EXPECT_EQ(s.ChNoTranspose[4], 0);
    EXPECT_EQ(r.app.songset.DrumEdits[1].Note, 0x24);
    EXPECT_EQ(r.app.songset.DrumEdits[1].Replacement, 0x26);
    EXPECT_EQ(r.app.songset.DrumEdits[1].Level, 90);
    // The maps change only when the set-up is sent.
    EXPECT_EQ(s.DrumNoteMap[0x24], 0x24);

    // Ports stay with the lock on.
    r.app.core.derived.LockChannelPorts = true;
    // With the lock on, this 6 has to survive the load; the row's byte 03 would otherwise set port
    // 2 again.
    r.app.seq.ChannelPort[1] = 6;
    LoadMidi(r, id);
    EXPECT_EQ(s.ChannelPort[1], 6);
}

// Random performer states: save, load, save again gives the same row.
TEST(SaveSongParameters, RandomStatesRoundTrip) {
    // A fixed seed makes a failing round come back on the next run. With another standard library
    // the drawn values may differ, since the standard does not fix how the distribution maps them.
    std::mt19937 rng(20261218);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        SongTableRig r;
        const auto id = r.AddSong("S", "/s.mid", "MID");
        r.Set(id, "Tempo", std::to_string(pick(40, 240)));
        r.app.core.opt.AllowMultiMidiOut = pick(0, 1) == 1;
        // Loading first sets the base tempo from the row and puts every field not drawn below into
        // its neutral state.
        LoadMidi(r, id);
        SequencerState& s = r.app.seq;
        for (int ch = 1; ch <= 16; ++ch) {
            s.ChUserVolume[ch] = pick(0, 100);
            s.ChPan[ch] = pick(0, 127);
            // Values are drawn without regard to their by-user flag on purpose. An unflagged pan
            // is saved as FF and comes back as the default, and the second save must then write FF
            // again.
            s.ChPanByUser[ch] = pick(0, 1) ? -1 : 0;
            s.ChReverb[ch] = pick(0, 127);
            s.ChReverbByUser[ch] = pick(0, 1) ? -1 : 0;
            s.ChProgram[ch] = pick(0, 127);
            s.ChProgramByUser[ch] = pick(0, 1) ? -1 : 0;
            s.ChBankMsb[ch] = static_cast<std::uint8_t>(pick(0, 3));
            s.ChTranspose[ch] = pick(-12, 12);
            s.ChCutoff[ch] = pick(0, 127);
            s.ChMute[ch] = pick(0, 3) == 0 ? -1 : 0;
            s.ChNoTranspose[ch] = pick(0, 3) == 0 ? -1 : 0;
            s.ChannelPort[ch] = pick(0, 3);
            s.ChPortByUser[ch] = pick(0, 1) ? -1 : 0;
        }
        s.SongTranspose = pick(-12, 12);
        s.MidiMasterVolume = pick(0, 100);
        // Factors run from 0.4 to 2.0 in steps of 0.02, so their product with the base tempo is
        // often no whole number and is cut to one by the first save.
        s.TickFactor = 1.0 + 0.02 * pick(-30, 50);
        r.app.songset.DrumEdits[static_cast<std::size_t>(pick(1, 8))].Level = static_cast<std::uint8_t>(pick(1, 200));
        r.view->effectLevel = {pick(0, 100), pick(0, 100), pick(0, 100), pick(0, 100)};
        r.view->effectIndex = {pick(-1, 11), pick(-1, 7), pick(-1, 11), pick(-1, 7)};
        ASSERT_EQ(SaveSongParameters(r.app).outcome, SaveResult::Outcome::Saved);
        const auto first = r.Row(id);
        LoadMidi(r, id);
        ASSERT_EQ(SaveSongParameters(r.app).outcome, SaveResult::Outcome::Saved);
        // Rows are compared and not states, because the first save may drop unflagged values and
        // fractions of the tempo. What it has written must then pass through a load and another
        // save without changing.
        EXPECT_EQ(r.Row(id), first) << "round " << round;
    }
}

}  // namespace
}  // namespace zv::songset
