// The mappings of old databases, row by row: 4.x by position, 5.0 / Home 5
// by name, 5.5 by position and name; the file check and the channel mask.

#include "database/legacy_map.h"
#include "library/file_check.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zv::database {
namespace legacy_map_test {

using platform::legacydb::LegacyColumn;
using platform::legacydb::LegacyRow;
using platform::legacydb::LegacyTableInfo;
using platform::legacydb::LegacyValue;

// Gives two upper-case digits per byte with a space between bytes, so bytes 01 and 4A read "01
// 4A". The loop variable is unsigned because a negative char shifted right by four would index
// outside the digit string.
std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// A text whose characters have the given Windows-1252 codes.
std::string CodesText(const std::vector<int>& codes) {
    std::string bytes;
    // One code becomes one byte here, and the conversion below may turn that byte into several.
    // Code 200 ends up as a two-byte UTF-8 character, so the length of the result is not the
    // number of codes.
    for (int c : codes) bytes.push_back(static_cast<char>(c));
    return platform::Cp1252ToUtf8(bytes);
}

// A valid baseline row of 22 fields that the tests alter one field at a time. Fields 1, 2, 7, 8,
// 9, 11 and 12 must hold numbers and field 3 a file, or the row is skipped. The channel texts in
// fields 15, 16 and 21 stay unset on purpose.
LegacyRow Row4x() {
    LegacyRow r(22);
    r[1] = LegacyValue::integer(0);
    r[2] = LegacyValue::integer(7);
    r[3] = LegacyValue::text("/m/song.mid");
    r[4] = LegacyValue::text("Title");
    r[5] = LegacyValue::text("Singer");
    r[6] = LegacyValue::text("Writer");
    r[7] = LegacyValue::integer(0);
    r[8] = LegacyValue::integer(0);
    r[9] = LegacyValue::integer(0);
    r[11] = LegacyValue::integer(0);
    r[12] = LegacyValue::integer(0);
    return r;
}

Map4xOptions Opt(std::set<std::string> files = {}) {
    Map4xOptions o;
    // The set is captured by value, because the parameter is gone by the time the probe is called.
    // With the default empty set no file exists, so nothing here depends on the disk.
    o.probes.fileExists = [files](const std::string& p) { return files.count(p) != 0; };
    o.probes.midiLyricsKind = [](const std::string&) -> std::uint8_t { return 0; };
    o.probes.audioLyricsKind = [](const std::string&) -> std::uint8_t { return 0; };
    return o;
}

TEST(LegacyMap4x, ListNumbersFollowTheTableAndOutOfRangeSkipsTheRow) {
    // For 0 to 39 the pairs fit (old % 4) * 10 + old / 4 + 1: the old lists run across four
    // columns and the new ones down them. Old 5 gives 10 + 1 + 1 = 12 and old 39 gives 30 + 9 + 1
    // = 40. Old 40 stands apart and becomes 0.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 11}, {2, 21}, {3, 31}, {4, 2}, {5, 12}, {36, 10}, {37, 20}, {38, 30}, {39, 40}, {40, 0}};
    for (auto [old, now] : cases) {
        LegacyRow r = Row4x();
        r[1] = LegacyValue::integer(old);
        LegacyMapNote note;
        const auto s = Map4xRow(r, Opt(), &note);
        ASSERT_TRUE(s) << old;
        EXPECT_EQ(s->list, now) << old;
    }
    // Every new list 0..40 is reached exactly once.
    std::set<int> seen;
    // The 41 inputs must give 41 different results, so no two old lists may merge into one. The
    // dereference also relies on each number in this range having a mapping.
    for (int i = 0; i <= 40; ++i) seen.insert(*Map4xListNumber(i));
    EXPECT_EQ(seen.size(), 41u);

    // 3.5 is a number, so it fails as out of range and not as "not a number": a list number has to
    // be whole. The two messages tell a damaged field from a strange value.
    for (auto bad : {LegacyValue::integer(41), LegacyValue::integer(-1), LegacyValue::integer(1000), LegacyValue::real(3.5)}) {
        LegacyRow r = Row4x();
        r[1] = bad;
        LegacyMapNote note;
        EXPECT_FALSE(Map4xRow(r, Opt(), &note));
        EXPECT_TRUE(note.skipped);
        EXPECT_EQ(note.reason, "list number out of range");
    }
}

TEST(LegacyMap4x, NumberFieldsThatHoldNoNumberSkipTheRowNamingTheField) {
    // These are the positions the mapping reads as numbers. Null and unreadable text are treated
    // alike, and neither is taken as 0.
    for (size_t p : {1, 2, 7, 8, 9, 11, 12}) {
        for (auto bad : {LegacyValue::null(), LegacyValue::text("abc")}) {
            LegacyRow r = Row4x();
            r[p] = bad;
            LegacyMapNote note;
            EXPECT_FALSE(Map4xRow(r, Opt(), &note)) << p;
            EXPECT_EQ(note.reason, "not a number in field " + std::to_string(p));
        }
    }
    // A number stored as text is a number.
    LegacyRow r = Row4x();
    // The blanks around the number are ignored and the sign is kept, so the field reads as -3.
    r[9] = LegacyValue::text(" -3 ");
    EXPECT_EQ(Map4xRow(r, Opt(), nullptr)->transpose, -3);
    // A row without a file is skipped too.
    r[3] = LegacyValue::null();
    LegacyMapNote note;
    EXPECT_FALSE(Map4xRow(r, Opt(), &note));
    EXPECT_EQ(note.reason, "empty file name");
}

TEST(LegacyMap4x, PerChannelCodesFollowTheirRules) {
    // The three rules share one signature, so one loop can run them. The input is optional because
    // a channel's character can be missing, and 0xFF in the result means unset.
    struct Case {
        std::uint8_t (*rule)(std::optional<std::uint8_t>);
        int in;
        int out;
    } cases[] = {
        // volumes: x 0.58, halves to even, 1..100
        {Map4xVolume, 0, 1}, {Map4xVolume, 1, 1}, {Map4xVolume, 125, 72}, {Map4xVolume, 127, 74},
        {Map4xVolume, 172, 100}, {Map4xVolume, 200, 100}, {Map4xVolume, 255, 0xFF}, {Map4xVolume, 3, 2},
        // dynamics
        {Map4xDynamics, 0, 1}, {Map4xDynamics, 35, 1}, {Map4xDynamics, 36, 1}, {Map4xDynamics, 100, 65},
        {Map4xDynamics, 162, 127}, {Map4xDynamics, 200, 127}, {Map4xDynamics, 255, 0xFF},
        // programs and banks
        {Map4xProgramOrBank, 0, 1}, {Map4xProgramOrBank, 127, 128}, {Map4xProgramOrBank, 128, 0xFF},
        {Map4xProgramOrBank, 255, 0xFF}, {Map4xProgramOrBank, 32, 33},
    };
    // Volume 125 gives 72.5 and rounds to the even 72, 127 gives 73.66 and so 74, and 200 gives
    // 116, capped at 100. The dynamics fit the code minus 35, held within 1 to 127: 100 gives 65,
    // 35 gives 0 and is lifted to 1. Programs and banks go up by one, and from 128 on they are
    // unset. An input of 255 stays 0xFF under all three rules and is not clamped.
    for (const auto& c : cases) {
        EXPECT_EQ(c.rule(static_cast<std::uint8_t>(c.in)), c.out) << c.in;
    }
    // A character missing (or outside the code page) is unset.
    EXPECT_EQ(Map4xVolume(std::nullopt), 0xFF);
    EXPECT_EQ(Map4xDynamics(std::nullopt), 0xFF);
    EXPECT_EQ(Map4xProgramOrBank(std::nullopt), 0xFF);
}

TEST(LegacyMap4x, ProgramTextFillsBankAndProgramPerChannel) {
    std::vector<int> codes;
    // The old text holds three characters per channel, one channel after the other, 48 in total.
    // The new cells are grouped the other way: first bank bytes in trackBANK 0 to 15, second bank
    // bytes in 16 to 31, programs in trackPCG. Channel index 3 has the codes 3, 103, 23, which
    // must land as trackBANK[3] = 4, trackBANK[19] = 104 and trackPCG[3] = 24.
    for (int ch = 0; ch < 16; ++ch) {
        codes.push_back(ch);          // bank byte 1
        codes.push_back(100 + ch);    // bank byte 2
        codes.push_back(ch == 5 ? 200 : 20 + ch);  // program (200: unset)
    }
    LegacyRow r = Row4x();
    r[15] = LegacyValue::text(CodesText(codes));
    r[16] = LegacyValue::text(CodesText({0, 1, 125, 127, 172, 200, 255, 100, 100, 100, 100, 100, 100, 100, 100, 100}));
    r[21] = LegacyValue::text(CodesText({0, 35, 36, 100, 162, 200, 255, 50, 50, 50, 50, 50, 50, 50, 50, 50}));
    const auto s = Map4xRow(r, Opt(), nullptr);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->trackBANK.size(), 32u);
    ASSERT_EQ(s->trackPCG.size(), 16u);
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(static_cast<std::uint8_t>(s->trackBANK[ch]), ch + 1);
        EXPECT_EQ(static_cast<std::uint8_t>(s->trackBANK[16 + ch]), 101 + ch);
        // Code 200 is above 127, so the program of channel index 5 is unset. Its bank bytes still
        // arrive as 6 and 106, because the three values are judged separately.
        EXPECT_EQ(static_cast<std::uint8_t>(s->trackPCG[ch]), ch == 5 ? 0xFF : 21 + ch);
    }
    // Codes 0, 1, 125, 127, 172, 200 and 255 become 1, 1, 72, 74, 100, 100 and unset, shown here
    // in hex.
    EXPECT_EQ(Hex(s->trackVol.substr(0, 7)), "01 01 48 4A 64 64 FF");
    // Codes 0, 35, 36, 100, 162, 200 and 255 become 1, 1, 1, 65, 127, 127 and unset.
    EXPECT_EQ(Hex(s->trackMDL.substr(0, 7)), "01 01 01 41 7F 7F FF");
    // The row fills programs, volumes and dynamics, yet these two cells must still come out at
    // full width with the unset byte.
    EXPECT_EQ(s->trackRev, std::string(16, '\xFF'));
    EXPECT_EQ(s->trackCho, std::string(16, '\xFF'));
}

TEST(LegacyMap4x, ShortOrEmptyChannelTextsLeaveTheMissingChannelsUnset) {
    // 30 characters: channels 1-10 complete, 11-16 missing entirely.
    std::vector<int> codes(30, 9);
    LegacyRow r = Row4x();
    // At three characters per channel, 30 characters cover ten channels. Code 9 plus one gives the
    // 10 expected below in both bank halves and in the program.
    r[15] = LegacyValue::text(CodesText(codes));
    r[16] = LegacyValue::text(CodesText({50, 50, 50}));  // shorter than 16
    const auto s = Map4xRow(r, Opt(), nullptr);
    ASSERT_TRUE(s);
    for (int ch = 0; ch < 16; ++ch) {
        const std::uint8_t want = ch < 10 ? 10 : 0xFF;
        EXPECT_EQ(static_cast<std::uint8_t>(s->trackBANK[ch]), want) << ch;
        EXPECT_EQ(static_cast<std::uint8_t>(s->trackBANK[16 + ch]), want) << ch;
        EXPECT_EQ(static_cast<std::uint8_t>(s->trackPCG[ch]), want) << ch;
        // Three volume characters serve channels 1 to 3, and 50 x 0.58 = 29. The rest must be
        // unset and must not fall to the lowest volume 1.
        EXPECT_EQ(static_cast<std::uint8_t>(s->trackVol[ch]), ch < 3 ? 29 : 0xFF) << ch;
    }
    // Empty texts: everything unset, at the columns' widths.
    const auto e = Map4xRow(Row4x(), Opt(), nullptr);
    EXPECT_EQ(e->trackBANK, std::string(32, '\xFF'));
    EXPECT_EQ(e->trackPCG, std::string(16, '\xFF'));
    EXPECT_EQ(e->trackVol, std::string(16, '\xFF'));
    EXPECT_EQ(e->trackMDL, std::string(16, '\xFF'));
}

TEST(LegacyMap4x, SkippingProgramsAndVolumesUnsetsEveryChannelColumn) {
    LegacyRow r = Row4x();
    // These three texts hold valid codes that would give set values, so the unset cells below can
    // come from the option alone.
    r[15] = LegacyValue::text(CodesText(std::vector<int>(48, 5)));
    r[16] = LegacyValue::text(CodesText(std::vector<int>(16, 100)));
    r[21] = LegacyValue::text(CodesText(std::vector<int>(16, 100)));
    Map4xOptions o = Opt();
    o.skipProgramsAndVolumes = true;
    const auto s = Map4xRow(r, o, nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->trackBANK, std::string(32, '\xFF'));
    for (const auto* cell : {&s->trackPCG, &s->trackVol, &s->trackRev, &s->trackCho, &s->trackMDL}) {
        EXPECT_EQ(*cell, std::string(16, '\xFF'));
    }
}

TEST(LegacyMap4x, CharacterOutsideTheCodePageIsUnsetAndReported) {
    std::string vol = CodesText(std::vector<int>(16, 100));
    // Code 100 is plain ASCII and takes one byte, so this swaps exactly one character for another,
    // although the new one has two bytes. The text still has 16 characters. Channels are counted
    // in characters, so channel 2 keeps its 100 and gets 58; counting bytes would shift the
    // channels after it.
    vol.replace(0, 1, "\xD0\x96");  // Ж
    LegacyRow r = Row4x();
    r[16] = LegacyValue::text(vol);
    LegacyMapNote note;
    const auto s = Map4xRow(r, Opt(), &note);
    ASSERT_TRUE(s);
    // A lost character costs one channel and not the row: the note carries a reason while skipped
    // stays false. A caller must therefore look at skipped, and not at an empty reason, to learn
    // whether the row was kept.
    EXPECT_FALSE(note.skipped);
    EXPECT_EQ(static_cast<std::uint8_t>(s->trackVol[0]), 0xFF);
    EXPECT_EQ(static_cast<std::uint8_t>(s->trackVol[1]), 58);
    EXPECT_EQ(note.reason, "character outside Windows-1252 in field 16");
}

TEST(LegacyMap4x, MasksFlagsTempoAndTextFields) {
    struct Case {
        std::int64_t mask;
        const char* chOff;
    } masks[] = {{0, ""}, {513, "1,10"}, {32768, "16"}, {-32768, "16"}, {65535, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"}};
    // Bit 0 is channel 1, so 513 = 512 + 1 gives channels 10 and 1, listed in rising order. -32768
    // is the 16-bit mask with just its top bit set, read as a signed number, and must mean channel
    // 16 just as 32768 does.
    for (const auto& m : masks) {
        LegacyRow r = Row4x();
        r[8] = LegacyValue::integer(m.mask);
        EXPECT_EQ(Map4xRow(r, Opt(), nullptr)->chOff, m.chOff) << m.mask;
    }
    // The bit of value 8 decides: 8, 9 and 15 contain it, 7 and 0 do not. Comparing the whole
    // field with 8 would lose 9 and 15.
    const std::pair<int, const char*> flags[] = {{8, "Y"}, {9, "Y"}, {7, "N"}, {0, "N"}, {15, "Y"}};
    for (auto [f, want] : flags) {
        LegacyRow r = Row4x();
        r[7] = LegacyValue::integer(f);
        EXPECT_EQ(Map4xRow(r, Opt(), nullptr)->karaoke, want) << f;
    }
    LegacyRow r = Row4x();
    r[12] = LegacyValue::integer(100);
    // Field 11 is an offset to the tempo in field 12, so tempoP becomes 100 - 10 = 90.
    r[11] = LegacyValue::integer(-10);
    r[2] = LegacyValue::integer(42);
    r[9] = LegacyValue::integer(-2);
    const auto s = Map4xRow(r, Opt(), nullptr);
    EXPECT_EQ(s->tempo, 100);
    EXPECT_EQ(s->tempoP, 90);
    EXPECT_EQ(s->ordine, 42);
    EXPECT_EQ(s->transpose, -2);
    EXPECT_EQ(s->title, "Title");
    EXPECT_EQ(s->interpreter, "Singer");
    EXPECT_EQ(s->author, "Writer");
    EXPECT_EQ(s->file, "/m/song.mid");
    EXPECT_EQ(s->type, "MID");
    const auto zero = Map4xRow(Row4x(), Opt(), nullptr);
    EXPECT_EQ(zero->tempo, 0);  // not above 0: the column keeps its default
    EXPECT_EQ(zero->tempoP, 0);
}

TEST(LegacyMap4x, MasksAndFlagsBeyondTheWholeRangeSaturateAndKeepTheRow) {
    // A damaged file may hold any finite number where the 16-bit mask and the
    // flags were: the whole part saturates (all bits of the largest one set).
    struct Case {
        // Converting a double outside the integer range is undefined in C++, so the value has to
        // be limited before its bits are read. 9.3e18 lies just above the largest 64-bit integer,
        // about 9.22e18, and becomes that integer with its low bits set. The most negative integer
        // has just its top bit set, so it yields no channel and no flag.
        LegacyValue value;
        const char* chOff;
        const char* karaoke;
    } cases[] = {
        {LegacyValue::real(1.79769e308), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", "Y"},
        {LegacyValue::real(-1.79769e308), "", "N"},
        {LegacyValue::real(9.3e18), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", "Y"},
        {LegacyValue::text("1e300"), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", "Y"},
    };
    for (const Case& c : cases) {
        LegacyRow r = Row4x();
        // The same value goes into the flag field and the mask field, so each case runs both
        // conversions.
        r[7] = c.value;
        r[8] = c.value;
        const auto s = Map4xRow(r, Opt(), nullptr);
        ASSERT_TRUE(s) << c.value.asText();
        EXPECT_EQ(s->chOff, c.chOff) << c.value.asText();
        EXPECT_EQ(s->karaoke, c.karaoke) << c.value.asText();
    }
}

TEST(LegacyFileCheck, TypesAndFlagsByExtension) {
    // The flag is the old karaoke mark. It decides for MP3, KAR and MID files, while a CDG file
    // beside the audio, TXT and RTF give "Y" whatever it says. CDG files themselves, videos,
    // pictures, YTB and MGV give "N" even when the flag is "Y".
    struct Case {
        const char* path;
        const char* flag;
        const char* type;
        const char* kar;
    } cases[] = {
        {"/m/a.mp3", "N", "CDG", "Y"},  // beside a.CDG
        {"/m/b.mp3", "N", "MP3", "N"},
        {"/m/b.mp3", "Y", "MP3", "Y"},
        {"/m/c.wav", "N", "CDG", "Y"},  // beside c.cdg
        {"/m/d.cdg", "Y", "CDG", "N"},
        {"/m/e.txt", "N", "TXT", "Y"},
        {"/m/e.rtf", "N", "RTF", "Y"},
        {"/m/f.avi", "Y", "AVI", "N"},
        {"/m/f.Mp4", "Y", "MP4", "N"},
        {"/m/g.jpg", "Y", "JPG", "N"},
        {"/m/g.ytb", "Y", "YTB", "N"},
        {"/m/g.mgv", "Y", "MGV", "N"},
        {"/m/h.KAR", "Y", "KAR", "Y"},
        {"/m/h.mid", "N", "MID", "N"},
        {"C:\\Old\\Perché.Kar", "Y", "KAR", "Y"},
    };
    library::FileCheckProbes probes;
    // The comparison is exact in case, and one companion is .CDG while the other is .cdg. The
    // check therefore has to try both spellings to find the two.
    probes.fileExists = [](const std::string& p) { return p == "/m/a.CDG" || p == "/m/c.cdg"; };
    for (const auto& c : cases) {
        // The elements start with marker words, so a write to the wrong place shows up. The check
        // owns element 0, which it clears, element 3, the karaoke mark, and element 6, the type.
        library::FileCheckResult r{"status", "one", "two", "x", "four", "five", "prev"};
        library::checkfromZv47(c.path, c.flag, r, probes);
        EXPECT_EQ(r[6], c.type) << c.path;
        EXPECT_EQ(r[3], c.kar) << c.path;
        EXPECT_EQ(r[0], "") << c.path;
        // The other elements are not the check's.
        EXPECT_EQ(r[1], "one");
        EXPECT_EQ(r[2], "two");
        EXPECT_EQ(r[4], "four");
        EXPECT_EQ(r[5], "five");
    }
}

TEST(LegacyFileCheck, AnEmptyFlagAsksTheLyricDetectors) {
    // Kinds 1 and 2 must both count as karaoke; just 0 means that no lyrics were found.
    for (std::uint8_t kind : {0, 1, 2}) {
        library::FileCheckProbes probes;
        std::vector<std::string> asked;
        probes.fileExists = [](const std::string&) { return false; };
        probes.midiLyricsKind = [&](const std::string& p) {
            asked.push_back("midi " + p);
            return kind;
        };
        probes.audioLyricsKind = [&](const std::string& p) {
            asked.push_back("audio " + p);
            return kind;
        };
        library::FileCheckResult r;
        library::checkfromZv47("/m/x.kar", "", r, probes);
        EXPECT_EQ(r[3], kind > 0 ? "Y" : "N");
        library::checkfromZv47("/m/x.mp3", "", r, probes);
        EXPECT_EQ(r[3], kind > 0 ? "Y" : "N");
        // A given flag never runs a detector.
        library::checkfromZv47("/m/x.kar", "N", r, probes);
        EXPECT_EQ(r[3], "N");
        // The whole call list is compared, so it proves three things at once: the extension picks
        // the detector, each one was asked once, and the call with the flag "N" added nothing.
        EXPECT_EQ(asked, (std::vector<std::string>{"midi /m/x.kar", "audio /m/x.mp3"}));
    }
}

TEST(LegacyFileCheck, ChannelMaskToList) {
    EXPECT_EQ(library::ChannelMaskToList(0), "");
    EXPECT_EQ(library::ChannelMaskToList(513), "1,10");
    EXPECT_EQ(library::ChannelMaskToList(1u << 15), "16");
    // Bits above channel 16 are not channels.
    EXPECT_EQ(library::ChannelMaskToList(0xFFFF0001u), "1");
}

// ---- 5.0 and Home 5 ----

LegacyTableInfo V50Table() {
    LegacyTableInfo t;
    t.name = "Songs";
    // The order matters to the tests even though the mapping goes by name: V50Row fills its values
    // by these positions, and other tests address fields by number, such as 5 for File and 10 for
    // TempoP. Extra is not needed by the mapping and must not disturb the lookup.
    for (const char* c : {"ID", "Songlist", "Title", "Interpreter", "Author", "File", "Type", "Karaoke", "Tempo",
                          "ChOff", "TempoP", "Transpose", "Extra"}) {
        t.columns.push_back({c, "Text"});
    }
    return t;
}

// The values follow the column order of V50Table and have to be changed together with it. A null
// pointer gives a null field and "" an empty text, so both forms of a missing value can be tested.
LegacyRow V50Row(const char* type, const char* tempo, const char* tempoP, const char* karaoke) {
    auto opt = [](const char* s) { return s ? LegacyValue::text(s) : LegacyValue::null(); };
    return {LegacyValue::integer(77), LegacyValue::integer(12), LegacyValue::text("Song"), opt(nullptr),
            LegacyValue::text("Author"), LegacyValue::text("/m/s.x"), LegacyValue::text(type), opt(karaoke),
            opt(tempo), opt(nullptr), opt(tempoP), LegacyValue::integer(-1), opt("zz")};
}

TEST(LegacyMap50, TempoKaraokeAndFieldsByName) {
    const auto cols = FindV50Columns(V50Table(), nullptr);
    ASSERT_TRUE(cols);
    // A missing tempo becomes 120 for MID and KAR, but stays 0 for MP3. A missing tempoP takes
    // over the tempo, so "98" gives 98 and 98. A tempoP that is present but unreadable, such as
    // "abc", counts as 0 and does not fall back. 90.5 rounds to 90 and 101.5 to 102, both to the
    // even neighbour.
    struct Case {
        const char* type;
        const char* tempo;
        const char* tempoP;
        const char* kar;
        int wantTempo, wantTempoP;
        const char* wantKar;
    } cases[] = {
        {"MID", nullptr, nullptr, "Y", 120, 120, "Y"},
        {"KAR", "", "", "N", 120, 120, "N"},
        {"MP3", nullptr, nullptr, nullptr, 0, 0, "N"},  // neither written
        {"MID", "98", nullptr, "", 98, 98, "N"},
        {"MID", "98 bpm", "90.5", "y", 98, 90, "N"},  // halves to even; only "Y" is yes
        {"MP3", "101.5", "abc", "Y", 102, 0, "Y"},
    };
    for (const auto& c : cases) {
        LegacyMapNote note;
        const auto s = MapV50Row(V50Row(c.type, c.tempo, c.tempoP, c.kar), *cols, &note);
        ASSERT_TRUE(s) << note.reason;
        EXPECT_EQ(s->tempo, c.wantTempo) << c.type << " " << (c.tempo ? c.tempo : "null");
        EXPECT_EQ(s->tempoP, c.wantTempoP) << c.type << " " << (c.tempo ? c.tempo : "null");
        EXPECT_EQ(s->karaoke, c.wantKar);
    }
    const auto s = MapV50Row(V50Row("MID", "100", "100", "Y"), *cols, nullptr);
    EXPECT_EQ(s->list, 12);
    // The old ID is not kept as an ID here; it becomes the order value. Null in Interpreter and
    // ChOff gives empty text and does not reject the row.
    EXPECT_EQ(s->ordine, 77);
    EXPECT_EQ(s->transpose, -1);
    EXPECT_EQ(s->interpreter, "");
    EXPECT_EQ(s->author, "Author");
    EXPECT_EQ(s->chOff, "");
    EXPECT_EQ(s->trackBANK, std::string(32, '\xFF'));
    EXPECT_EQ(s->trackVol, std::string(16, '\xFF'));
}

TEST(LegacyMap50, InvalidRowsAreSkippedAndMissingColumnsRefused) {
    const auto cols = FindV50Columns(V50Table(), nullptr);
    // Each case damages one field of a valid row. The title may not be null, although the
    // interpreter may, and the message tells an empty field from one that holds no number.
    struct Case {
        size_t field;
        LegacyValue value;
        std::string reason;
    } cases[] = {
        {5, LegacyValue::text(""), "empty file name"},
        {2, LegacyValue::null(), "empty field 2"},
        {1, LegacyValue::text("x"), "not a number in field 1"},
        {11, LegacyValue::text("up"), "not a number in field 11"},
        {0, LegacyValue::null(), "empty field 0"},
    };
    for (const auto& c : cases) {
        LegacyRow r = V50Row("MID", "1", "1", "Y");
        r[c.field] = c.value;
        LegacyMapNote note;
        EXPECT_FALSE(MapV50Row(r, *cols, &note));
        EXPECT_EQ(note.reason, c.reason);
    }
    LegacyTableInfo t = V50Table();
    // Position 10 is TempoP in V50Table. One missing column refuses the whole table and names the
    // column, before a row is read.
    t.columns.erase(t.columns.begin() + 10);  // TempoP
    std::string missing;
    EXPECT_FALSE(FindV50Columns(t, &missing));
    EXPECT_EQ(missing, "TempoP");
}

TEST(LegacyMap50, LeadingNumberReadsLikeTheOldVal) {
    // Reading skips leading blanks, takes the longest start that forms a number and ignores the
    // rest. An exponent without digits is not part of the number, so "1e" gives 1 while "1e2"
    // gives 100. Text without a number gives 0 and is not an error.
    const std::pair<const char*, double> cases[] = {{"98", 98}, {" 98 bpm", 98}, {"-3.5x", -3.5}, {"abc", 0},
                                                    {"", 0}, {".5", 0.5}, {"1e2", 100}, {"1e", 1}, {"+7", 7}, {"-", 0}};
    for (auto [text, want] : cases) EXPECT_DOUBLE_EQ(LeadingNumber(text), want) << text;
}

// ---- 5.5 ----

TEST(LegacyMap55, SongRowsKeepTheirIdAndEveryByteCell) {
    LegacyRow r(36);
    r[0] = LegacyValue::integer(4711);
    r[1] = LegacyValue::integer(3);
    r[2] = LegacyValue::text("Perché");
    r[6] = LegacyValue::text("MP3");
    r[8] = LegacyValue::real(96.4);
    r[15] = LegacyValue::real(2.5);
    r[16] = LegacyValue::text(CodesText({0xFF, 0xFF, 0xFF, 0xFF}));
    r[19] = LegacyValue::text("x");
    r[22] = LegacyValue::text(CodesText({0x27, 0x27, 0x00}));
    r[23] = LegacyValue::text("12");  // an audio row's decimal volume
    r[35] = LegacyValue::text(CodesText({0x80, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x9F}));
    LegacyMapNote note;
    const auto m = MapV55SongRow(r, &note);
    ASSERT_TRUE(m) << note.reason;
    EXPECT_EQ(m->cells.size(), 36u);
    EXPECT_EQ(m->find("ID")->i, 4711);
    // Tempo is rounded to an integer, 96.4 to 96, while the order value below stays real so that
    // 2.5 keeps its place between 2 and 3.
    EXPECT_EQ(m->find("Tempo")->i, 96);
    EXPECT_EQ(m->find("Ordine")->d, 2.5);
    EXPECT_EQ(m->find("Title")->s, "Perché");
    // Extra1 keeps its own length of four bytes. The drum and track cells below are filled up with
    // 0xFF to 32 and 16 bytes.
    EXPECT_EQ(m->find("Extra1")->s, "\xFF\xFF\xFF\xFF");
    EXPECT_EQ(m->find("Extra3")->kind, DbCell::Kind::Text);
    // The length is given explicitly, because the zero byte would otherwise end the literal. That
    // zero is data and has to survive in front of the padding.
    EXPECT_EQ(m->find("DrumEx1")->s, std::string("\x27\x27\x00", 3) + std::string(29, '\xFF'));
    // The digits are kept as the two characters '1' and '2' and are not turned into the number 12.
    EXPECT_EQ(m->find("TrackVol")->s, std::string("12") + std::string(14, '\xFF'));
    EXPECT_EQ(Hex(m->find("TrackMDL")->s.substr(0, 7)), "80 81 8D 8F 90 9D 9F");
    EXPECT_EQ(m->find("TrackMDL")->kind, DbCell::Kind::Blob);
    EXPECT_EQ(m->find("Volume")->kind, DbCell::Kind::Null);

    LegacyRow bad = r;
    bad[11] = LegacyValue::text("two");
    EXPECT_FALSE(MapV55SongRow(bad, &note));
    EXPECT_EQ(note.reason, "not a number in field 11");
}

TEST(LegacyMap55, ColumnNamesAreCheckedAndLocatorsMappedByName) {
    LegacyTableInfo songs;
    for (auto n : V55SongColumns()) songs.columns.push_back({std::string(n), "Text"});
    EXPECT_TRUE(CheckV55SongColumns(songs)->empty());
    songs.columns[9].name = "MutedCh";
    // A mismatch is reported as position, found name, expected name. A wrong number of columns
    // gives no result at all instead of a list, as the check after pop_back shows, so callers have
    // to tell the two apart.
    EXPECT_EQ(*CheckV55SongColumns(songs), std::vector<std::string>{"9: MutedCh / ChOff"});
    songs.columns.pop_back();
    EXPECT_FALSE(CheckV55SongColumns(songs));

    // 35 columns in an order of their own, with twelve we do not know.
    LegacyTableInfo loc;
    loc.name = "Locatori";
    loc.columns.push_back({"Name1", "Text"});
    // The lower-case spelling must still be matched to ID_Song, so the lookup ignores case.
    loc.columns.push_back({"id_song", "Long"});
    for (int k = 1; k <= 10; ++k) loc.columns.push_back({"Loc" + std::to_string(k), "Long"});
    for (int k = 1; k <= 12; ++k) loc.columns.push_back({"Old" + std::to_string(k), "Text"});
    for (int k = 2; k <= 10; ++k) loc.columns.push_back({"Name" + std::to_string(k), "Text"});
    loc.columns.push_back({"StartLoc", "Long"});
    loc.columns.push_back({"EndLoc", "Long"});
    ASSERT_EQ(loc.columns.size(), 35u);
    const auto cols = FindV55LocatorColumns(loc);
    EXPECT_EQ(cols.dropped.size(), 12u);
    LegacyRow row(35);
    row[0] = LegacyValue::text("Intro");
    row[1] = LegacyValue::integer(4711);
    row[2] = LegacyValue::integer(960);
    // Two columns, ten Loc, twelve Old and nine Name columns come first, so index 33 is StartLoc.
    row[33] = LegacyValue::integer(5);
    const auto m = MapV55LocatorRow(row, cols, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->find("ID_Song")->i, 4711);
    EXPECT_EQ(m->find("Loc1")->i, 960);
    EXPECT_EQ(m->find("Name1")->s, "Intro");
    EXPECT_EQ(m->find("StartLoc")->i, 5);
    EXPECT_EQ(m->find("LocStruct"), nullptr);  // the old table has none: our default
    // A locator without its song's ID cannot be attached to anything, so the row is refused.
    row[1] = LegacyValue::null();
    LegacyMapNote note;
    EXPECT_FALSE(MapV55LocatorRow(row, cols, &note));
}

TEST(LegacyText1252, EveryByteComesBackFromItsUnicodeCharacter) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    int lost = 0;
    EXPECT_EQ(UnicodeTo1252Bytes(platform::Cp1252ToUtf8(all), &lost), all);
    EXPECT_EQ(lost, 0);
    // Through the 5.5 byte cells too, at every position of a 16-byte cell.
    for (int start = 0; start < 256; start += 16) {
        LegacyRow r(36);
        r[0] = LegacyValue::integer(1);
        // Columns 23 to 35 are the thirteen track cells of 16 bytes. Sixteen steps of 16 bytes
        // carry all 256 values through each of them, and a full cell leaves no room for padding to
        // hide a loss.
        for (size_t c = 23; c < 36; ++c) r[c] = LegacyValue::text(platform::Cp1252ToUtf8(all.substr(start, 16)));
        const auto m = MapV55SongRow(r, nullptr);
        ASSERT_TRUE(m);
        for (size_t c = 23; c < 36; ++c) EXPECT_EQ(m->cells[c].second.s, all.substr(start, 16)) << start;
    }
    const std::pair<const char*, const char*> cases[] = {
        {"\xE2\x82\xAC", "80"},      // €
        {"\xC2\x81", "81"},          // a C1 control the code page leaves undefined
        {"\xC5\x92", "8C"},          // Œ
        {"\xD0\x96", "FF"},          // Ж: outside
        {"\xF0\x9F\x8E\xB5", "FF"},  // 🎵: outside
        {"\xC3", "FF"},              // damaged UTF-8
    };
    // A character outside the code page gives one FF whatever its UTF-8 length, so the four-byte
    // note does not become four. Otherwise the bytes after it would move to other channels.
    for (auto [in, out] : cases) EXPECT_EQ(Hex(UnicodeTo1252Bytes(in)), out) << in;
    EXPECT_EQ(UnicodeTo1252Bytes(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(LegacyKind, KeyIsTheLastFourCharactersWithoutRegardToCase) {
    // Four characters are enough to tell the kinds apart: .zv5pdb ends in "5pdb", .zv5db in "v5db"
    // and .zv5pro in "5pro", while .zv6pro ends in "6pro" and matches nothing. The dot is not part
    // of the key, so the bare "zv47" counts, and a path shorter than four characters must give
    // None.
    const std::pair<const char*, LegacyKind> cases[] = {
        {"/x/old.zv45", LegacyKind::V4x},   {"/x/old.ZV46", LegacyKind::V4x},  {"/x/old.zv47", LegacyKind::V4x},
        {"/x/old.zv5pdb", LegacyKind::V50}, {"/x/old.zv5db", LegacyKind::Home5}, {"/x/old.zv5pro", LegacyKind::V55},
        {"/x/ZV6.zv6pro", LegacyKind::None}, {"/x/a.mdb", LegacyKind::None}, {"", LegacyKind::None},
        {"zv47", LegacyKind::V4x}};
    for (auto [p, k] : cases) EXPECT_EQ(LegacyKindOfPath(p), k) << p;
}

}  // namespace legacy_map_test
}  // namespace zv::database
