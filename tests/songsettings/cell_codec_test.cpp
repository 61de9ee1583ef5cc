// The settings cells of a library row: every column's encode and decode,
// the byte layouts other programs' rows depend on, and the fallbacks for
// cells that other versions or programs left malformed.

#include "songsettings/songs_cell_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zv::songset {
namespace {

// The tests pin down the conversion between settings and stored cells in both directions, mostly
// with literal bytes, so a matching mistake in encoder and decoder cannot hide. Many channel cells
// hold the value plus one, with FF for "nothing stored"; the drum cells hold plain values instead.
// Decoders turn short, malformed or out-of-range cells into defaults or clamped values. The tempo
// tests also feed results back through both directions, because a rounding error would otherwise
// build up with each load and save.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

std::string Ff(std::size_t n) { return std::string(n, '\xFF'); }

// Channel ch's byte in a 16-byte cell.
int ByteAt(const std::string& cell, int ch) { return static_cast<unsigned char>(cell.at(static_cast<std::size_t>(ch - 1))); }

// An empty optional keeps "no usable number" apart from a stored 0. Halves go to the even
// neighbour: 136.5 gives 136 and 137.5 gives 138. The integer 4294967296 is 2 to the 32nd and
// would become 0 if merely cut to 32 bits, so the range has to be checked before narrowing.
TEST(SongsCellCodec, NumberCellsTakeEveryStorageClass) {
    struct Row {
        const char* what;
        Cell cell;
        std::optional<std::int32_t> want;
    } rows[] = {
        {"integer", Cell::Int(137), 137},
        {"text literal", Cell::Text("137"), 137},
        {"text with blanks", Cell::Text("  -12 "), -12},
        {"real rounds half to even", Cell::Float(137.5), 138},
        {"real 136.5 rounds to even", Cell::Float(136.5), 136},
        {"text decimal", Cell::Text("2.5"), 2},
        {"null", Cell::Null(), std::nullopt},
        {"not a number", Cell::Text("abc"), std::nullopt},
        {"number then junk", Cell::Text("12x"), std::nullopt},
        {"empty text", Cell::Text(""), std::nullopt},
        {"beyond 32 bits", Cell::Int(4294967296LL), std::nullopt},
        {"real beyond 32 bits", Cell::Float(3e10), std::nullopt},
        {"real NaN", Cell::Float(std::nan("")), std::nullopt},
        {"blob", Cell::Blob("12"), std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(DecodeNumber(r.cell), r.want) << r.what;
}

TEST(SongsCellCodec, ByteCellsFromTextBlobAndOthers) {
    // A blob passes through untouched, including its 00 byte, so its length must come from the
    // cell and not from a terminator.
    EXPECT_EQ(DecodeBytes(Cell::Blob(Bytes({0x00, 0xFF, 0x27}))), Bytes({0x00, 0xFF, 0x27}));
    // A TEXT byte cell gives its code-page-1252 bytes: "é" is E9, "€" is 80.
    EXPECT_EQ(DecodeBytes(Cell::Text("\xC3\xA9\xE2\x82\xAC")), Bytes({0xE9, 0x80}));
    // A character outside the code page empties the cell; so does broken UTF-8.
    EXPECT_EQ(DecodeBytes(Cell::Text("\xE4\xB8\xAD")), "");
    // C3 opens a two-byte UTF-8 sequence, and here the second byte is absent.
    EXPECT_EQ(DecodeBytes(Cell::Text("\xC3")), "");
    EXPECT_EQ(DecodeBytes(Cell::Int(5)), "");
    EXPECT_EQ(DecodeBytes(Cell::Null()), "");
    // Padding uses FF, the unset mark, so the positions a short cell lacks read as nothing stored.
    // A longer cell is cut at the field width.
    EXPECT_EQ(FixedField(Bytes({1, 2}), 4), Bytes({1, 2, 0xFF, 0xFF}));
    EXPECT_EQ(FixedField(std::string(40, 'a'), 32), std::string(32, 'a'));
}

TEST(SongsCellCodec, HumanTextReplacesInvalidUtf8) {
    EXPECT_EQ(DecodeText(Cell::Text("Caf\xC3\xA9")), "Caf\xC3\xA9");
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one. The single bad byte becomes one U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(DecodeText(Cell::Text("a\xFF" "b")), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(DecodeText(Cell::Blob("\xC3")), "\xEF\xBF\xBD");
    EXPECT_EQ(DecodeText(Cell::Int(42)), "42");
    EXPECT_EQ(DecodeText(Cell::Null()), "");
}

TEST(SongsCellCodec, TrackVolFollowsTheBaseVolume) {
    PerChannel<int> vol{};
    vol.fill(75);
    vol[2] = 80;
    const std::string cell = EncodeTrackVol(vol, 75);
    ASSERT_EQ(cell.size(), 16u);
    EXPECT_EQ(ByteAt(cell, 1), 0xFF);
    // 80 is stored as 81, which is 0x51. Channel 1 equals the base volume of 75 and so gets FF
    // instead of 76.
    EXPECT_EQ(ByteAt(cell, 2), 0x51);
    // A channel at the base volume follows a later change of the option.
    const auto loaded = DecodeTrackVol(Cell::Blob(cell), 90);
    EXPECT_EQ(loaded[1], 90);
    EXPECT_EQ(loaded[2], 80);
    // A 10-byte cell: channels 11..16 at the base volume; a 00 byte too.
    std::string shortCell = Bytes({0x00, 0x33, 1, 1, 1, 1, 1, 1, 1, 1});
    const auto s = DecodeTrackVol(Cell::Blob(shortCell), 75);
    EXPECT_EQ(s[1], 75);
    EXPECT_EQ(s[2], 50);
    // Byte 01 is a stored volume of 0, a silent channel. It must not be confused with 00 or FF,
    // which both mean the base volume.
    EXPECT_EQ(s[10], 0);
    for (int ch = 11; ch <= 16; ++ch) EXPECT_EQ(s[ch], 75) << ch;
}

// The flag decides what is stored, not the value: channel 3 is written as 20 + 1 = 0x15, while
// channel 5 holds 33 without a flag and becomes FF. On load the flag is rebuilt from the byte, so
// anything but FF counts as the performer's choice.
TEST(SongsCellCodec, FlaggedColumnsStoreOnlyWhatThePerformerSet) {
    struct Row {
        const char* what;
        int unsetValue;
    } rows[] = {{"TrackPan", 64}, {"TrackRev", 0}, {"TrackCho", 0}, {"TrackOut", 3}, {"TrackPCG", 254}};
    for (const Row& r : rows) {
        FlaggedChannels f;
        f.value.fill(r.unsetValue);
        f.value[3] = 20;
        f.byUser[3] = true;
        f.value[5] = 33;  // a value the song set, not the performer
        const std::string cell = EncodeFlagged(f);
        for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(ByteAt(cell, ch), ch == 3 ? 0x15 : 0xFF) << r.what << " ch " << ch;
        const FlaggedChannels back = DecodeFlagged(Cell::Blob(cell), r.unsetValue);
        EXPECT_EQ(back.value[3], 20) << r.what;
        EXPECT_TRUE(back.byUser[3]) << r.what;
        EXPECT_EQ(back.value[5], r.unsetValue) << r.what;
        EXPECT_FALSE(back.byUser[5]) << r.what;
    }
    // Program 254 ("no program") chosen by hand cannot be stored: it reads
    // back as nothing stored, with the flag off.
    FlaggedChannels pcg;
    pcg.value.fill(254);
    pcg.byUser[1] = true;
    // 254 + 1 is 255, the same byte as the unset mark.
    EXPECT_EQ(ByteAt(EncodeFlagged(pcg), 1), 0xFF);
    EXPECT_FALSE(DecodeFlagged(Cell::Blob(EncodeFlagged(pcg)), 254).byUser[1]);
}

TEST(SongsCellCodec, TrackKeyIsOffsetBy64) {
    PerChannel<int> t{};
    t[1] = -12;
    t[2] = 5;
    t[3] = 0;
    // The limit of 190 keeps the byte at 190 + 64 = 254, one below FF, so an extreme key cannot
    // turn into "nothing stored".
    t[4] = 500;  // clipped to 190
    const std::string cell = EncodeTrackKey(t);
    // -12 + 64 is 52, or 0x34, and 5 + 64 is 69, or 0x45. The offset of 64 stands in place of the
    // plus one of the other channel cells and leaves room for negative keys.
    EXPECT_EQ(ByteAt(cell, 1), 0x34);
    EXPECT_EQ(ByteAt(cell, 2), 0x45);
    // No transposition is written as FF rather than 0x40, though both load as 0.
    EXPECT_EQ(ByteAt(cell, 3), 0xFF);
    EXPECT_EQ(ByteAt(cell, 4), 254);
    const auto back = DecodeTrackKey(Cell::Blob(cell));
    EXPECT_EQ(back[1], -12);
    EXPECT_EQ(back[2], 5);
    EXPECT_EQ(back[3], 0);
    // A stored 64 (0x40) loads 0.
    EXPECT_EQ(DecodeTrackKey(Cell::Blob(Bytes({0x40})))[1], 0);
}

TEST(SongsCellCodec, CentredControllersStoreOnlyChanges) {
    PerChannel<int> v{};
    v.fill(64);
    v[2] = 70;
    const std::string cell = EncodeCentered(v);
    EXPECT_EQ(ByteAt(cell, 1), 0xFF);
    // 70 is stored as 71, or 0x47. A controller at the centre, 64, is written as FF and loads as
    // 64 again.
    EXPECT_EQ(ByteAt(cell, 2), 0x47);
    EXPECT_EQ(DecodeCentered(Cell::Blob(cell))[2], 70);
    EXPECT_EQ(DecodeCentered(Cell::Blob(cell))[1], 64);
    // The value 38 is one byte 27 (an apostrophe): nothing is quoted.
    v[2] = 38;
    EXPECT_EQ(EncodeCentered(v).substr(1, 1), "'");
    EXPECT_EQ(EncodeCentered(v).size(), 16u);
}

TEST(SongsCellCodec, BanksOnlyWithAChosenProgram) {
    Banks b;
    b.msb[1] = 8;
    b.lsb[1] = 0;
    b.msb[2] = 5;
    PerChannel<bool> byUser{};
    byUser[1] = true;
    const std::string cell = EncodeTrackBank(b, byUser);
    ASSERT_EQ(cell.size(), 32u);
    // The first 16 bytes hold the MSB of channels 1 to 16 and the next 16 the LSB, so channel 1
    // uses bytes 0 and 16. Its MSB 8 is stored as 9; its LSB 0 is stored as FF and not as 1.
    EXPECT_EQ(static_cast<unsigned char>(cell[0]), 0x09);
    EXPECT_EQ(static_cast<unsigned char>(cell[16]), 0xFF);
    // Channel 2 has bank 5 but no program chosen by the performer, so both of its bytes stay unset
    // and the bank loads as 0.
    EXPECT_EQ(static_cast<unsigned char>(cell[1]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(cell[17]), 0xFF);
    const Banks back = DecodeTrackBank(Cell::Blob(cell));
    EXPECT_EQ(back.msb[1], 8);
    EXPECT_EQ(back.msb[2], 0);
}

// Each entry takes four bytes: note, replacement, level and a closing FF, with no plus one. 32
// bytes have room for entries 1 to 8, so entries 9 to 12 are not stored.
TEST(SongsCellCodec, DrumEditStoresAllEightOrNothing) {
    std::array<DrumEditEntry, 13> edits{};
    const int notes[] = {35, 36, 37, 38, 39, 40, 42, 46, 49, 51, 54, 57};
    for (int i = 1; i <= 12; ++i)
        edits[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(notes[i - 1]),
                                              static_cast<std::uint8_t>(notes[i - 1]), 100};
    EXPECT_EQ(EncodeDrumEdit(edits), Ff(32));
    // One changed level makes all eight entries appear in the cell, the untouched ones included.
    // 90 is 0x5A, the eleventh byte.
    edits[3].Level = 90;
    EXPECT_EQ(EncodeDrumEdit(edits),
              Bytes({0x23, 0x23, 0x64, 0xFF, 0x24, 0x24, 0x64, 0xFF, 0x25, 0x25, 0x5A, 0xFF, 0x26, 0x26, 0x64, 0xFF,
                     0x27, 0x27, 0x64, 0xFF, 0x28, 0x28, 0x64, 0xFF, 0x2A, 0x2A, 0x64, 0xFF, 0x2E, 0x2E, 0x64, 0xFF}));

    // Decoding: an entry starting FF, or naming a note above 127, keeps its default.
    std::array<DrumEditEntry, 13> loaded = edits;
    // Entry 3 gets its default level back, so the decode starts from defaults throughout and any
    // difference must come from the cell.
    loaded[3].Level = 100;
    std::string cell = Ff(32);
    cell.replace(0, 3, Bytes({36, 38, 80}));       // entry 1: 36 → 38 at 80
    cell.replace(4, 3, Bytes({200, 38, 80}));      // entry 2: note out of range
    cell.replace(8, 3, Bytes({37, 130, 80}));      // entry 3: replacement out of range
    DecodeDrumEdit(Cell::Blob(cell), loaded);
    EXPECT_EQ(loaded[1].Note, 36);
    EXPECT_EQ(loaded[1].Replacement, 38);
    EXPECT_EQ(loaded[1].Level, 80);
    // Note 200 rejects the whole entry: the valid replacement 38 beside it is not taken either.
    EXPECT_EQ(loaded[2].Note, 36);
    EXPECT_EQ(loaded[2].Replacement, 36);
    EXPECT_EQ(loaded[3].Replacement, 37);
    EXPECT_EQ(loaded[4].Note, 38);
}

TEST(SongsCellCodec, DrumEx1LayoutAndFallbacks) {
    Extras e;
    e.scoreSheetTracks = {2, 3};
    e.secondAudioVolume = 80;
    e.secondMidiVolume = 100;
    e.slots = {EffectSlot{40, 3}, EffectSlot{0, 1}, EffectSlot{10, 12}, EffectSlot{100, 8}};
    // Bytes 0 and 1 are the score-sheet tracks, 2 and 3 the second audio and MIDI volumes, then
    // come four pairs of level and kind. Levels are stored as they are, except that 0 becomes FF:
    // slot 1 gives FF 01. The last 20 bytes are filled with FF.
    const std::string cell = EncodeDrumEx1(e, true);
    EXPECT_EQ(cell, Bytes({0x02, 0x03, 0x50, 0x64, 0x28, 0x03, 0xFF, 0x01, 0x0A, 0x0C, 0x64, 0x08}) + Ff(20));
    // Audio rows keep the score-sheet bytes unset.
    EXPECT_EQ(EncodeDrumEx1(e, false).substr(0, 2), Ff(2));

    const Extras back = DecodeDrumEx1(Cell::Blob(cell), true);
    EXPECT_EQ(back.scoreSheetTracks[0], 2);
    EXPECT_EQ(back.slots[0].level, 40);
    EXPECT_EQ(back.slots[0].kind, 3);
    EXPECT_EQ(back.slots[1].level, 0);
    EXPECT_EQ(back.slots[3].kind, 8);

    // A 4-byte cell: bytes 5..12 take their defaults.
    const Extras shortCell = DecodeDrumEx1(Cell::Blob(Bytes({1, 2, 50, 60})), false);
    for (const EffectSlot& s : shortCell.slots) {
        EXPECT_EQ(s.level, 0);
        EXPECT_EQ(s.kind, 1);
    }
    // The flag is false here, so this is an audio row and byte 3 counts: 60 is taken as the MIDI
    // volume.
    EXPECT_EQ(shortCell.secondMidiVolume, 60);
    // Out of range: kind 32 loads 1, a reverb kind 9 loads 1, an echo kind 12
    // stays, kind 0 is "none chosen", level 150 is clamped, volume 0 gives 100.
    std::string odd = Bytes({0, 40, 0, 200, 150, 32, 5, 9, 5, 12, 5, 0});
    const Extras o = DecodeDrumEx1(Cell::Blob(odd), true);
    // Track numbers 0 and 40 are both out of range and load as track 4.
    EXPECT_EQ(o.scoreSheetTracks[0], 4);
    EXPECT_EQ(o.scoreSheetTracks[1], 4);
    EXPECT_EQ(o.secondAudioVolume, 100);
    EXPECT_EQ(o.slots[0].level, 100);
    EXPECT_EQ(o.slots[0].kind, 1);
    EXPECT_EQ(o.slots[1].kind, 1);
    EXPECT_EQ(o.slots[2].kind, 12);
    EXPECT_EQ(o.slots[3].kind, 0);
    // A MIDI row never reads the MIDI second-track volume.
    EXPECT_EQ(DecodeDrumEx1(Cell::Blob(Bytes({1, 1, 50, 60})), true).secondMidiVolume, 100);
}

TEST(SongsCellCodec, KeyNameAndLockMask) {
    // Four FF bytes are the stored form of "-", the key name for "none"; an empty or unreadable
    // cell gives an empty name instead.
    EXPECT_EQ(DecodeExtra1(Cell::Blob(Ff(4))), "-");
    EXPECT_EQ(DecodeExtra1(Cell::Blob("E m ")), "E m ");
    EXPECT_EQ(DecodeExtra1(Cell::Blob(Bytes({0xE9}))), "\xC3\xA9");
    EXPECT_EQ(DecodeExtra1(Cell::Text("\xE4\xB8\xAD")), "");
    EXPECT_EQ(DecodeExtra1(Cell::Null()), "");
    EXPECT_EQ(EncodeExtra1("-"), Ff(4));
    EXPECT_EQ(EncodeExtra1("\xC3\xA9"), Bytes({0xE9}));
    EXPECT_EQ(DecodeExtra2(Cell::Int(512)), 512);
    EXPECT_EQ(DecodeExtra2(Cell::Text("x")), 0);
    EXPECT_EQ(DecodeExtra2(Cell::Null()), 0);
}

TEST(SongsCellCodec, ChOffIsReadLeniently) {
    struct Row {
        Cell cell;
        std::vector<int> want;
    } rows[] = {
        {Cell::Text("10,2"), {2, 10}},     {Cell::Text(" 2, 10 "), {2, 10}}, {Cell::Text("2,x,10"), {2, 10}},
        {Cell::Text(""), {}},              {Cell::Text("4"), {4}},           {Cell::Int(4), {4}},
        {Cell::Text("0,17,-3,2,2"), {2}},  {Cell::Text(",,,"), {}},          {Cell::Null(), {}},
        {Cell::Text("1.5,16"), {16}},
    };
    // The list comes back sorted, without repeats and limited to 1 to 16. A bad item is dropped
    // alone: "1.5,16" still gives 16. An integer cell counts as a list of one.
    for (const Row& r : rows) EXPECT_EQ(DecodeChOff(r.cell), r.want) << r.cell.bytes;
    EXPECT_EQ(EncodeChOff({10, 2, 2}), "2,10");
    EXPECT_EQ(EncodeChOff({}), "");
    EXPECT_EQ(NormaliseChOff(" 10 ,junk,2"), "2,10");
}

TEST(SongsCellCodec, AudioCellsReadTheLeadingNumber) {
    struct Row {
        Cell cell;
        int eq;
    } rows[] = {
        {Cell::Blob("-5"), -5}, {Cell::Blob(" 7.5x"), 8}, {Cell::Blob("6.5"), 6}, {Cell::Blob("abc"), 0},
        {Cell::Blob(""), 0},    {Cell::Blob("99"), 15},   {Cell::Int(-40), -15},  {Cell::Null(), 0},
        {Cell::Text("+3"), 3},
    };
    // Reading stops at the first character that does not fit, so " 7.5x" gives 7.5, which rounds
    // to 8, while 6.5 rounds to the even 6. Without a leading number the band is 0, and results
    // are held within -15 and 15.
    for (const Row& r : rows) EXPECT_EQ(DecodeEqBand(r.cell), r.eq) << r.cell.bytes;
    EXPECT_EQ(DecodeGain(Cell::Blob("")), 100);
    // A gain of 0 counts as not set and loads as 100, but -5 is clamped to the minimum of 1.
    EXPECT_EQ(DecodeGain(Cell::Blob("0")), 100);
    EXPECT_EQ(DecodeGain(Cell::Blob("500")), 199);
    EXPECT_EQ(DecodeGain(Cell::Blob("-5")), 1);
    EXPECT_EQ(DecodeVocalRemover(Cell::Blob("101")), 101);
    EXPECT_EQ(DecodeVocalRemover(Cell::Blob("150")), 101);
    EXPECT_EQ(EncodeDecimal(-5), "-5");
}

TEST(SongsCellCodec, TransposeAndVolumeClamps) {
    // The two parts are added and the sum is held at 12: 12 + 5 gives 12, not 17.
    EXPECT_EQ(LoadedTranspose(12, 5), 12);
    EXPECT_EQ(LoadedTranspose(3, 2), 5);
    EXPECT_EQ(LoadedTranspose(std::nullopt, -3), -3);
    // This sum does not fit in 32 bits, so the addition needs a wider type or an earlier limit; a
    // signed overflow would be undefined.
    EXPECT_EQ(LoadedTranspose(2147483647, 5), 12);
    EXPECT_EQ(LoadedVolume(std::nullopt), 100);
    EXPECT_EQ(LoadedVolume(150), 100);
    // Unlike the gain, a stored volume of 0 is a real value and stays 0; just a missing one gives
    // 100.
    EXPECT_EQ(LoadedVolume(0), 0);
    EXPECT_EQ(LoadedVolume(-4), 0);
}

TEST(SongsCellCodec, MidiTempoFallbacks) {
    struct Row {
        std::optional<std::int32_t> tempo, tempoP;
        std::int32_t base;
        double factor;
    } rows[] = {
        {120, 132, 120, 1.1},          {125, std::nullopt, 125, 1.0}, {0, 120, 0, 1.0},
        {std::nullopt, 120, 0, 1.0},   {-5, 120, 0, 1.0},             {120, 0, 120, 1.0},
        {120, -60, 120, 1.0},
    };
    // The factor is the second tempo over the first: 132 / 120 is 1.1. Without a positive first
    // tempo the base is 0 and the factor 1.0, so nothing is divided by zero. If just the second is
    // unusable, the base is kept and the song plays at its own speed.
    for (const Row& r : rows) {
        const MidiTempo t = DecodeMidiTempo(r.tempo, r.tempoP);
        EXPECT_EQ(t.baseTempo, r.base);
        EXPECT_DOUBLE_EQ(t.factor, r.factor);
    }
}

// Every stored pair of tempos in 20..300 survives load then save, ten times
// over (single precision and a plain Int lost a BPM on nearly half of them).
TEST(SongsCellCodec, MidiTempoRoundTripsEveryPair) {
    // Failures are counted instead of checked pair by pair, since 281 times 281 is 78,961 pairs
    // and one fault could flood the output.
    int bad = 0;
    for (int tempo = 20; tempo <= 300; ++tempo)
        for (int tempoP = 20; tempoP <= 300; ++tempoP) {
            std::int32_t p = tempoP;
            for (int cycle = 0; cycle < 10; ++cycle) {
                // The base stays at the original tempo while p carries the last result, so an
                // error of one BPM in any cycle feeds the next.
                const MidiTempo t = DecodeMidiTempo(tempo, p);
                p = EncodeMidiTempoP(t.baseTempo, t.factor);
            }
            if (p != tempoP) ++bad;
        }
    EXPECT_EQ(bad, 0);
}

TEST(SongsCellCodec, MidiTempoStepsAndHalves) {
    double f = 1.0;
    // 0.02 has no exact binary form, so five steps may land slightly beside 1.1. The encoder has
    // to round to 110 and not cut down to 109.
    for (int i = 0; i < 5; ++i) f += 0.02;
    EXPECT_EQ(EncodeMidiTempoP(100, f), 110);
    f = 1.0;
    for (int i = 0; i < 30; ++i) f -= 0.02;
    EXPECT_EQ(EncodeMidiTempoP(100, f), 40);
    // 125 times 1.1 is 137.5, and this half goes down to 137. Number cells would round it to the
    // even 138, so the two roundings cannot be exchanged.
    EXPECT_EQ(EncodeMidiTempoP(125, 1.1), 137);
}

TEST(SongsCellCodec, AudioTempoRoundTripsEveryPercentage) {
    // Most hundredths are inexact in binary, so cutting off the product instead of rounding it
    // could lose a percent for some values.
    for (int p = 1; p <= 1000; ++p) EXPECT_EQ(EncodeAudioTempoP(DecodeAudioTempo(p)), p) << p;
    EXPECT_DOUBLE_EQ(DecodeAudioTempo(std::nullopt), 1.0);
    EXPECT_DOUBLE_EQ(DecodeAudioTempo(0), 1.0);
    EXPECT_DOUBLE_EQ(DecodeAudioTempo(-5), 1.0);
    EXPECT_EQ(EncodeAudioTempoP(0.93), 93);
}

}  // namespace
}  // namespace zv::songset
