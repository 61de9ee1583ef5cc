// The load pipeline: event table, times and tempo map, time signature, beat
// table, melody line, lyric lines, chords and markers.

#include "platform/midifile/midi_file.h"
#include "platform/text_codec.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "song/song_text.h"
#include "tests/song/song_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace zv {
namespace {

using test::Smf;
using test::Track;

// A lone "-" stands for an empty text, because a field read with >> can never come out empty.
// Otherwise two hex digits make one byte, so "4C65" gives "Le", and an odd last digit is dropped
// by the loop bound.
std::string Unhex(const std::string& h) {
    std::string out;
    if (h == "-") return out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(char(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

// The model sits behind a unique_ptr, so returning a Loaded by value moves a pointer and not the
// event tables.
struct Loaded {
    std::unique_ptr<SongModel> song = std::make_unique<SongModel>();
    LoadReport report;
    bool ok = false;
};

// Does not check the result itself: a test that cares whether the load succeeded looks at ok, and
// the others go straight to the model.
Loaded LoadBytes(const std::string& bytes, SongLoadOptions opt = {}) {
    Loaded l;
    l.ok = LoadSongFromBytes(*l.song, bytes, opt, l.report);
    return l;
}

// Uses EXPECT because the ASSERT macros need a function that returns void. A missing file is
// therefore recorded as a failure and the load still runs on empty bytes.
Loaded LoadReal(const std::string& name) {
    std::string bytes = test::ReadFile(test::TestData("/midi/" + name));
    // Missing test data is a failure, not a skip.
    EXPECT_FALSE(bytes.empty()) << "missing " << name;
    return LoadBytes(bytes);
}

// Takes the first KarLineCount entries only, so whatever the array holds beyond the count never
// affects a comparison.
std::vector<std::string> Lines(const SongModel& s) {
    return std::vector<std::string>(s.lyric.KarLines.begin(), s.lyric.KarLines.begin() + s.lyric.KarLineCount);
}

// ------------------------------------------------------------- real files

class RealFile : public ::testing::TestWithParam<const char*> {};

// Walks the .ref file next to the loaded song. Each row starts with a kind: "L" rows carry one
// hex-coded lyric line, and other rows carry status, two data bytes, hex text and a time in ms.
// Event rows must stand in slot order, since the row count alone decides which slot is compared.
TEST_P(RealFile, MatchesTheReference) {
    const std::string name = GetParam();
    Loaded l = LoadReal(name);
    ASSERT_TRUE(l.ok);
    std::ifstream ref(test::SongData(name + ".ref"));
    ASSERT_TRUE(ref.good()) << "reference missing";
    const SongModel& s = *l.song;
    int slot = 0;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(ref, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "L") {
            std::string hex;
            in >> hex;
            lines.push_back(Unhex(hex));
            continue;
        }
        int st, d1, d2;
        std::string hex;
        double ms;
        in >> st >> d1 >> d2 >> hex >> ms;
        // Counted before use because events start at slot 1; slot 0 is the header checked at the
        // end.
        ++slot;
        // An ASSERT, so a reference longer than the song ends the test before slots past EvCount
        // are read.
        ASSERT_LE(slot, s.EvCount) << name;
        SCOPED_TRACE(name + " slot " + std::to_string(slot));
        EXPECT_EQ(s.EvStatus[slot], st);
        EXPECT_EQ(s.EvData1[slot], d1);
        EXPECT_EQ(s.EvData2[slot], d2);
        EXPECT_EQ(std::string(s.EvText[slot]), Unhex(hex));
        // EvTime holds whole milliseconds while the reference is read as a double, so a difference
        // of up to 1 ms is accepted.
        EXPECT_LE(std::abs(s.EvTime[slot] - ms), 1.0);
    }
    // Only the end-of-track follows, last.
    EXPECT_EQ(slot + 1, s.EvCount);
    EXPECT_EQ(s.EvData1[s.EvCount], 0x2F);
    EXPECT_EQ(Lines(s), lines);
    // Slot 0 stays the empty header.
    EXPECT_EQ(s.EvStatus[0], 0);
    EXPECT_EQ(s.EvTime[0], 0);
    EXPECT_TRUE(s.EvText[0].empty());
}

INSTANTIATE_TEST_SUITE_P(Song, RealFile,
                         ::testing::Values("test.mid", "twinkle.kar", "lindaamiga.mid", "Schubert_Standchen.mid"));

TEST(RealFiles, KnownValues) {
    {
        Loaded l = LoadReal("test.mid");
        const SongModel& s = *l.song;
        EXPECT_EQ(s.EvCount, 22);
        EXPECT_EQ(s.EvTime[22], 2400);
        EXPECT_EQ(std::string(s.EvText[3]), "3/4");
        EXPECT_EQ(s.BeatsPerBar, 3);
        // The length 11 is given because the message contains zero bytes; without it the string
        // would end at the first one.
        EXPECT_EQ(std::string(s.EvText[5]), std::string("\xF0\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7", 11));
        EXPECT_EQ(s.TempoBpm[0], 100);
        // 100 beats per minute is 60,000 / 100 = 600 ms per quarter.
        EXPECT_DOUBLE_EQ(s.TempoMsPerQuarter[0], 600.0);
        EXPECT_EQ(s.lyric.KarLineCount, 0);
    }
    {
        Loaded l = LoadReal("twinkle.kar");
        const SongModel& s = *l.song;
        // -1 means the lyric lines came from text events (type 1), 0 that they came from lyric
        // events (type 5); CarrierChoice below shows both.
        EXPECT_EQ(s.LyricEventKinds[1], -1);
        ASSERT_EQ(s.lyric.KarLineCount, 12);
        EXPECT_EQ(s.lyric.KarLines[0], "Twinkle, Twinkle little star; ");
        EXPECT_EQ(s.lyric.KarLines[11], "How I wonder what you are. ");
        EXPECT_EQ(s.EvTime[s.EvCount], 49935);
        bool found = false;
        for (int i = 1; i <= s.EvCount; ++i)
            if (s.EvText[i] == "\\Twin") {
                EXPECT_EQ(s.EvTime[i], 1920);
                found = true;
            }
        EXPECT_TRUE(found);
    }
    {
        Loaded l = LoadReal("lindaamiga.mid");
        const SongModel& s = *l.song;
        EXPECT_EQ(s.TempoCount, 42);
        EXPECT_EQ(std::vector<int>(s.TempoBpm.begin(), s.TempoBpm.begin() + 4), (std::vector<int>{60, 58, 56, 55}));
        EXPECT_EQ(s.EvTime[s.EvCount], 110072);
        EXPECT_EQ(s.LyricEventKinds[1], 0);
        ASSERT_EQ(s.lyric.KarLineCount, 24);
        EXPECT_EQ(s.lyric.KarLines[0], "Ay, linda amiga ");
        EXPECT_EQ(s.lyric.KarLines[1], "que no vuelvo a verte,");
        int32_t lin = -1;
        // The lin < 0 condition stops the search at the first match, so a later "lin" cannot
        // replace its time.
        for (int i = 1; i <= s.EvCount && lin < 0; ++i)
            if (s.EvText[i] == "lin") lin = s.EvTime[i];
        EXPECT_EQ(lin, 1000);
        EXPECT_EQ(s.MelodyNoteCount, 139);
        EXPECT_EQ(s.MelodyNoteOn[0], 1);
        EXPECT_EQ(s.MelodyNotePitch[0], 57);
        // The off array runs one index ahead of the on array: entry 1 is the end of note 0, whose
        // start and pitch are in entry 0.
        EXPECT_EQ(s.MelodyNoteOff[1], 1000);
    }
    {
        Loaded l = LoadReal("Schubert_Standchen.mid");
        const SongModel& s = *l.song;
        EXPECT_EQ(s.TempoBpm[0], 70);
        // Tempo in ms keeps the microseconds of the file (857,142 us), whereas TempoBpm is the
        // whole number 70. Recomputing 60,000 / 70 would give 857.1428... and fail this check.
        EXPECT_DOUBLE_EQ(s.TempoMsPerQuarter[0], 857.142);
        EXPECT_EQ(s.EvTime[s.EvCount], 217699);
        EXPECT_TRUE(s.SongTextIsUtf8);
        ASSERT_EQ(s.lyric.KarLineCount, 26);
        // The file spells it this way: "Be", "glük", "ke ", "mich!".
        EXPECT_EQ(s.lyric.KarLines[25], "Beglükke mich!");
        int32_t le = -1;
        for (int i = 1; i <= s.EvCount && le < 0; ++i)
            if (s.EvStatus[i] == 0xFF && s.EvData1[i] == 5 && s.EvText[i] == "Le") le = s.EvTime[i];
        EXPECT_EQ(le, 10703);
    }
}

// ------------------------------------------------------------ table rules

TEST(EventTable, MergesTracksByTickThenTrackThenFileOrder) {
    // All five notes and programs fall on tick 10, so only the tie rules decide their order: track
    // a before track b, and file order within each.
    Track a, b;
    a.Ev(10, {0x90, 1, 1}).Ev(0, {0x90, 2, 1}).End(5);
    b.Ev(10, {0x91, 3, 1}).Ev(0, {0x91, 4, 1}).Ev(0, {0xC1, 9}).End(50);
    Loaded l = LoadBytes(Smf(1, 96, {a, b}));
    const SongModel& s = *l.song;
    ASSERT_EQ(s.EvCount, 6);   // one end-of-track, the latest
    std::vector<int> order;
    for (int i = 1; i <= 5; ++i) order.push_back(s.EvData1[i]);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 9}));
    EXPECT_EQ(s.EvData2[5], 0);   // one-byte message
    EXPECT_EQ(s.EvData1[6], 0x2F);
    // EvDelta holds the absolute tick and not a distance from the previous event. Track b ends at
    // 10 + 50 = 60, later than track a at 10 + 5 = 15, so 60 is the end that is kept.
    EXPECT_EQ(s.EvDelta[6], 60.0);
    EXPECT_EQ(s.EvDelta[1], 10.0);
}

// The option counts channels from 1, so 3 matches status 0x92. What stays is the 0x93 note, the
// text and the end-of-track: meta events have no channel and are not filtered.
TEST(EventTable, IgnoredChannelIsNotLoaded) {
    Track t;
    t.Ev(0, {0x92, 60, 1}).Ev(0, {0x93, 60, 1}).Meta(0, 1, "keep").End();
    SongLoadOptions opt;
    opt.IgnoreChannelOnLoad = 3;
    Loaded l = LoadBytes(Smf(0, 96, {t}), opt);
    ASSERT_EQ(l.song->EvCount, 3);
    EXPECT_EQ(l.song->EvStatus[1], 0x93);
    EXPECT_EQ(l.song->EvStatus[2], 0xFF);
}

// The file has 120,000 channel events, two per tick from tick 1 on. Odd slot 99,999 is the note-on
// of pair 50,000, hence tick 50,000 in the last check. The load still counts as successful; only
// partial tells that something was cut.
TEST(EventTable, OverflowKeepsTheEarliestAndReports) {
    Track t;
    for (int i = 0; i < 60000; ++i) t.Ev(1, {0x90, 60, 1}).Ev(0, {0x80, 60, 0});
    t.End();
    Loaded l = LoadBytes(Smf(0, 96, {t}));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.song->EvCount, kEvLastSlot);
    EXPECT_TRUE(l.report.partial);
    EXPECT_EQ(l.song->EvDelta[kEvLastSlot], 49999.0 + 1);
}

// The reader keeps only what the table can take of each track, yet the
// table holds the same earliest events as a reading of the whole file.
TEST(EventTable, AHugeFileIsReadOnlyAsFarAsTheTableReaches) {
    // Track 1: a note-on every tick; track 2: one every third tick.
    Track a, b;
    // The first delta is 0, so event i lands exactly on tick i; in track b event i lands on tick 3
    // * i. The expected list below relies on both.
    for (int i = 0; i < 150000; ++i) a.Ev(i == 0 ? 0 : 1, {0x90, 60, 1});
    a.End();
    for (int i = 0; i < 50000; ++i) b.Ev(i == 0 ? 0 : 3, {0x91, 62, 1});
    b.End();
    const std::string bytes = Smf(1, 96, {a, b});

    platform::SmfFile capped;
    // The cap applies per track and not to the whole file: track 1 is cut to 100,000 events while
    // track 2 keeps all its 50,000 notes and its end.
    ASSERT_TRUE(platform::ReadSmf(bytes, capped, kEvLastSlot + 1).Loaded());
    ASSERT_EQ(capped.tracks.size(), 2u);
    EXPECT_EQ(capped.tracks[0].events.size(), size_t(kEvLastSlot + 1));
    EXPECT_EQ(capped.tracks[1].events.size(), 50001u);   // all of it, end included

    // The earliest 99,999 events of the whole file, track order on ties.
    std::vector<std::pair<int64_t, int>> all;
    for (int i = 0; i < 150000; ++i) all.push_back({i, 0});
    for (int i = 0; i < 50000; ++i) all.push_back({3 * i, 1});
    // The sort must be stable: track 0 was pushed first, so on equal ticks it stays ahead of track
    // 1, as in the table.
    std::stable_sort(all.begin(), all.end(), [](auto x, auto y) { return x.first < y.first; });
    all.resize(kEvLastSlot);
    // Ticks 0 to 74,997 hold 74,998 events of the first track and 25,000 of the second, 99,998
    // together. One more event at tick 74,998 fills the table, so 25,000 is expected here.
    const auto second = std::count_if(all.begin(), all.end(), [](auto e) { return e.second == 1; });

    Loaded l = LoadBytes(bytes);
    ASSERT_TRUE(l.ok);
    const SongModel& s = *l.song;
    EXPECT_TRUE(l.report.partial);
    ASSERT_EQ(s.EvCount, kEvLastSlot);
    int fromSecond = 0;
    for (int i = 1; i <= s.EvCount; ++i) fromSecond += s.EvStatus[i] == 0x91;
    EXPECT_EQ(fromSecond, second);
    EXPECT_EQ(s.EvDelta[kEvLastSlot], static_cast<double>(all.back().first));
}

// ------------------------------------------------------ times and tempo

TEST(Times, TempoChangesConvertExactly) {
    // The ticks are absolute and each has its expected ms. In the 96 ppq row 38,400 ticks are 400
    // quarters of 428.571 ms, 171,428.4 ms in all, stored as 171,428. Rounding each quarter to 429
    // ms first would give 171,600.
    struct Case {
        const char* name;
        uint16_t division;
        uint32_t us;
        std::vector<uint32_t> ticks;
        std::vector<int32_t> ms;
    } cases[] = {
        {"division 4 at 2000us", 4, 2000, {1, 3, 5}, {0, 2, 2}},   // 0.5, 1.5, 2.5 ms: halves to even
        {"96 ppq long song", 96, 428571, {38400}, {171428}},
    };
    for (const auto& c : cases) {
        Track t;
        t.Tempo(0, c.us);
        uint32_t last = 0;
        for (uint32_t k : c.ticks) {
            // Ev takes a delta, so the absolute tick of the case is turned into the distance from
            // the previous one.
            t.Ev(k - last, {0x90, 60, 1});
            last = k;
        }
        t.End();
        Loaded l = LoadBytes(Smf(0, c.division, {t}));
        // Slot 1 is the tempo event, so the first note is in slot 2.
        for (std::size_t i = 0; i < c.ms.size(); ++i) EXPECT_EQ(l.song->EvTime[2 + int(i)], c.ms[i]) << c.name;
    }
    Track t;
    // The second tempo comes at tick 960, after two quarters of 500 ms, so slot 5 is at 1,000 ms.
    // The last note is one quarter later at 250 ms, which gives 1,250. Slot 4 is the tempo itself.
    t.Tempo(0, 500000).Ev(0, {0x90, 60, 1}).Ev(480, {0x90, 61, 1}).Tempo(480, 250000).Ev(0, {0x90, 62, 1});
    t.Ev(480, {0x90, 63, 1}).End();
    Loaded l = LoadBytes(Smf(0, 480, {t}));
    const SongModel& s = *l.song;
    EXPECT_EQ(s.EvTime[2], 0);
    EXPECT_EQ(s.EvTime[3], 500);
    EXPECT_EQ(s.EvTime[5], 1000);
    EXPECT_EQ(s.EvTime[6], 1250);
    EXPECT_EQ(s.TempoBpm[0], 120);
    EXPECT_EQ(s.TempoBpm[1], 240);
    EXPECT_DOUBLE_EQ(s.TempoMsPerQuarter[1], 250.0);
    EXPECT_DOUBLE_EQ(s.TempoMsPerTick[1], 250.0 / 480);
    // The song-wide factors follow the first tempo, not the last one: 500 ms per 480 ticks, and
    // its inverse.
    EXPECT_DOUBLE_EQ(s.MsPerTick, 500.0 / 480);
    EXPECT_DOUBLE_EQ(s.TicksPerMsFile, 480.0 / 500);
}

// The load puts an extra tempo event in slot 1, which moves the file's own events up by one. The
// last note is then in slot 4: 960 ticks at 500 ms per quarter make 1,000 ms, and 480 more at 600
// ms add 600.
TEST(Times, AFirstTempoAfterTheStartGetsA120TempoBeforeIt) {
    Track t;
    t.Ev(0, {0x90, 60, 1}).Tempo(960, 600000).Ev(480, {0x90, 61, 1}).End();
    Loaded l = LoadBytes(Smf(0, 480, {t}));
    const SongModel& s = *l.song;
    EXPECT_EQ(s.EvStatus[1], 0xFF);
    EXPECT_EQ(s.EvData1[1], 0x51);
    EXPECT_EQ(s.EvTime[1], 0);
    EXPECT_EQ(s.TempoBpm[0], 120);
    EXPECT_EQ(s.TempoBpm[1], 100);
    EXPECT_EQ(s.EvTime[4], 1000 + 600);
}

TEST(Times, ThousandsOfTempoEventsStayExact) {
    Track t;
    for (int i = 0; i < 3000; ++i) t.Tempo(i ? 96 : 0, i % 2 ? 400000 : 600000).Ev(0, {0x90, 60, 1});
    t.End();
    Loaded l = LoadBytes(Smf(0, 96, {t}));
    const SongModel& s = *l.song;
    // 1,500 quarters at 600 ms and 1,499 at 400 ms before the last note.
    EXPECT_EQ(s.EvTime[s.EvCount - 1], 1500 * 600 + 1499 * 400);
    // The tempo table is limited to kTempoEntries. The event time above is checked apart from it,
    // since it depends on every tempo before the last note.
    EXPECT_EQ(s.TempoCount, kTempoEntries);
}

TEST(Times, SmpteDivisionCountsFramesNotTempo) {
    Track t;
    t.Tempo(0, 1000000).Ev(1000, {0x90, 60, 1}).End();
    // The high byte 0xE7 is -25 as a signed byte, the frame rate, and the low byte 0x28 is 40
    // ticks per frame. That makes 1,000 ticks a second, so the tempo of one second per quarter
    // must have no effect.
    Loaded l = LoadBytes(Smf(0, uint16_t(0xE728), {t}));   // 25 fps x 40 ticks
    EXPECT_EQ(l.song->EvTime[2], 1000);
    // 0xE3 is -29, which stands for 29.97 frames a second: times 100 ticks that is 2,997 ticks,
    // exactly one second. The note is in slot 1, so no 120 tempo was put before it.
    Loaded l29 = LoadBytes(Smf(0, uint16_t(0xE300 | 100), {Track().Ev(2997, {0x90, 1, 1}).End()}));
    EXPECT_EQ(l29.song->EvTime[1], 1000);
}

TEST(Times, ShortOrZeroTempoRepeatsTheOneInEffect) {
    Track t;
    // Two unusable tempos follow a good one: a payload of one byte instead of three, and a value
    // of zero. Both still take an entry in the tempo arrays, filled with 240, and the note after
    // 480 ticks stays at 250 ms.
    t.Tempo(0, 250000).Meta(0, 0x51, std::string("\x01", 1)).Tempo(0, 0).Ev(480, {0x90, 1, 1}).End();
    Loaded l = LoadBytes(Smf(0, 480, {t}));
    const SongModel& s = *l.song;
    EXPECT_EQ(s.TempoBpm[1], 240);
    EXPECT_EQ(s.TempoBpm[2], 240);
    EXPECT_EQ(s.EvTime[4], 250);
}

// The first byte is the beats per bar and the second a power of two: 3 means 2^3 = 8, so 06 03
// reads "6/8". A zero numerator, or an exponent as large as 9, turns the whole signature into 4/4,
// and the 3 of "3/512" is not kept. BeatUnit is 0.5 for eighths and for sixteenths alike.
TEST(TimeSignature, TextAndBeatValues) {
    struct Case {
        std::string bytes;   // empty: none in the file
        const char* text;
        int perBar, unitNote;
        double unit;
    } cases[] = {
        {std::string("\x06\x03\x18\x08", 4), "6/8", 6, 8, 0.5},
        {std::string("\x00\x02\x18\x08", 4), "4/4", 4, 4, 1.0},
        {std::string("\x03\x09\x18\x08", 4), "4/4", 4, 4, 1.0},
        {std::string("\x07\x04\x18\x08", 4), "7/16", 7, 16, 0.5},
        {"", "", 4, 4, 1.0},
    };
    for (const auto& c : cases) {
        Track t;
        if (!c.bytes.empty()) t.Meta(0, 0x58, c.bytes);
        t.Ev(10, {0x90, 1, 1}).End();
        Loaded l = LoadBytes(Smf(0, 96, {t}));
        const SongModel& s = *l.song;
        if (!c.bytes.empty()) {
            EXPECT_EQ(std::string(s.EvText[1]), c.text);
        }
        EXPECT_EQ(s.BeatsPerBar, c.perBar) << c.text;
        EXPECT_EQ(s.BeatUnitNote, c.unitNote) << c.text;
        EXPECT_EQ(s.BeatUnit, c.unit) << c.text;
    }
}

TEST(BeatTable, WholeBeatsWithoutDriftAndAnEndMark) {
    Track t;
    t.Tempo(0, 500000).Ev(1920, {0x90, 60, 1}).End();   // 2,000 ms
    Loaded l = LoadBytes(Smf(0, 480, {t}));
    // The beat table is built by its own call after the load. The first beat would be at 0 ms but
    // is stored as 1, because 0 is the mark that ends the table.
    BuildBeatTable(*l.song);
    const auto& b = l.song->BeatTimes;
    EXPECT_EQ(std::vector<int>(b.begin(), b.begin() + 6), (std::vector<int>{1, 500, 1000, 1500, 2000, 0}));

    Track slow;
    slow.Tempo(0, 428571).Ev(96 * 450, {0x90, 60, 1}).End();
    Loaded s = LoadBytes(Smf(0, 96, {slow}));
    BuildBeatTable(*s.song);
    // Beat 400 is 400 * 428.571 = 171,428.4 ms. Adding up rounded beats would drift away from
    // this, so each beat has to come from the exact tempo. The last beat is 450, which leaves the
    // end mark at 451.
    EXPECT_EQ(s.song->BeatTimes[400], 171428);
    EXPECT_EQ(s.song->BeatTimes[451], 0);
}

// With no tempo in the file 480 ticks last 500 ms. Status 0x93 is channel 4, and only one note
// sounds at a time: a new note-on ends the one before. The end of note n is in entry n + 1 of the
// off array, so the open note 2 gets the song end, 2,000 ms, in entry 3.
TEST(Melody, NotesOfChannelFour) {
    Track t;
    t.Ev(0, {0x93, 60, 90})       // note 0 from 0 ms (stored as 1)
        .Ev(480, {0x93, 62, 90})  // cuts note 0 and starts note 1
        .Ev(240, {0x93, 61, 0})   // other pitch: ignored
        .Ev(0, {0x92, 62, 0})     // other channel: ignored
        .Ev(240, {0x83, 62, 0})   // ends note 1
        .Ev(480, {0x93, 64, 90})  // note 2, open until the song end
        .End(480);
    Loaded l = LoadBytes(Smf(0, 480, {t}));
    const SongModel& s = *l.song;
    EXPECT_EQ(s.MelodyNoteCount, 3);
    EXPECT_EQ(s.MelodyNoteOn[0], 1);
    EXPECT_EQ(s.MelodyNoteOff[1], 500);
    EXPECT_EQ(s.MelodyNoteOn[1], 500);
    EXPECT_EQ(s.MelodyNoteOff[2], 1000);
    EXPECT_EQ(s.MelodyNotePitch[2], 64);
    EXPECT_EQ(s.MelodyNoteOff[3], 2000);
}

TEST(Melody, StopsAt4096NotesWhileTheWholeSongLoads) {
    Track t;
    for (int i = 0; i < 5000; ++i) t.Ev(10, {0x93, 60, 90}).Ev(5, {0x83, 60, 0});
    t.End();
    Loaded l = LoadBytes(Smf(0, 96, {t}));
    const SongModel& s = *l.song;
    EXPECT_EQ(s.MelodyNoteCount, kMaxMelodyNotes);
    // Every event is in the table, so the song is not reported as cut.
    EXPECT_EQ(s.EvCount, 10001);
    EXPECT_FALSE(l.report.partial);
    // The last note kept has its end at index kMaxMelodyNotes, one further than its start, so the
    // off array needs that extra entry. The on array must hold 0 there.
    EXPECT_GT(s.MelodyNoteOff[kMaxMelodyNotes], 0);
    EXPECT_EQ(s.MelodyNoteOn[kMaxMelodyNotes], 0);
}

TEST(FirstNote, SkipsSilentNoteOnsAndLooksAtTheFirstThousandEvents) {
    Track t;
    t.Ev(0, {0x90, 60, 0}).Ev(96, {0x91, 62, 10}).End();
    Loaded l = LoadBytes(Smf(0, 96, {t}));
    // The result is in milliseconds despite the name: 96 ticks at division 96 and the default
    // tempo are 500 ms. The note-on with velocity 0 is passed over.
    EXPECT_EQ(FirstNoteTick(*l.song), 500);

    Track late;
    // The controllers fill slots 1 to 1,000, which puts the real note in slot 1,001, just outside
    // the search. The answer is then 0, the same as for a song that starts at once.
    for (int i = 0; i < 1000; ++i) late.Ev(1, {0xB0, 7, 100});
    late.Ev(1, {0x90, 60, 100}).End();
    Loaded k = LoadBytes(Smf(0, 96, {late}));
    EXPECT_EQ(FirstNoteTick(*k.song), 0);
}

// ------------------------------------------------------------- lyrics

Track LyricTrack(int type, const std::vector<std::string>& texts) {
    // Puts each text 10 ticks after the one before and leaves the track open, so that callers can
    // add more events; they have to call End themselves.
    Track t;
    for (const auto& x : texts) t.Meta(10, type, x);
    return t;
}

TEST(Lyrics, CarrierChoice) {
    std::vector<std::string> three = {"one ", "/two ", "/three"};
    std::vector<std::string> eight = {"a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"};
    {
        Track t = LyricTrack(5, three);
        t.End();
        Loaded l = LoadBytes(Smf(0, 96, {t}));
        EXPECT_EQ(Lines(*l.song), (std::vector<std::string>{"one ", "two ", "three"}));
        EXPECT_EQ(l.song->LyricEventKinds[1], 0);
    }
    {
        // The file has both kinds: three lines as lyric events and eight as text events. The text
        // events are chosen here even though the lyric track comes first.
        Track a = LyricTrack(5, three), b = LyricTrack(1, eight);
        a.End();
        b.End();
        Loaded l = LoadBytes(Smf(1, 96, {a, b}));
        EXPECT_EQ(l.song->lyric.KarLineCount, 8);
        EXPECT_EQ(l.song->LyricEventKinds[1], -1);
    }
}

TEST(Lyrics, LineMarksHeadersAndChords) {
    Track t = LyricTrack(1, {"@KMIDI KARAOKE FILE"});
    t.Meta(10, 5, "\\Hel").Meta(10, 5, "lo ").Meta(10, 5, "%Am").Meta(10, 5, "world\r");
    t.Meta(10, 5, "%G\r\n").Meta(10, 5, "\nNext").Meta(10, 5, "/").Meta(10, 5, "line").End();
    Loaded l = LoadBytes(Smf(0, 96, {t}));
    const SongModel& s = *l.song;
    // A line mark opens a new line and is not shown. The "\r" after "world" and the "\n" before
    // "Next" meet without making an empty line, and neither the "@" header nor the "%" chords leak
    // into the text.
    EXPECT_EQ(Lines(s), (std::vector<std::string>{"Hello world", "Next", "line"}));
    ASSERT_EQ(s.ChordCount, 2);
    // Names run one index ahead of times: name 1 is the empty stretch before the first chord, and
    // name 2 is the chord that starts at ChordTimes[1]. Time 3, after the second and last chord,
    // holds the end value.
    EXPECT_EQ(s.ChordNames[1], "");
    EXPECT_EQ(s.ChordNames[2], "Am");
    EXPECT_EQ(s.ChordNames[3], "G");
    EXPECT_EQ(s.ChordTimes[1], s.EvTime[4]);
    EXPECT_EQ(s.ChordTimes[3], kChordTimeAfterLast);
    EXPECT_EQ(s.ChordLyricLines[1], 0);
    EXPECT_EQ(s.ChordLyricLines[2], 1);   // after "world" ended line 0
    EXPECT_EQ(s.ChordsLoaded, -1);
    // Syllables are the six lyric events left after taking out the header and the two chords; the
    // lone "/" counts as one. Their text keeps its line mark, so the events can be rebuilt from
    // it.
    EXPECT_EQ(s.lyric.SongSyllableCount, 6);
    EXPECT_EQ(s.lyric.SongSyllableText[1], "\\Hel");
}

TEST(Lyrics, ChordTextEventsOption) {
    Track t = LyricTrack(5, {"la ", "la"});
    t.Meta(10, 1, "C7").Meta(10, 1, "@Ttitle").End();
    SongLoadOptions opt;
    opt.ChordTextEvents = true;
    Loaded l = LoadBytes(Smf(0, 96, {t}), opt);
    // With the option on, the plain text "C7" becomes a chord, but "@Ttitle" does not, as "@"
    // marks a header.
    ASSERT_EQ(l.song->ChordCount, 1);
    EXPECT_EQ(l.song->ChordNames[2], "C7");
    Loaded off = LoadBytes(Smf(0, 96, {t}));
    EXPECT_EQ(off.song->ChordCount, 0);
    EXPECT_EQ(off.song->ChordsLoaded, 0);
}

TEST(Lyrics, ChordLimit) {
    Track t;
    for (int i = 0; i < 4001; ++i) t.Meta(1, 5, "%C");
    t.End();
    Loaded l = LoadBytes(Smf(0, 96, {t}));
    EXPECT_EQ(l.song->ChordCount, kMaxMidiChords);
    // Even a full chord table keeps its end value, so the time array needs an entry beyond the
    // last chord.
    EXPECT_EQ(l.song->ChordTimes[kMaxMidiChords + 1], kChordTimeAfterLast);
    EXPECT_TRUE(l.report.partial);
}

TEST(Lyrics, TextEncoding) {
    Track t = LyricTrack(5, {"Perch\xE9 "});
    t.End();
    Loaded l = LoadBytes(Smf(0, 96, {t}));
    // The byte E9 followed by a space is not valid UTF-8, so the text is taken as a single-byte
    // encoding and converted for display.
    EXPECT_EQ(l.song->lyric.KarLines[0], "Perché ");
    EXPECT_FALSE(l.song->SongTextIsUtf8);
    EXPECT_EQ(std::string(l.song->EvText[1]), "Perch\xE9 ");   // raw bytes kept

    SongLoadOptions greek;
    // Charset 161 is the Windows number for Greek, so the same kind of single bytes now decode to
    // Greek letters.
    greek.FontCharset = 161;
    Loaded g = LoadBytes(Smf(0, 96, {LyricTrack(5, {"\xE1\xE2"}).End()}), greek);
    EXPECT_EQ(g.song->lyric.KarLines[0], "αβ");

    Loaded u = LoadBytes(Smf(0, 96, {LyricTrack(5, {"Gr\xC3\xBC\x01\xC3\x9F"}).End()}));
    EXPECT_TRUE(u.song->SongTextIsUtf8);
    EXPECT_EQ(u.song->lyric.KarLines[0], "Grüß");   // control character left out of the display
}

TEST(Lyrics, EncodeEventText) {
    // Starts at -1 so that the 0 expected below proves the function wrote the count.
    int missing = -1;
    EXPECT_EQ(EncodeEventText("Perché €", false, &missing), "Perch\xE9 \x80");
    EXPECT_EQ(missing, 0);
    // Each character the encoding lacks becomes "?" and is counted. The question mark already in
    // the text is not, which gives three marks but a count of 2.
    EXPECT_EQ(EncodeEventText("日本?", false, &missing), "???");
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(EncodeEventText("日本", true, &missing), "日本");
}

TEST(Markers, BecomeLocators) {
    Track t;
    t.Meta(0, 6, "Intro at the very start of it");
    for (int i = 2; i <= 12; ++i) t.Meta(96, 6, "M" + std::to_string(i));
    t.End();
    Loaded l = LoadBytes(Smf(0, 96, {t}));
    const SongModel& s = *l.song;
    // A marker at 0 ms is stored as position 1.
    EXPECT_EQ(s.SongLocators[1].Position.load(), 1);
    // Names are cut to 16 characters. Of the twelve markers the first ten become locators, so M10,
    // nine quarters of 500 ms after the start, is the last and entry 11 stays empty.
    EXPECT_EQ(s.SongLocators[1].Name, "Intro at the ver");
    EXPECT_EQ(s.SongLocators[10].Name, "M10");
    EXPECT_EQ(s.SongLocators[10].Position.load(), 9 * 500);
    EXPECT_EQ(s.SongLocators[11].Name, "");
}

// -------------------------------------------------- sorting and rebuild

TEST(Sorting, StableOverAllColumnsAndBadRangesDoNothing) {
    Track t;
    t.Ev(0, {0x90, 1, 1}).Ev(0, {0x90, 2, 1}).Ev(0, {0x90, 3, 1}).End();
    Loaded l = LoadBytes(Smf(0, 96, {t}));
    SongModel& s = *l.song;
    // The times become 50, 0 and 10 for slots 1 to 3, so a real sort would have to move slot 1.
    s.EvTime[1] = 50;
    s.EvText.Set(1, "first");
    s.EvTime[3] = 10;
    s.EvText.Set(3, "third");
    // Three ranges that must be refused: one that includes the header slot 0, one that is
    // reversed, and one that ends at kEvSlots.
    for (auto r : std::vector<std::pair<int, int>>{{0, 3}, {3, 1}, {1, kEvSlots}}) {
        MergeSortEvents(s, r.first, r.second);
        EXPECT_EQ(s.EvData1[1], 1);
    }
    // Sorted by time 0, 10, 50 the data bytes read 2, 3, 1. The texts have to travel with their
    // rows, which the checks on slots 2 and 3 show.
    MergeSortEvents(s, 1, 3);
    EXPECT_EQ(s.EvData1[1], 2);
    EXPECT_EQ(s.EvData1[2], 3);
    EXPECT_EQ(std::string(s.EvText[2]), "third");
    EXPECT_EQ(s.EvData1[3], 1);
    EXPECT_EQ(std::string(s.EvText[3]), "first");
    EXPECT_EQ(s.EvStatus[0], 0);
}

TEST(Sorting, RebuildThenExtractGivesTheSameLyrics) {
    test::SongApp a;
    SongModel& s = a.app.song;
    Track t;
    t.Meta(10, 5, "Hel").Meta(10, 5, "%Am").Meta(10, 5, "lo").Meta(10, 5, "/world").End();
    LoadReport r;
    ASSERT_TRUE(LoadSongFromBytes(s, Smf(0, 96, {t}), {}, r));
    auto lines = Lines(s);
    // The lyric events go; the rebuild appends them from the syllables and chords.
    int kept = 0;
    // Compacts the table in place: kept never exceeds i, so no slot is overwritten before it has
    // been read. Only the end-of-track is left, while the syllable and chord tables stay filled
    // for the rebuild.
    for (int i = 1; i <= s.EvCount; ++i) {
        if (s.EvStatus[i] == 0xFF && s.EvData1[i] == 5) continue;
        ++kept;
        s.EvStatus[kept] = s.EvStatus[i];
        s.EvData1[kept] = s.EvData1[i];
        s.EvTime[kept] = s.EvTime[i];
        s.EvText.Set(kept, std::string(s.EvText[i]));
    }
    s.EvCount = kept;
    ASSERT_TRUE(RebuildLyricEvents(s));
    // Three syllables and one chord make four appended events.
    EXPECT_EQ(s.PendingLyricEventCount, 4);
    EXPECT_EQ(s.EvStatus[0], 0);
    ExtractLyrics(a.app);
    EXPECT_EQ(Lines(s), lines);
    EXPECT_EQ(s.ChordCount, 1);
    EXPECT_EQ(s.ChordNames[2], "Am");

    // Four more events on top of 99,997 would reach 100,001. The rebuild has to refuse before it
    // counts any event as pending.
    s.EvCount = kEvLastSlot - 2;
    s.PendingLyricEventCount = 0;
    EXPECT_FALSE(RebuildLyricEvents(s));   // would pass slot 99,999
    EXPECT_EQ(s.PendingLyricEventCount, 0);
}

}  // namespace
}  // namespace zv
