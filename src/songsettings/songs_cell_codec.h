#pragma once
// SongsCellCodec: one encode and one decode for every settings column of the
// Songs table. Pure functions over the cells as the database hands them
// back (any storage class), so the database window, the library import and
// the mixer's drum page read and write these cells the same way.
//
// Byte cells hold one byte per value (code page 1252 when read as text);
// 0xFF means "not stored" and gives the column's default.

#include "songsettings/songsettings_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::songset {

inline constexpr std::uint8_t kUnset = 0xFF;

// A cell as read from a row: its storage class and value.
struct Cell {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string bytes;  // Text: UTF-8 as stored; Blob: the bytes

    static Cell Null() { return {}; }
    static Cell Int(std::int64_t v) { return {Kind::Integer, v, 0.0, {}}; }
    static Cell Float(double v) { return {Kind::Real, 0, v, {}}; }
    static Cell Text(std::string t) { return {Kind::Text, 0, 0.0, std::move(t)}; }
    static Cell Blob(std::string b) { return {Kind::Blob, 0, 0.0, std::move(b)}; }
};

// ---- Generic cells ---------------------------------------------------------
// A number cell: INTEGER, REAL (halves to even) or TEXT that is wholly a
// number after trimming blanks; nothing for NULL, anything else, or a value
// outside 32 bits.
std::optional<std::int32_t> DecodeNumber(const Cell& c);
// The bytes of a byte cell: a BLOB as is, a TEXT as its code-page-1252
// bytes (empty when a character has none), anything else empty.
std::string DecodeBytes(const Cell& c);
// Human text (Title, Interpreter, Author, Media, TextFile): UTF-8, with every
// invalid sequence replaced by U+FFFD; a number gives its decimal text.
std::string DecodeText(const Cell& c);
// `bytes` cut or padded with 0xFF to exactly n bytes.
std::string FixedField(std::string_view bytes, std::size_t n);

// ---- Per-channel MIDI columns ----------------------------------------------
// Index 1..16 = MIDI channel; entry 0 unused.
template <class T>
using PerChannel = std::array<T, 17>;

// The "+1" columns: byte n is channel n's value + 1. Nothing stored (0xFF,
// or a 00 byte, or a value outside 0..253) reads as nullopt.
PerChannel<std::optional<int>> DecodePlusOne(std::string_view bytes);
std::string EncodePlusOne(const PerChannel<std::optional<int>>& values);

// TrackVol: unset when equal to BaseMidiVol; loads BaseMidiVol for unset.
PerChannel<int> DecodeTrackVol(const Cell& c, int baseMidiVol);
std::string EncodeTrackVol(const PerChannel<int>& volume, int baseMidiVol);

// A value with its by-user flag (TrackOut, TrackPan, TrackRev, TrackCho,
// TrackPCG): unset when the flag is off; unset loads `unsetValue`, flag off.
struct FlaggedChannels {
    PerChannel<int> value{};
    PerChannel<bool> byUser{};
};
FlaggedChannels DecodeFlagged(const Cell& c, int unsetValue);
std::string EncodeFlagged(const FlaggedChannels& f);

// TrackKey: value + 64, clipped to -64..190; 0 is unset.
PerChannel<int> DecodeTrackKey(const Cell& c);
std::string EncodeTrackKey(const PerChannel<int>& transpose);

// TrackTim ... TrackMFQ: 64 is unset.
PerChannel<int> DecodeCentered(const Cell& c);
std::string EncodeCentered(const PerChannel<int>& values);

// TrackBANK: MSB of channels 1..16, then their LSB; a half is stored only
// when it is not 0 and the channel's program was chosen by the performer.
struct Banks {
    PerChannel<int> msb{};
    PerChannel<int> lsb{};
};
Banks DecodeTrackBank(const Cell& c);
std::string EncodeTrackBank(const Banks& banks, const PerChannel<bool>& programByUser);

// ---- DrumEdit, DrumEx1, Extra1, Extra2, ChOff ------------------------------
// Entries 1..8 of `edits` are overwritten where the cell stores a usable
// entry (note and replacement 0..127); the others keep their value.
void DecodeDrumEdit(const Cell& c, std::array<DrumEditEntry, 13>& edits);
// 32 × 0xFF when entries 1..8 are all neutral.
std::string EncodeDrumEdit(const std::array<DrumEditEntry, 13>& edits);
bool DrumEditsNeutral(const std::array<DrumEditEntry, 13>& edits);

struct EffectSlot {
    int level = 0;  // 0..100, 0 off
    int kind = 1;   // 1..12 (echo, A and C) or 1..8 (reverb, B and D); 0 none chosen
};
struct Extras {
    std::array<int, 2> scoreSheetTracks{4, 4};
    int secondAudioVolume = 100;
    int secondMidiVolume = 100;
    std::array<EffectSlot, 4> slots{};  // A, B, C, D
};
inline int EffectKindCount(int slot) { return slot % 2 == 0 ? 12 : 8; }
// `midi` reads the score-sheet tracks too (audio rows do not).
Extras DecodeDrumEx1(const Cell& c, bool midi);
std::string EncodeDrumEx1(const Extras& e, bool midi);

// Extra1: the key name; four 0xFF bytes read "-".
std::string DecodeExtra1(const Cell& c);
std::string EncodeExtra1(std::string_view keyUtf8);

// Extra2: the transposition-lock mask (0 for an empty cell).
std::int32_t DecodeExtra2(const Cell& c);

// ChOff: items split at ","; a whole number 1..16 counts once, anything
// else is ignored. Written ascending, joined by ",".
std::vector<int> DecodeChOff(const Cell& c);
std::vector<int> ParseChOffText(std::string_view text);
std::string EncodeChOff(const std::vector<int>& channels);
std::string NormaliseChOff(std::string_view text);

// ---- Audio and video rows ---------------------------------------------------
// The leading number of the text (blanks, sign, digits, optional fraction),
// halves to even; 0 when there is none.
int LeadingNumber(std::string_view text);
struct AudioCells {
    std::array<int, 3> eq{0, 0, 0};  // -15..15
    int vocalRemover = 0;            // 0..101
    int gain = 100;                  // 1..199
};
int DecodeEqBand(const Cell& c);
int DecodeVocalRemover(const Cell& c);
int DecodeGain(const Cell& c);
std::string EncodeDecimal(int value);  // ASCII bytes of the decimal text

// ---- Numbers -----------------------------------------------------------------
// Transpose + master, clamped to -12..12.
int LoadedTranspose(std::optional<std::int32_t> stored, int master);
// Volume: 100 when not stored, else clamped to 0..100.
int LoadedVolume(std::optional<std::int32_t> stored);

// ---- Tempo -------------------------------------------------------------------
struct MidiTempo {
    std::int32_t baseTempo = 0;  // SongBaseTempo: Tempo when >= 1, else 0
    double factor = 1.0;         // TempoP / Tempo, 1.0 when unusable
};
MidiTempo DecodeMidiTempo(std::optional<std::int32_t> tempo, std::optional<std::int32_t> tempoP);
// The stored TempoP of a MIDI song: floor(base × factor + 1e-6).
std::int32_t EncodeMidiTempoP(std::int32_t baseTempo, double tickFactor);
// Audio: TempoP / 100 in single precision; 1.0 when unusable.
double DecodeAudioTempo(std::optional<std::int32_t> tempoP);
std::int32_t EncodeAudioTempoP(double factor);
// A usable speed factor: finite and above 0, else 1.0.
double UsableFactor(double f);

}  // namespace zv::songset
