// The library's Songs table as the settings store reads it: the 40 columns
// in their fixed order (merges and imports copy by position), the byte cells
// as BLOBs, and what a row made with its identity cells alone loads as.

#include "songsettings/song_rows.h"
#include "songsettings/songs_cell_codec.h"
#include "tests/songsettings/song_table_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::songset {
namespace {

using test::SongTableRig;

TEST(SongsTable, ColumnsInTheirFixedOrderWithByteCellsAsBlobs) {
    SongTableRig r;
    const std::vector<std::string> want{
        "ID",       "Songlist", "Title",    "Interpreter", "Author",   "File",     "Type",     "Karaoke",
        "Tempo",    "ChOff",    "TempoP",   "Transpose",   "Volume",   "Media",    "TextFile", "Ordine",
        "Extra1",   "Extra2",   "Locators", "Extra3",      "VolEx1",   "VolEx2",   "DrumEx1",  "TrackVol",
        "TrackOut", "TrackPan", "TrackRev", "TrackCho",    "TrackKey", "TrackTim", "TrackCut", "TrackAtk",
        "TrackRel", "TrackDec", "TrackMod", "TrackMDL",    "TrackMFQ", "TrackPCG", "TrackBANK", "DrumEdit"};
    std::vector<std::string> names;
    SQLite::Statement q(r.Db(), "PRAGMA table_info(Songs)");
    while (q.executeStep()) {
        const std::string name = q.getColumn(1).getString();
        names.push_back(name);
        // rfind with position 0 is a prefix test, so the 16 Track columns are held to BLOB along
        // with the three named ones; VolEx1, VolEx2 and Extra2 are not.
        const bool bytes = name.rfind("Track", 0) == 0 || name == "DrumEdit" || name == "DrumEx1" || name == "Extra1";
        if (bytes) {
            EXPECT_EQ(q.getColumn(2).getString(), "BLOB") << name;
        }
    }
    EXPECT_EQ(names, want);
}

TEST(SongsTable, ANewRowLoadsTheNeutralValues) {
    SongTableRig r;
    const auto id = r.AddSong("New", "/n.mid", "MID");
    // Cell prints bytes as hex, two digits each, so 32 F digits mean 16 bytes of FF; the 64 in the
    // next loop mean 32 bytes.
    for (const char* c : {"TrackVol", "TrackOut", "TrackPan", "TrackPCG", "TrackKey", "TrackMFQ"})
        EXPECT_EQ(r.Cell(id, c), "blob:" + std::string(32, 'F')) << c;
    for (const char* c : {"TrackBANK", "DrumEdit", "DrumEx1"}) EXPECT_EQ(r.Cell(id, c), "blob:" + std::string(64, 'F')) << c;
    EXPECT_EQ(r.Cell(id, "Extra1"), "blob:FFFFFFFF");
    EXPECT_EQ(r.Cell(id, "Extra2"), "integer:0");
    EXPECT_EQ(r.Cell(id, "Locators"), "integer:0");
    EXPECT_EQ(r.Cell(id, "Transpose"), "integer:0");
    // Empty text and NULL both leave nothing after the colon, so only the type prefix tells them
    // apart.
    EXPECT_EQ(r.Cell(id, "ChOff"), "text:");
    EXPECT_EQ(r.Cell(id, "Volume"), "integer:100");
    EXPECT_EQ(r.Cell(id, "Tempo"), "null:");
    EXPECT_EQ(r.Cell(id, "TempoP"), "null:");

    // From here the same row goes through the store's reader and decoders, which checks what the
    // defaults mean and not just how they are stored.
    const ReadResult row = ReadSongRow(r.app, RowRead::MidiLoad, id);
    ASSERT_EQ(row.status, ReadStatus::Found);
    EXPECT_EQ(DecodeExtra1(row.row["Extra1"]), "-");
    EXPECT_EQ(LoadedVolume(DecodeNumber(row.row["Volume"])), 100);
    EXPECT_DOUBLE_EQ(DecodeMidiTempo(DecodeNumber(row.row["Tempo"]), DecodeNumber(row.row["TempoP"])).factor, 1.0);
    // Each stored byte is FF, yet the 75 passed in is what comes back at index 16.
    EXPECT_EQ(DecodeTrackVol(row.row["TrackVol"], 75)[16], 75);
    // id is the key of the only song added, so id + 1 names no row.
    EXPECT_EQ(ReadSongRow(r.app, RowRead::MidiLoad, id + 1).status, ReadStatus::NoRow);
}

}  // namespace
}  // namespace zv::songset
