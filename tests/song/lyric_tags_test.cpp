// Timed lyrics of audio files: SYLT frames, Lyrics3 blocks, the program's own
// blocks and side files, the detectors and the file search under them.

#include "core/core_state.h"
#include "song/file_search.h"
#include "song/lyric_tags.h"
#include "song/song_model.h"
#include "tests/song/song_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zv {
namespace {

// Splits a size into four groups of seven bits, highest first, with the top bit of each byte
// clear. For example, 257 = 2 * 128 + 1 becomes 0, 0, 2, 1. Bits above the 28th are dropped.
std::string SyncSafe(uint32_t v) { return {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)}; }
std::string Be32(uint32_t v) { return test::Be32(v); }

// An MPEG-1 Layer III frame header at 44.1 kHz: 1,152 samples, 26.12 ms.
const std::string kMpegFrame = std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');

// One timed syllable for SyltBody. The unit of time depends on the stamp format passed there:
// milliseconds for 2, MPEG frames for 1.
struct Entry {
    std::string text;   // already in the frame's encoding, without terminator
    uint32_t time;
};

// Builds the content of a SYLT frame without its frame header, so the same body can go into v2.2,
// v2.3 and v2.4 frames. A contentType other than 1 makes a frame that does not hold lyrics.
std::string SyltBody(int enc, int stampFormat, const std::vector<Entry>& entries, int contentType = 1) {
    // Encodings 1 and 2 are UTF-16, where a terminator takes two zero bytes; the others need one.
    std::string term = (enc == 1 || enc == 2) ? std::string(2, '\0') : std::string(1, '\0');
    std::string b;
    b.push_back(char(enc));
    b += "XXX";
    b.push_back(char(stampFormat));
    b.push_back(char(contentType));
    // The description is written as plain bytes in every encoding. Its four bytes are an even
    // number, so in UTF-16 the two-byte terminator after it still falls on a unit boundary.
    b += "desc" + term;
    for (const auto& e : entries) b += e.text + term + Be32(e.time);
    return b;
}

// A v2.3 tag as the program's own SYLT writer lays it out: CR line breaks,
// the trailer syllable and 256 zero bytes.
std::string WriterTag(const std::vector<Entry>& entries) {
    // Encoding 0 with stamp format 2, so the entry times are milliseconds.
    std::string body = SyltBody(0, 2, entries);
    body.erase(body.size() - 0);   // entries in place
    // The length is given because the text holds a zero byte, where a plain literal would end. The
    // four letters after that zero stand where an entry has its time stamp.
    body += std::string("\rSyncro by Zavora 7\0FFFF\r", 24) + std::string(256, '\0');
    // A v2.3 frame header has a plain 32-bit size and two flag bytes. The tag header below takes
    // its size in seven-bit groups instead.
    std::string frame = "SYLT" + Be32(uint32_t(body.size())) + std::string(2, '\0') + body;
    return std::string("ID3\3\0\0", 6) + SyncSafe(uint32_t(frame.size())) + frame;
}

// Puts a tag header before finished frames. The size counts the frames and not the ten header
// bytes. The flags byte applies to the whole tag: 0x80 says that it is unsynchronised.
std::string Tag(int major, const std::string& frames, int flags = 0) {
    return std::string("ID3") + char(major) + '\0' + char(flags) + SyncSafe(uint32_t(frames.size())) + frames;
}

// Wraps a body in a v2.3 frame header. flags2 is the second flag byte, and 0x80 in it marks the
// frame as compressed.
std::string Frame23(const std::string& id, const std::string& body, int flags2 = 0) {
    return id + Be32(uint32_t(body.size())) + '\0' + char(flags2) + body;
}

// Applies ID3 unsynchronisation: a zero byte goes in after each FF that could look like the start
// of an MPEG frame. For example, FF FE becomes FF 00 FE, while FF 41 stays as it is.
std::string Unsync(const std::string& b) {
    std::string o;
    for (std::size_t i = 0; i < b.size(); ++i) {
        o.push_back(b[i]);
        // An FF followed by a real zero is escaped too, otherwise a reader that drops the zero
        // after FF would lose a data byte. The casts matter because char may be signed, and FF
        // would then compare as -1.
        if (uint8_t(b[i]) == 0xFF && (i + 1 == b.size() || uint8_t(b[i + 1]) >= 0xE0 || b[i + 1] == 0)) o.push_back('\0');
    }
    return o;
}

struct Parsed {
    bool ok;
    SyncSyllables s;
};
// Runs the SYLT parser on bytes in memory, with no file and no App, and returns success and
// syllables together.
Parsed Sylt(const std::string& file) {
    Parsed p;
    p.ok = ParseSyltSyllables(file, p.s);
    return p;
}

// Goes through a real file and ParseSyncLyrics, so it covers the song state as well: syllables,
// lines, the loaded flag and the note times.
TEST(Sylt, TheProgramsOwnTagReadsBack) {
    test::SongApp sa;
    test::TempDir dir;
    std::string mp3 = dir / "song.mp3";
    test::WriteFile(mp3, WriterTag({{"A", 1000}, {"\rB", 2000}}) + kMpegFrame);
    ParseSyncLyrics(sa.app, mp3);
    const LyricState& l = sa.app.song.lyric;
    EXPECT_EQ(l.SyncText[1], "A");
    // The carriage return that the writer uses as a line break comes back as a line feed.
    EXPECT_EQ(l.SyncText[2], "\nB");
    EXPECT_EQ(l.SyncTime[2], 2000);
    EXPECT_EQ(l.SyncText[3], "");   // the trailer syllable
    EXPECT_EQ(l.KarLines[0], "A");
    EXPECT_EQ(l.KarLines[1], "B");
    // The trailer syllable adds no line: B, at index 1, stays the last.
    EXPECT_EQ(l.KarCurLine, 1);
    EXPECT_EQ(l.SyncLoaded, -1);
    EXPECT_EQ(sa.app.song.MelodyNoteOn[2], 2000);
}

TEST(Sylt, EncodingsVersionsAndStampFormats) {
    // Little-endian UTF-16 with a byte order mark. Each entry brings its own mark, which must not
    // end up in the syllable text.
    std::string utf16 = std::string("\xFF\xFE", 2) + std::string("A\0", 2);
    std::string utf16b = std::string("\xFF\xFE", 2) + std::string("\n\0B\0", 4);
    // The time 0xFF00 is stored as 00 00 FF 00, so unsynchronisation really has to add a byte
    // here. A reader that did not take it out again would get a wrong time and lose its place in
    // the entries.
    std::string v24body = SyltBody(3, 2, {{"\xC3\xA9", 0xFF00}, {"\nB", 70000}});
    // The frame size covers the four bytes of the length indicator and the body with its added
    // zero. The indicator itself gives the body's length before that. The flag byte 3 announces
    // both features, and v2.4 stores both sizes in seven-bit groups.
    std::string v24frame = "SYLT" + SyncSafe(uint32_t(4 + Unsync(v24body).size())) + std::string("\0\x03", 2) +
                           SyncSafe(uint32_t(v24body.size())) + Unsync(v24body);
    std::string v22body = SyltBody(0, 2, {{"A", 10}, {"\r\nB", 20}});
    // A v2.2 frame has a three-letter name, a three-byte size and no flags. The top size byte is
    // fixed at zero, which is enough for a body under 65,536 bytes.
    std::string v22 = "SLT" + std::string{char(0), char(v22body.size() >> 8), char(v22body.size())} + v22body;
    // The expected texts and times are listed from the first real syllable, so element i here is
    // compared with syllable i + 1.
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> text;
        std::vector<int32_t> time;
    } cases[] = {
        {"v2.3 UTF-16 with BOM", Tag(3, Frame23("SYLT", SyltBody(1, 2, {{utf16, 5}, {utf16b, 6}}))), {"A", "\nB"}, {5, 6}},
        {"v2.4 UTF-8, unsynchronised, length indicator", Tag(4, v24frame), {"é", "\nB"}, {0xFF00, 70000}},
        {"v2.2 SLT, CR LF", Tag(2, v22), {"A", "\nB"}, {10, 20}},
        {"MPEG frame stamps", Tag(3, Frame23("SYLT", SyltBody(0, 1, {{"A", 100}}))) + kMpegFrame, {"A"}, {2612}},
        {"line feed moves forward", Tag(3, Frame23("SYLT", SyltBody(0, 2, {{"A\r", 1}, {"B", 2}}))), {"A", "\nB"}, {1, 2}},
        {"lyrics frame preferred", Tag(3, Frame23("SYLT", SyltBody(0, 2, {{"X", 1}}, 2)) + Frame23("SYLT", SyltBody(0, 2, {{"Y", 1}}))),
         {"Y"}, {1}},
        {"compressed frame skipped", Tag(3, Frame23("SYLT", SyltBody(0, 2, {{"X", 1}}), 0x80) + Frame23("SYLT", SyltBody(0, 2, {{"Y", 1}}))),
         {"Y"}, {1}},
    };
    // In the case with MPEG frame stamps the time depends on the audio after the tag: 100 frames
    // of 1,152 samples at 44,100 Hz last 2612.2 ms, which gives 2612.
    for (const auto& c : cases) {
        Parsed p = Sylt(c.file);
        ASSERT_TRUE(p.ok) << c.name;
        // One more than expected, since entry 0 is a placeholder and the syllables start at 1.
        ASSERT_EQ(p.s.text.size(), c.text.size() + 1) << c.name;
        for (std::size_t i = 0; i < c.text.size(); ++i) {
            EXPECT_EQ(p.s.text[i + 1], c.text[i]) << c.name;
            EXPECT_EQ(p.s.time[i + 1], c.time[i]) << c.name;
        }
    }
}

TEST(Sylt, DamageYieldsNothing) {
    std::string body = SyltBody(0, 2, {{"A", 1}});
    std::string good = Frame23("SYLT", body);
    // The frame claims 67 bytes where 17 follow, so it runs over the end of a tag whose own size
    // is right.
    std::string pastTag = "SYLT" + Be32(uint32_t(body.size() + 50)) + std::string(2, '\0') + body;
    std::string tagPastFile = Tag(3, good);
    // Byte 9 is the last byte of the tag size. The tag now claims 127 bytes where the file has 27
    // after the header.
    tagPastFile[9] = 0x7F;
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"frame past the tag", Tag(3, pastTag)},
        {"tag past the file", tagPastFile},
        {"no tag", kMpegFrame},
        {"unterminated text", Tag(3, Frame23("SYLT", std::string("\0XXX\2\1desc", 10)))},
        {"empty", ""},
    };
    for (const auto& c : cases) EXPECT_FALSE(Sylt(c.file).ok) << c.name;
}

// Builds a Lyrics3 v2 block. Each field is a three-letter name, a five-digit length and its data.
// The size before the closing mark counts from LYRICSBEGIN to the last field, but not its own six
// digits or the mark.
std::string Lyrics3(const std::string& lyr) {
    std::string fields = "IND" + std::string("00002") + "10";
    char len[6];
    std::snprintf(len, sizeof len, "%05zu", lyr.size());
    fields += "LYR" + std::string(len) + lyr;
    std::string block = "LYRICSBEGIN" + fields;
    char size[7];
    std::snprintf(size, sizeof size, "%06zu", block.size());
    return block + size + "LYRICS200";
}

TEST(Lyrics3Block, StampedLinesBecomeSyllables) {
    test::SongApp sa;
    test::TempDir dir;
    std::string mp3 = dir / "song.mp3";
    // An ID3v1 tag is 128 bytes, the last in the file. The Lyrics3 block sits in front of it, so
    // the reader cannot expect the block's closing mark at the very end.
    std::string id3v1 = "TAG" + std::string(125, ' ');
    test::WriteFile(mp3, kMpegFrame + Lyrics3("[00:05]Hello\r\n[00:10][01:10]Chorus\r\nno stamp\r\n[00:07.5]Half") + id3v1);
    LoadMp3LyricsTag(sa.app, mp3);
    const LyricState& l = sa.app.song.lyric;
    // Four syllables from four text lines: Chorus has two stamps and counts twice, and the line
    // without a stamp is left out. They are ordered by time, so Half at 7500 comes before Chorus
    // at 10000 although it is written last.
    ASSERT_EQ(l.SyncCount, 4);
    EXPECT_EQ(l.SyncText[1], "\nHello");
    EXPECT_EQ(l.SyncTime[1], 5000);
    EXPECT_EQ(l.SyncText[2], "\nHalf");
    EXPECT_EQ(l.SyncTime[2], 7500);
    EXPECT_EQ(l.SyncTime[3], 10000);
    EXPECT_EQ(l.SyncTime[4], 70000);
    EXPECT_EQ(l.SyncText[4], "\nChorus");
    EXPECT_EQ(l.KarLines[1], "Hello");

    SyncSyllables s;
    EXPECT_FALSE(ParseLyrics3Syllables(kMpegFrame + Lyrics3("just words\r\nno stamps"), s));
    std::string broken = kMpegFrame + Lyrics3("[00:01]x");
    // Skips the 11 letters of LYRICSBEGIN and the three of IND, which leads to the first digit of
    // that field's length.
    broken[kMpegFrame.size() + 11 + 3] = 'x';   // a size field that is not a number
    EXPECT_FALSE(ParseLyrics3Syllables(broken, s));
}

TEST(OwnBlocks, LyricAndChordBlocksAndSideFiles) {
    test::SongApp sa;
    test::TempDir dir;
    // Side files are looked for in STORE under the program folder, so both must exist before
    // StorePath is used.
    sa.app.core.paths.ProgramFolder = dir.path;
    std::filesystem::create_directories(dir.path / "STORE");
    std::string mp3 = dir / "Love.mp3";
    // Pairs of time and text, each closed by a bar. The empty first and last pairs count too: five
    // entries, with "La " in entry 2 and the line break before Second in entry 4.
    std::string block = "<ZV5SYNCT>0||1000|La |1500|la|2000|\nSecond|0||/<ZV5SYNCT>";
    std::string chords = "<ZV5CHORD>0||1000|%Am|2500|%G\n|3000|%C|/<ZV5CHORD>";
    std::string audio = kMpegFrame;
    // Puts both blocks before the last audio byte, so they must be found by searching and not by
    // their place at the end of the file.
    test::WriteFile(mp3, audio.substr(0, audio.size() - 1) + block + chords + audio.back());
    ParseSyncLyrics(sa.app, mp3);
    const LyricState& l = sa.app.song.lyric;
    EXPECT_EQ(l.SyncCount, 5);
    EXPECT_EQ(l.SyncText[1], "");
    EXPECT_EQ(l.SyncText[2], "La ");
    EXPECT_EQ(l.SyncTime[4], 2000);
    EXPECT_EQ(l.KarLines[0], "La la");
    EXPECT_EQ(l.KarLines[1], "Second");
    EXPECT_EQ(l.KarCurLine, 1);
    ASSERT_TRUE(ReadChordBlock(sa.app, mp3));
    const SongModel& s = sa.app.song;
    EXPECT_EQ(s.ChordCount, 5);
    EXPECT_EQ(s.ChordTimes[3], 1000);
    // A name sits one entry after its time: Am has its time in entry 3 and its name in entry 4.
    // The percent sign is taken off, as is the line break after G.
    EXPECT_EQ(s.ChordNames[4], "Am");
    EXPECT_EQ(s.ChordNames[5], "G");
    // Chord k's line sits in entry k - 1 of the pairs walk: Am (chord 3) in
    // line 0, G (chord 4, after the line start at 2,000) in line 1.
    EXPECT_EQ(s.ChordLyricLines[3], 0);
    EXPECT_EQ(s.ChordLyricLines[4], 1);

    // A block too long to be ours is not read.
    std::string big = dir / "big.mp3";
    test::WriteFile(big, "<ZV5SYNCT>" + std::string(32001, 'x') + "|/<ZV5SYNCT>");
    SyncSyllables out;
    EXPECT_FALSE(ReadSyncBlockFromFile(big, out));

    // Old records in STORE.
    std::string ztl;
    // Appends one 36-byte record: the time as four bytes, lowest first, then the text filled up
    // with zeros. A text over 32 bytes would be cut by the resize.
    auto rec = [&](int32_t t, const std::string& text) {
        std::string r{char(t), char(t >> 8), char(t >> 16), char(t >> 24)};
        r += text;
        r.resize(36, '\0');
        ztl += r;
    };
    rec(100, "Old ");
    rec(200, "song");
    rec(300, "\r");
    rec(400, "next");
    test::WriteFile(dir.path / "STORE" / "Old.mp3.ztl", ztl);
    // Old.mp3 itself is not written. Its path just serves to form the name of the side file in
    // STORE.
    ReadZtlFile(sa.app, StorePath(sa.app, dir / "Old.mp3", ".ztl"));
    EXPECT_EQ(l.KarLines[0], "Old song");
    EXPECT_EQ(l.KarLines[1], "next");
    // These records fill the arrays from entry 0, so the third record, a lone line break, is entry
    // 2. In the blocks above, the first entry is 1.
    EXPECT_EQ(l.SyncText[2], "\n");
    EXPECT_EQ(l.SyncCount, 4);
}

// Pins the number for each source: 1 for a SYLT frame, 2 for Lyrics3, 3 for a .ztl side file, 4
// for the program's own block in the song or in a .ztx file, and 0 for none.
TEST(Detect, AudioLyricsKinds) {
    test::SongApp sa;
    test::TempDir dir;
    sa.app.core.paths.ProgramFolder = dir.path;
    std::filesystem::create_directories(dir.path / "STORE");
    auto file = [&](const std::string& name, const std::string& bytes) {
        test::WriteFile(dir / name, bytes);
        return dir / name;
    };
    std::string ztlSong = file("ztl.mp3", kMpegFrame);
    // The side file's name is the song's full file name plus the new ending. One empty record of
    // 36 bytes is enough to be detected.
    test::WriteFile(dir.path / "STORE" / "ztl.mp3.ztl", std::string(36, '\0'));
    std::string ztxSong = file("ztx.mp3", kMpegFrame);
    test::WriteFile(dir.path / "STORE" / "ztx.mp3.ztx", "<ZV5SYNCT>0||5|a|/<ZV5SYNCT>");
    struct Case {
        std::string path;
        int kind;
    } cases[] = {
        {ztlSong, 3},
        {file("block.mp3", kMpegFrame + "<ZV5SYNCT>0||5|a|/<ZV5SYNCT>x"), 4},
        {file("sylt.mp3", WriterTag({{"A", 1}}) + kMpegFrame), 1},
        {file("trailer.mp3", WriterTag({}) + kMpegFrame), 0},   // only the trailer: no lyric
        {file("l3.mp3", kMpegFrame + Lyrics3("[00:01]x")), 2},
        {ztxSong, 4},
        {file("plain.mp3", kMpegFrame), 0},
        {dir / "missing.mp3", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectAudioLyricsKind(sa.app, c.path), c.kind) << c.path;
}

// The import reads only the ID3v2 tag and the last 256 KiB; on every kind of
// file the detector knows, and on files larger than that window, it finds
// what the whole-file search finds.
TEST(Detect, TagAndTailModeAgreesWithTheWholeFile) {
    test::SongApp sa;
    test::TempDir dir;
    sa.app.core.paths.ProgramFolder = dir.path;
    std::filesystem::create_directories(dir.path / "STORE");
    auto file = [&](const std::string& name, const std::string& bytes) {
        test::WriteFile(dir / name, bytes);
        return dir / name;
    };
    // Made at least twice as long as the tail window. In a file that ends with these frames,
    // whatever stands before them lies outside the window.
    std::string frames;
    while (frames.size() < 2 * kLyricsTailBytes) frames += kMpegFrame;
    // At 300 KiB the picture exceeds the 256 KiB window, so the SYLT frame after it can be reached
    // just by following the tag's frame sizes.
    const std::string picture = Frame23("APIC", std::string(300 * 1024, 'p'));
    const std::string title = Frame23("TIT2", std::string("\0Title", 6));
    const std::string sylt = Frame23("SYLT", SyltBody(0, 2, {{"La", 10}, {"la", 20}}));
    std::string ztlSong = file("ztl.mp3", kMpegFrame);
    test::WriteFile(dir.path / "STORE" / "ztl.mp3.ztl", std::string(36, '\0'));
    std::string ztxSong = file("ztx.mp3", frames);
    test::WriteFile(dir.path / "STORE" / "ztx.mp3.ztx", "<ZV5SYNCT>0||5|a|/<ZV5SYNCT>");
    struct Case {
        std::string path;
        int kind;
    } cases[] = {
        {ztlSong, 3},
        {ztxSong, 4},
        {file("block.mp3", kMpegFrame + "<ZV5SYNCT>0||5|a|/<ZV5SYNCT>x"), 4},
        {file("big_block.mp3", frames + "<ZV5SYNCT>0||5|a|/<ZV5SYNCT>x"), 4},
        {file("block_no_end.mp3", frames + "<ZV5SYNCT>0||5|a|"), 0},
        {file("block_empty.mp3", frames + "<ZV5SYNCT>x/<ZV5SYNCT>"), 0},
        {file("sylt.mp3", WriterTag({{"A", 1}}) + kMpegFrame), 1},
        {file("big_sylt.mp3", WriterTag({{"A", 1}}) + frames), 1},
        // A SYLT frame after a picture larger than the tail window.
        {file("sylt_after_picture.mp3", Tag(3, title + picture + sylt) + frames), 1},
        {file("unsync_sylt.mp3", Tag(3, Unsync(sylt), 0x80) + frames), 1},
        {file("trailer.mp3", WriterTag({}) + kMpegFrame), 0},
        {file("l3.mp3", kMpegFrame + Lyrics3("[00:01]x")), 2},
        {file("big_l3.mp3", frames + Lyrics3("[00:01]x")), 2},
        {file("plain.mp3", kMpegFrame), 0},
        {file("big_plain.mp3", frames), 0},
        {file("empty.mp3", ""), 0},
        {file("tiny.mp3", "ID3"), 0},
        {file("cut_tag.mp3", std::string("ID3\3\0\0\x7F\x7F\x7F\x7F", 10) + "SYLT"), 0},
        {dir / "missing.mp3", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectAudioLyricsKind(sa.app, c.path), c.kind) << c.path;
        // This overload takes the program folder instead of the App. Both calls are held to the
        // same expected kind, so a difference between the modes shows up with the file's path.
        EXPECT_EQ(DetectAudioLyricsKind(dir.path, c.path, LyricsScan::TagAndTail), c.kind) << c.path;
    }
}

// Results are positions counted from 1, as decimal text, with "0" for not found. The start is a
// number of bytes to skip: 0 finds the mark at position 1, and 1 finds the next, at 10 + 3 + 1 =
// 14.
TEST(FileSearch, PositionsStartsAndLimits) {
    test::SongApp sa;
    App& app = sa.app;
    test::TempDir dir;
    std::string f = dir / "a.bin";
    test::WriteFile(f, "<ZV5SYNCT>abc<ZV5SYNCT>Perch\xE9");
    EXPECT_EQ(SearchFileBytes(app, f, "<ZV5SYNCT>", 0), "1");
    EXPECT_EQ(SearchFileBytes(app, f, "<ZV5SYNCT>", 1), "14");
    EXPECT_EQ(SearchFileBytes(app, f, "absent", 0), "0");
    EXPECT_EQ(SearchFileBytes(app, f, "", 0), "0");
    EXPECT_EQ(SearchFileBytes(app, f, "Perché", 0), "24");   // Windows-1252 bytes
    // A negative start is taken as the beginning of the file.
    EXPECT_EQ(FindInFile(app, f, "<ZV5SYNCT>", -3), "1");
    EXPECT_EQ(FindInFile(app, f, "<ZV5SYNCT>", 2), "14");
    EXPECT_EQ(SearchFileBytes(app, f, "<ZV5SYNCT>", 1000), "0");
    // None of the searches so far may report anything: a miss, an empty pattern and a start past
    // the end are not errors.
    EXPECT_TRUE(sa.status->messages.empty());

    // The range runs from byte offset 10 up to, but not including, 13: the three letters between
    // the marks.
    EXPECT_EQ(ReadLyrics3Block(app, f, 10, 13, true), "abc");
    // The file has 29 bytes, so a range up to 100 cannot be read. The result is empty, and a
    // message is reported.
    EXPECT_EQ(ReadLyrics3Block(app, f, 20, 100, true), "");
    EXPECT_EQ(sa.status->messages.back(), "Error reading file M-Live text #2");

    EXPECT_EQ(SearchFileBytes(app, dir / "none.bin", "x", 0), "0");
    EXPECT_EQ(sa.status->messages.back(), "Error #check " + (dir / "none.bin"));
}

// Seeking and resizing leave holes, so on file systems that support them these files of about 100
// MB take little disk space.
TEST(FileSearch, SparseFilesAroundTheSizeLimit) {
    test::SongApp sa;
    test::TempDir dir;
    std::string near = dir / "near.mp3";
    {
        std::ofstream o(near, std::ios::binary);
        // The mark starts at offset 100,039,960. The 28 bytes written there end the file at
        // 100,039,988, which must still be searched to its end.
        o.seekp(100040000 - 40);
        o << "<ZV5SYNCT>0||1|a|/<ZV5SYNCT>";
    }
    EXPECT_EQ(SearchFileBytes(sa.app, near, "<ZV5SYNCT>", 0), std::to_string(100040000 - 40 + 1));
    std::string over = dir / "over.mp3";
    {
        std::ofstream o(over, std::ios::binary);
        o << "<ZV5SYNCT>";
    }
    // The stream above is closed by its block first, so its bytes are on file before the size is
    // changed.
    std::filesystem::resize_file(over, 100070000);
    // The mark is at the very start, so "0" here means that the file was refused for its size and
    // not that nothing was found.
    EXPECT_EQ(SearchFileBytes(sa.app, over, "<ZV5SYNCT>", 0), "0");
    EXPECT_EQ(sa.status->messages.back(), "FILE TOO BIG!! 100070000");
    EXPECT_EQ(FindInFile(sa.app, over, "<ZV5SYNCT>", 0), "0");
}

TEST(TimedLyricLines, ParsingErasesTheArrays) {
    test::SongApp sa;
    // Old entries are put in first, so that the empty arrays below are the work of the call.
    sa.app.song.lyric.TimedLyricText = {"x"};
    sa.app.song.lyric.TimedLyricStart = {1};
    ParseTimedLyricLines(sa.app);
    EXPECT_TRUE(sa.app.song.lyric.TimedLyricText.empty());
    EXPECT_TRUE(sa.app.song.lyric.TimedLyricStart.empty());
}

}  // namespace
}  // namespace zv
