// The Standard MIDI File reader and the MIDIFile facade: what real files in
// the wild do that must load, and what must be refused without a crash.

#include "platform/midifile/midi_file.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "tests/song/song_test_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zv {
namespace {

using platform::ReadSmf;
using platform::SmfFile;
using platform::SmfStatus;
using test::Smf;
using test::Track;

// Copies an event's data into a string, so that it can be compared with expected bytes, zeros
// included. Track and event count from 0 here, unlike in the MIDIFile facade.
std::string Data(const SmfFile& f, int track, int ev) { return std::string(f.Data(f.tracks[track].events[ev])); }

TEST(SmfReader, RunningStatusSurvivesMetaAndSysex) {
    Track t;
    // The last note has no status byte of its own. The reader has to take 0x90 from the first
    // note, across the meta event and the SysEx between them.
    t.Ev(0, {0x90, 60, 100}).Meta(0, 1, "x").Sysex(0, 0xF0, "\x7E\x7F\x09\x01\xF7").Ev(10, {62, 90}).End();
    SmfFile f;
    ASSERT_EQ(ReadSmf(Smf(0, 96, {t}), f).status, SmfStatus::Ok);
    const auto& ev = f.tracks[0].events;
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[3].status, 0x90);
    EXPECT_EQ(ev[3].data1, 62);
    EXPECT_EQ(ev[3].data2, 90);
    EXPECT_EQ(ev[3].tick, 10);
}

TEST(SmfReader, SysexPacketsJoinAndEscapesStay) {
    Track t;
    // The F0 packet does not end in F7 and so stays open. The next packet completes it, and the
    // last one finds nothing open. Their times add up to 5, 12 and 15.
    t.Sysex(5, 0xF0, std::string("\x43\x12\x00", 3)).Sysex(7, 0xF7, "\x43\xF7").Sysex(3, 0xF7, "\xF8").End();
    SmfFile f;
    ASSERT_EQ(ReadSmf(Smf(0, 96, {t}), f).status, SmfStatus::Ok);
    const auto& ev = f.tracks[0].events;
    // The joined SysEx, the escape and the end of track.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].status, 0xF0);
    EXPECT_EQ(ev[0].tick, 5);   // the joined event keeps the F0 packet's time
    EXPECT_EQ(Data(f, 0, 0), std::string("\x43\x12\x00\x43\xF7", 5));
    EXPECT_EQ(ev[1].status, 0xF7);   // a packet with no open SysEx is an escape
    EXPECT_EQ(Data(f, 0, 1), "\xF8");
    EXPECT_EQ(ev[1].tick, 15);
}

TEST(SmfReader, Format2TracksFollowEachOther) {
    Track a, b;
    a.Ev(100, {0x90, 60, 1}).End();
    b.Ev(10, {0x90, 61, 1}).End();
    SmfFile f;
    ASSERT_EQ(ReadSmf(Smf(2, 96, {a, b}), f).status, SmfStatus::Ok);
    // The first track ends at tick 100, so the second one's event at 10 lands on 110.
    EXPECT_EQ(f.tracks[1].events[0].tick, 110);
}

TEST(SmfReader, ToleratesUnknownChunksCountsAndMissingEnd) {
    Track a, b;
    a.Ev(0, {0x90, 60, 0});   // velocity-0 note-on and no end-of-track
    b.Ev(0, {0xC0, 5}).End();
    // The header promises three tracks, but two follow, with an unknown chunk between them and
    // four loose bytes after them. The tracks found count, not the number promised.
    std::string bytes = test::Chunk("MThd", std::string("\0\1\0\3\0\x60", 6)) + test::Chunk("MTrk", a.b) +
                        test::Chunk("XFIH", "junk") + test::Chunk("MTrk", b.b) + "tail";
    SmfFile f;
    auto r = ReadSmf(bytes, f);
    ASSERT_EQ(r.status, SmfStatus::Ok) << r.Message();
    ASSERT_EQ(f.tracks.size(), 2u);
    EXPECT_FALSE(f.tracks[0].hasEndOfTrack);
    // The reader keeps a note-on with velocity 0 as it stands and does not turn it into a
    // note-off.
    EXPECT_EQ(f.tracks[0].events[0].status, 0x90);
    EXPECT_EQ(f.tracks[0].events[0].data2, 0);
    EXPECT_EQ(f.tracks[1].events[0].status, 0xC0);
    EXPECT_EQ(f.tracks[1].events[0].data1, 5);
}

TEST(SmfReader, LastChunkCutShortKeepsCompleteEvents) {
    Track t;
    t.Ev(0, {0x90, 60, 100}).Ev(10, {0x80, 60, 0}).Ev(10, {0x90, 62, 100}).End();
    std::string bytes = Smf(0, 96, {t});
    // Four of the five bytes are the end-of-track event, and the fifth is the velocity of the
    // third note.
    bytes.resize(bytes.size() - 5);   // cuts into the third note
    SmfFile f;
    auto r = ReadSmf(bytes, f);
    EXPECT_EQ(r.status, SmfStatus::Truncated);
    ASSERT_EQ(f.tracks[0].events.size(), 2u);
    // Each complete event takes four bytes, one for the time and three for the message: 14 + 8 + 8
    // = 30, the end of the last one kept.
    EXPECT_EQ(r.offset, 14u + 8u + 8u);   // header, chunk head, two events
    EXPECT_EQ(r.Message(), "Damaged MIDI file (loaded up to byte 30)");
}

TEST(SmfReader, RefusesMalformedFiles) {
    Track good;
    good.Ev(0, {0x90, 60, 100}).End();
    auto hdr = [](const std::string& six) { return test::Chunk("MThd", six); };
    // Format 0, one track, 96 ticks per quarter note: a valid header, so these cases fail for what
    // follows it.
    std::string fmt0 = std::string("\0\0\0\1\0\x60", 6);
    struct Case {
        const char* name;
        std::string bytes;
        SmfStatus status;
        const char* what;
    } cases[] = {
        {"riff", "RIFF\0\0\0\0RMIDdata", SmfStatus::NotSmf, ""},
        {"empty", "", SmfStatus::NotSmf, ""},
        {"short header", test::Chunk("MThd", std::string("\0\0\0\1", 4)) + test::Chunk("MTrk", good.b),
         SmfStatus::Damaged, "header under 6 bytes"},
        {"division 0", hdr(std::string("\0\0\0\1\0\0", 6)) + test::Chunk("MTrk", good.b), SmfStatus::Damaged,
         "division 0"},
        {"no track", hdr(fmt0) + test::Chunk("XFIH", "abc"), SmfStatus::Damaged, "no track chunk"},
        {"header past end", "MThd" + test::Be32(100) + fmt0, SmfStatus::Damaged, "chunk past the end of the file"},
        {"long number", hdr(fmt0) + test::Chunk("MTrk", std::string("\x81\x81\x81\x81\x01\x90\x3C\x40", 8)),
         SmfStatus::Damaged, "variable-length number over 4 bytes"},
        {"no running status", hdr(fmt0) + test::Chunk("MTrk", std::string("\x00\x3C\x40", 3)), SmfStatus::Damaged,
         "data byte without status"},
        {"event past chunk", hdr(fmt0) + test::Chunk("MTrk", std::string("\x00\x90\x3C", 3)) + test::Chunk("MTrk", good.b),
         SmfStatus::Damaged, "event past its chunk"},
        {"meta past chunk", hdr(fmt0) + test::Chunk("MTrk", std::string("\x00\xFF\x01\x09" "ab", 6)) +
                                test::Chunk("MTrk", good.b),
         SmfStatus::Damaged, "event past its chunk"},
        {"status in data", hdr(fmt0) + test::Chunk("MTrk", std::string("\x00\x90\x3C\x90", 4)), SmfStatus::Damaged,
         "status byte inside a channel message"},
        {"over a day", hdr(fmt0) + test::Chunk("MTrk", Track().Tempo(0, 0xFFFFFF).Ev(0x0FFFFFFF, {0x90, 1, 1}).End().b),
         SmfStatus::Damaged, "event later than 24 hours"},
    };
    // In both cases of an event past its chunk a good track follows. That sets them apart from a
    // file cut short in its last chunk, which is loaded as far as it goes.
    for (const auto& c : cases) {
        SmfFile f;
        auto r = ReadSmf(c.bytes, f);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.what, c.what) << c.name;
        // A refused file must leave no tracks behind that a caller could take for a song.
        EXPECT_TRUE(f.tracks.empty() || r.Loaded()) << c.name;
    }
}

TEST(SmfReader, RefusesWhatCannotBeReadBeforeReading) {
    test::TempDir dir;
    SmfFile f;
    EXPECT_EQ(platform::ReadSmfPath(dir / "missing.mid", f).Message(), "Cannot read the file");
    EXPECT_EQ(platform::ReadSmfPath(dir.path, f).Message(), "Cannot read the file");   // a folder
    std::string fifo = dir / "pipe.mid";
    // Opening a pipe that has no writer waits for one, so the reader has to look at the kind of
    // file before it opens it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(platform::ReadSmfPath(fifo, f).Message(), "Cannot read the file");   // would block
    std::string big = dir / "big.mid";
    {
        std::ofstream o(big, std::ios::binary);
        o << "MThd";
    }
    // One byte over the limit. The start looks like a MIDI file, so the size alone must decide.
    std::filesystem::resize_file(big, platform::kMaxSmfBytes + 1);
    EXPECT_EQ(platform::ReadSmfPath(big, f).Message(), "MIDI file too large");
}

TEST(SmfWriter, WritesWhatTheReaderReadsBack) {
    // Ticks are counted from the start of the track, and the writer turns them into distances. The
    // last one is 200000 - 480 = 199520, which needs a number of three bytes in the file.
    std::vector<platform::SmfWriteEvent> t = {
        {0, 0xFF, 0x51, 0, std::string("\x07\xA1\x20", 3)},
        {0, 0xF0, 0, 0, std::string("\x41\x10\xF7", 3)},
        {480, 0x91, 64, 100, ""},
        {480, 0xC1, 7, 0, ""},
        {200000, 0x81, 64, 0, ""},
    };
    std::string bytes = platform::WriteSmf(480, {t});
    SmfFile f;
    ASSERT_EQ(ReadSmf(bytes, f).status, SmfStatus::Ok);
    EXPECT_EQ(f.format, 0);
    ASSERT_EQ(f.tracks[0].events.size(), 6u);   // with the added end-of-track
    EXPECT_EQ(f.tracks[0].events[4].tick, 200000);
    EXPECT_EQ(f.tracks[0].events[3].data1, 7);
    // The data come back without the F0, which is kept as the status, but with the closing F7.
    EXPECT_EQ(Data(f, 0, 1), std::string("\x41\x10\xF7", 3));
    EXPECT_TRUE(f.tracks[0].hasEndOfTrack);
}

TEST(MidiFileFacade, ReadsARealFileEventByEvent) {
    platform::MIDIFile m;
    m.SetFileName(test::TestData("/midi/lindaamiga.mid"));
    // Mode 1 reads the file named before, so the name has to be set first. Mode 2 at the end of
    // the test releases it again.
    ASSERT_TRUE(m.SetMode(1).Loaded());
    EXPECT_EQ(m.TrackCount(), 5);
    EXPECT_EQ(m.FileTempo(), 1000000u);
    EXPECT_EQ(m.TicksPerQuarter(), 480);
    EXPECT_EQ(m.TimeSigNumerator(), 2);
    // The lower number of the time signature is stored as a power of two: 2 means 2 * 2 = 4, so
    // this song is in 2/4.
    EXPECT_EQ(m.TimeSigPower(), 2);
    // Tracks and events are selected by numbers from 1, so the last event is TrackEventCount().
    m.SelectTrack(1);
    EXPECT_EQ(m.TrackEventCount(), 47);
    m.SelectEvent(1);
    EXPECT_EQ(m.Status(), 0xFF);
    m.SelectEvent(m.TrackEventCount() + 1);   // past the end: all zero
    EXPECT_EQ(m.Status(), 0);
    EXPECT_EQ(m.Data1(), 0);
    EXPECT_EQ(m.DeltaTicks(), 0u);
    EXPECT_EQ(m.MetaText(), "");
    m.SetFileTempo(600000);
    EXPECT_EQ(m.FileTempo(), 600000u);
    // The sum over the five tracks, with 47 events in the selected one. The count covers the whole
    // file, whichever track is selected.
    EXPECT_EQ(m.TotalEventCount(), 47 + 434 + 295 * 3);
    m.SetMode(2);   // done: the data are released
    EXPECT_FALSE(m.IsOpen());
    EXPECT_EQ(m.TrackCount(), 0);
}

TEST(MidiFileFacade, KeySignatureTempoAndSysexOfTheCurrentEvent) {
    Track t;
    // The byte FE is a signed number, -2, which means two flats. The second byte is 1 for a minor
    // key.
    t.Tempo(0, 600000).Meta(0, 0x59, std::string("\xFE\x01", 2)).Sysex(10, 0xF0, "\x41\xF7").End();
    platform::MIDIFile m;
    ASSERT_TRUE(m.ReadBuffer(Smf(0, 120, {t})).Loaded());
    m.SelectTrack(1);
    m.SelectEvent(2);
    EXPECT_EQ(m.KeySigSharps(), -2);
    EXPECT_EQ(m.KeySigMinor(), 1);
    m.SelectEvent(3);
    EXPECT_EQ(m.SysExData(), "\x41\xF7");
    EXPECT_EQ(m.DeltaTicks(), 10u);
    // The tempo was set by event 1 and still holds at event 3, which is not a tempo event itself.
    EXPECT_EQ(m.TempoInEffect(), 600000u);
    // Counts events over all tracks. With a single track, number 4 is its last event, the end of
    // track with type 2F.
    m.SelectEventAcross(4);
    EXPECT_EQ(m.Data1(), 0x2F);
}

TEST(MidiFileFacade, AFailedReadIsAResultNotAnException) {
    platform::MIDIFile m;
    m.SetFileName("/nonexistent/zv/song.mid");
    platform::SmfResult r;
    EXPECT_NO_THROW(r = m.SetMode(1));
    EXPECT_FALSE(r.Loaded());
    EXPECT_EQ(m.TrackCount(), 0);
    // After a failed read the getters give zero, so callers must check Loaded() before dividing by
    // the tempo or the ticks.
    EXPECT_EQ(m.FileTempo(), 0u);
    EXPECT_EQ(m.TicksPerQuarter(), 0);
}

TEST(MidiFileFacade, ReloadGivesAFreshInstance) {
    App app;
    platform::MIDIFile* before = app.song.handleMidi.MIDIFile1.get();
    // Marks the old instance. A new object may get the address of the old one, so the cleared flag
    // shows the change where comparing pointers could not.
    before->ResetFlag = true;
    ReloadMidiFileForm(app);
    EXPECT_NE(app.song.handleMidi.MIDIFile1.get(), nullptr);
    EXPECT_FALSE(app.song.handleMidi.MIDIFile1->ResetFlag);
}

}  // namespace
}  // namespace zv
