/*
 * Converts the cells of a Songs row to typed settings and back, keeping no state of its own. A
 * byte column passes through DecodeBytes, then FixedField brings it to 16 or 32 bytes, and a
 * column decoder turns every unset byte into that column's default. Most per-channel columns share
 * DecodePlusOne and EncodePlusOne, so their reserved byte values are handled in one place. The
 * byte encoders work the other way: they start from a field of 0xFF and fill in what must be
 * stored. Number columns reject a malformed cell as a whole, while the audio columns accept any
 * leading number and clamp it.
 */
#include "songsettings/songs_cell_codec.h"

#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

namespace zv::songset {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result points into the argument's storage, so it must not outlive that storage.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A rounded double as a 32-bit value, or nothing when it does not fit.
std::optional<std::int32_t> RoundToInt32(double v) {
    // This must come first: a NaN would pass both range comparisons below and reach the cast,
    // which is undefined for it.
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v);
    // The range is tested after rounding: 2147483647.4 becomes 2147483647 and is kept,
    // 2147483647.5 becomes 2147483648 and is refused.
    if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

// Reads [sign] digits [. digits] at the start of `s`; `used` gets the length
// read (0 when no digit was found).
double ScanNumber(std::string_view s, std::size_t& used) {
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    double v = 0.0;
    bool digits = false;
    // A very long run of digits can grow to infinity here. Callers must bound the result before
    // casting: RoundToInt32 refuses it and LeadingNumber clamps it.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10.0 + (s[i++] - '0');
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        // The scan runs ahead in j so that a lone point is not consumed. "12." uses all three
        // characters, ".5" uses two, and "." uses none.
        std::size_t j = i + 1;
        double scale = 0.1;
        bool frac = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            v += (s[j++] - '0') * scale;
            scale /= 10.0;
            frac = true;
        }
        if (frac || digits) i = j;
        digits = digits || frac;
    }
    // Exponents are not part of the grammar: "1e3" yields 1 with one character used.
    used = digits ? i : 0;
    return neg ? -v : v;
}

// The cast matters where plain char is signed: 0xFF would otherwise read as -1 and never equal
// kUnset. The index must lie inside the field, which FixedField ensures for the callers.
std::uint8_t At(std::string_view field, std::size_t i) { return static_cast<std::uint8_t>(field[i]); }

}  // namespace

std::optional<std::int32_t> DecodeNumber(const Cell& c) {
    switch (c.kind) {
    case Cell::Kind::Integer:
        if (c.integer < std::numeric_limits<std::int32_t>::min() || c.integer > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(c.integer);
    case Cell::Kind::Real:
        return RoundToInt32(c.real);
    case Cell::Kind::Text: {
        const std::string_view t = Trim(c.bytes);
        std::size_t used = 0;
        const double v = ScanNumber(t, used);
        // The used == 0 test is needed for an empty text, where used and size are both 0 and the
        // cell would otherwise read as 0. "42 bpm" stops after two characters and is refused.
        if (used == 0 || used != t.size()) return std::nullopt;
        return RoundToInt32(v);
    }
    // NULL and BLOB cells end here; unlike AudioNumber, digits held in a BLOB are not parsed.
    default:
        return std::nullopt;
    }
}

std::string DecodeBytes(const Cell& c) {
    if (c.kind == Cell::Kind::Blob) return c.bytes;
    if (c.kind == Cell::Kind::Text) {
        if (!platform::IsValidUtf8(c.bytes)) return {};
        bool lossless = true;
        // An unset byte kept as text is U+00FF, stored as the two bytes C3 BF; this conversion
        // brings it back to the single byte 0xFF, so byte positions match channels again.
        std::string out = platform::Utf8ToCp1252(c.bytes, &lossless);
        // One character without a code-page-1252 byte discards the whole cell, so the callers fall
        // back to defaults instead of reading a substituted value.
        return lossless ? out : std::string();
    }
    return {};
}

std::string DecodeText(const Cell& c) {
    switch (c.kind) {
    case Cell::Kind::Integer:
        return std::to_string(c.integer);
    case Cell::Kind::Real: {
        // std::to_string writes six decimals, so 1.5 becomes "1.500000".
        std::string s = std::to_string(c.real);
        return s;
    }
    case Cell::Kind::Text:
    case Cell::Kind::Blob: {
        if (platform::IsValidUtf8(c.bytes)) return c.bytes;
        // Invalid sequences become U+FFFD one byte at a time.
        std::string out;
        const std::string& b = c.bytes;
        std::size_t i = 0;
        while (i < b.size()) {
            std::size_t len = 1;
            const auto u = static_cast<unsigned char>(b[i]);
            // The lead byte gives the expected length. Bytes that can't start a sequence, such as
            // 0x80 to 0xC1 or 0xF5 and above, keep length 1 and are replaced.
            if (u >= 0xC2 && u <= 0xDF) len = 2;
            else if (u >= 0xE0 && u <= 0xEF) len = 3;
            else if (u >= 0xF0 && u <= 0xF4) len = 4;
            if (u < 0x80) {
                out.push_back(b[i]);
                ++i;
                continue;
            }
            // The bounds test comes before substr so that a sequence cut off at the end counts as
            // invalid. For E2 82 41, the three bytes fail together, E2 and 82 are each replaced,
            // and the "A" survives because only one byte is skipped at a time.
            if (len > 1 && i + len <= b.size() && platform::IsValidUtf8(std::string_view(b).substr(i, len))) {
                out.append(b, i, len);
                i += len;
            } else {
                platform::AppendUtf8(out, 0xFFFD);
                ++i;
            }
        }
        return out;
    }
    default:
        return {};
    }
}

std::string FixedField(std::string_view bytes, std::size_t n) {
    std::string f(bytes.substr(0, std::min(bytes.size(), n)));
    // Padding with the unset value makes the missing tail of a short cell load as defaults.
    f.resize(n, static_cast<char>(kUnset));
    return f;
}

// ---- Per-channel ------------------------------------------------------------

PerChannel<std::optional<int>> DecodePlusOne(std::string_view bytes) {
    const std::string f = FixedField(bytes, 16);
    PerChannel<std::optional<int>> v{};
    for (int ch = 1; ch <= 16; ++ch) {
        const std::uint8_t b = At(f, static_cast<std::size_t>(ch - 1));
        // A 00 byte would give -1, so it counts as unset too. Byte 1 gives 0, byte 65 gives 64 and
        // byte 254 gives 253.
        if (b != kUnset && b != 0) v[ch] = b - 1;
    }
    return v;
}

std::string EncodePlusOne(const PerChannel<std::optional<int>>& values) {
    std::string out(16, static_cast<char>(kUnset));
    for (int ch = 1; ch <= 16; ++ch) {
        const auto& v = values[ch];
        // 253 is the highest value that fits, as byte 254; 254 would turn into 0xFF and read back
        // as unset, so it is left unset here.
        if (v && *v >= 0 && *v + 1 < kUnset) out[static_cast<std::size_t>(ch - 1)] = static_cast<char>(*v + 1);
    }
    return out;
}

PerChannel<int> DecodeTrackVol(const Cell& c, int baseMidiVol) {
    const auto raw = DecodePlusOne(DecodeBytes(c));
    PerChannel<int> v{};
    for (int ch = 1; ch <= 16; ++ch) v[ch] = raw[ch].value_or(baseMidiVol);
    return v;
}

// A channel equal to the base follows the base given at load time: saved at 100 with base 100, it
// loads as 90 if the base is then 90. A channel at 80 is stored as byte 81 and stays 80.
std::string EncodeTrackVol(const PerChannel<int>& volume, int baseMidiVol) {
    PerChannel<std::optional<int>> v{};
    for (int ch = 1; ch <= 16; ++ch)
        if (volume[ch] != baseMidiVol) v[ch] = volume[ch];
    return EncodePlusOne(v);
}

FlaggedChannels DecodeFlagged(const Cell& c, int unsetValue) {
    const auto raw = DecodePlusOne(DecodeBytes(c));
    FlaggedChannels f;
    for (int ch = 1; ch <= 16; ++ch) {
        // The flag has no byte of its own: a stored value is what marks the channel as set by the
        // user.
        f.byUser[ch] = raw[ch].has_value();
        f.value[ch] = raw[ch].value_or(unsetValue);
    }
    return f;
}

// A flagged value is stored even when it equals the column's default, because leaving it out would
// lose the flag on the next load.
std::string EncodeFlagged(const FlaggedChannels& f) {
    PerChannel<std::optional<int>> v{};
    for (int ch = 1; ch <= 16; ++ch)
        if (f.byUser[ch]) v[ch] = f.value[ch];
    return EncodePlusOne(v);
}

PerChannel<int> DecodeTrackKey(const Cell& c) {
    const std::string f = FixedField(DecodeBytes(c), 16);
    PerChannel<int> v{};
    for (int ch = 1; ch <= 16; ++ch) {
        const std::uint8_t b = At(f, static_cast<std::size_t>(ch - 1));
        // Unlike in the "+1" columns, a 00 byte is a real value here: it gives -64. Byte 61 gives
        // -3 and byte 254 gives 190.
        v[ch] = b == kUnset ? 0 : b - 64;
    }
    return v;
}

std::string EncodeTrackKey(const PerChannel<int>& transpose) {
    std::string out(16, static_cast<char>(kUnset));
    for (int ch = 1; ch <= 16; ++ch) {
        // The upper limit keeps the stored byte at 254 or below, clear of the unset value; the
        // lower limit keeps it from going under 0.
        const int t = std::clamp(transpose[ch], -64, 190);
        if (t != 0) out[static_cast<std::size_t>(ch - 1)] = static_cast<char>(t + 64);
    }
    return out;
}

PerChannel<int> DecodeCentered(const Cell& c) {
    const auto raw = DecodePlusOne(DecodeBytes(c));
    PerChannel<int> v{};
    for (int ch = 1; ch <= 16; ++ch) v[ch] = raw[ch].value_or(64);
    return v;
}

// Byte 65 would also decode to 64, but the neutral value is written as unset, so an untouched
// column stays all 0xFF.
std::string EncodeCentered(const PerChannel<int>& values) {
    PerChannel<std::optional<int>> v{};
    for (int ch = 1; ch <= 16; ++ch)
        if (values[ch] != 64) v[ch] = values[ch];
    return EncodePlusOne(v);
}

Banks DecodeTrackBank(const Cell& c) {
    // Padding to 32 bytes first is what makes the second substr valid; a cell holding just the
    // first 16 bytes loads every LSB as 0.
    const std::string f = FixedField(DecodeBytes(c), 32);
    const auto msb = DecodePlusOne(std::string_view(f).substr(0, 16));
    const auto lsb = DecodePlusOne(std::string_view(f).substr(16, 16));
    Banks b;
    for (int ch = 1; ch <= 16; ++ch) {
        b.msb[ch] = msb[ch].value_or(0);
        b.lsb[ch] = lsb[ch].value_or(0);
    }
    return b;
}

std::string EncodeTrackBank(const Banks& banks, const PerChannel<bool>& programByUser) {
    PerChannel<std::optional<int>> msb{}, lsb{};
    for (int ch = 1; ch <= 16; ++ch) {
        // The halves are independent for a chosen program: MSB 0 with LSB 3 stores 0xFF in the
        // first half and 4 in the second, and loads as 0 and 3.
        if (!programByUser[ch]) continue;
        if (banks.msb[ch] != 0) msb[ch] = banks.msb[ch];
        if (banks.lsb[ch] != 0) lsb[ch] = banks.lsb[ch];
    }
    return EncodePlusOne(msb) + EncodePlusOne(lsb);
}

// ---- Drum edits and extras ----------------------------------------------------

void DecodeDrumEdit(const Cell& c, std::array<DrumEditEntry, 13>& edits) {
    const std::string f = FixedField(DecodeBytes(c), 32);
    for (int i = 1; i <= 8; ++i) {
        // Each entry takes four bytes, of which three are used; entry 3 starts at offset 8.
        const auto o = static_cast<std::size_t>(4 * (i - 1));
        const std::uint8_t note = At(f, o), repl = At(f, o + 1), level = At(f, o + 2);
        // A skipped entry leaves the caller's value in place, so the array must hold its defaults
        // before the call.
        if (note == kUnset || note > 127 || repl > 127) continue;
        edits[static_cast<std::size_t>(i)] = {note, repl, level};
    }
}

bool DrumEditsNeutral(const std::array<DrumEditEntry, 13>& edits) {
    for (int i = 1; i <= 8; ++i) {
        const auto& e = edits[static_cast<std::size_t>(i)];
        if (e.Replacement != e.Note || e.Level != 100) return false;
    }
    return true;
}

std::string EncodeDrumEdit(const std::array<DrumEditEntry, 13>& edits) {
    std::string out(32, static_cast<char>(kUnset));
    // Storage is all or nothing: if just entry 2 is edited, all eight are written, so a later load
    // also overwrites the neutral ones.
    if (DrumEditsNeutral(edits)) return out;
    for (int i = 1; i <= 8; ++i) {
        const auto& e = edits[static_cast<std::size_t>(i)];
        const auto o = static_cast<std::size_t>(4 * (i - 1));
        out[o] = static_cast<char>(e.Note);
        out[o + 1] = static_cast<char>(e.Replacement);
        out[o + 2] = static_cast<char>(e.Level);
    }
    return out;
}

Extras DecodeDrumEx1(const Cell& c, bool midi) {
    const std::string f = FixedField(DecodeBytes(c), 32);
    Extras e;
    if (midi) {
        // Tracks outside 1 to 16, including an unset byte, become 4.
        for (std::size_t i = 0; i < 2; ++i) {
            const std::uint8_t b = At(f, i);
            e.scoreSheetTracks[i] = (b >= 1 && b <= 16) ? b : 4;
        }
    }
    const auto volume = [&](std::size_t i) {
        const std::uint8_t b = At(f, i);
        // Only 1 to 100 is taken as stored; 0, larger values and unset all give 100.
        return (b >= 1 && b <= 100) ? static_cast<int>(b) : 100;
    };
    e.secondAudioVolume = volume(2);
    // A MIDI song's second track is always audio: its MIDI volume is not read.
    if (!midi) e.secondMidiVolume = volume(3);
    // Slots use byte pairs from offset 4, level then kind, so slot C (s = 2) sits at bytes 8 and
    // 9.
    for (int s = 0; s < 4; ++s) {
        const std::uint8_t level = At(f, static_cast<std::size_t>(4 + 2 * s));
        const std::uint8_t kind = At(f, static_cast<std::size_t>(5 + 2 * s));
        EffectSlot& slot = e.slots[static_cast<std::size_t>(s)];
        slot.level = level == kUnset ? 0 : std::min<int>(level, 100);
        // Unset and 0 differ: a missing kind loads as 1, while a stored 0 keeps "none chosen".
        // Kind 10 is valid in slot A, which has 12 kinds, but becomes 1 in slot B, which has 8.
        if (kind == kUnset) slot.kind = 1;
        else if (kind == 0) slot.kind = 0;
        else slot.kind = kind <= EffectKindCount(s) ? kind : 1;
    }
    return e;
}

std::string EncodeDrumEx1(const Extras& e, bool midi) {
    std::string out(32, static_cast<char>(kUnset));
    auto put = [&](std::size_t i, int v) {
        // Values that don't fit below 0xFF leave the byte unset, so they load as the default.
        if (v >= 0 && v < kUnset) out[i] = static_cast<char>(v);
    };
    if (midi) {
        put(0, e.scoreSheetTracks[0]);
        put(1, e.scoreSheetTracks[1]);
    }
    put(2, e.secondAudioVolume);
    put(3, e.secondMidiVolume);
    for (int s = 0; s < 4; ++s) {
        const EffectSlot& slot = e.slots[static_cast<std::size_t>(s)];
        const int level = std::clamp(slot.level, 0, 100);
        // Level 0 stays unset, which reads back as 0. The kind is still written, so a switched-off
        // slot remembers its effect.
        if (level > 0) put(static_cast<std::size_t>(4 + 2 * s), level);
        put(static_cast<std::size_t>(5 + 2 * s), slot.kind);
    }
    return out;
}

std::string DecodeExtra1(const Cell& c) {
    const std::string b = DecodeBytes(c);
    // Only a cell of exactly four unset bytes matches; any other length is converted as text.
    if (b == std::string(4, static_cast<char>(kUnset))) return "-";
    return platform::Cp1252ToUtf8(b);
}

std::string EncodeExtra1(std::string_view keyUtf8) {
    if (keyUtf8 == "-") return std::string(4, static_cast<char>(kUnset));
    return platform::Utf8ToCp1252(keyUtf8);
}

std::int32_t DecodeExtra2(const Cell& c) { return DecodeNumber(c).value_or(0); }

std::vector<int> ParseChOffText(std::string_view text) {
    std::set<int> chans;
    std::size_t start = 0;
    // An empty text still makes one pass with an empty item, which is ignored; start then moves
    // past the end and stops the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view item = Trim(text.substr(start, end - start));
        // Limiting items to one or two digits keeps std::stoi from throwing. "07" counts as 7,
        // while "003" and "+5" are ignored.
        if (!item.empty() && item.size() <= 2 &&
            std::all_of(item.begin(), item.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            const int n = std::stoi(std::string(item));
            if (n >= 1 && n <= 16) chans.insert(n);
        }
        start = end + 1;
    }
    // The set has removed duplicates and sorted the channels: "3, 1,3,17" gives 1 and 3.
    return {chans.begin(), chans.end()};
}

std::vector<int> DecodeChOff(const Cell& c) {
    if (c.kind == Cell::Kind::Null) return {};
    // Going through DecodeText lets an INTEGER cell work as a one-channel list: 5 becomes "5". A
    // REAL 5.0 becomes "5.000000" and is ignored.
    return ParseChOffText(DecodeText(c));
}

std::string EncodeChOff(const std::vector<int>& channels) {
    std::set<int> s;
    for (int ch : channels)
        if (ch >= 1 && ch <= 16) s.insert(ch);
    std::string out;
    for (int ch : s) {
        if (!out.empty()) out += ',';
        out += std::to_string(ch);
    }
    return out;
}

std::string NormaliseChOff(std::string_view text) { return EncodeChOff(ParseChOffText(text)); }

// ---- Audio and video ------------------------------------------------------------

int LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::size_t used = 0;
    const double v = ScanNumber(text.substr(i), used);
    if (used == 0) return 0;
    // Clamping before the cast keeps it within int, even for an infinite scan result. "-3.5 dB"
    // gives -4, as the half goes to the even number.
    const double r = std::nearbyint(std::clamp(v, -1e9, 1e9));
    return static_cast<int>(r);
}

namespace {

int AudioNumber(const Cell& c) {
    switch (c.kind) {
    case Cell::Kind::Integer:
        return static_cast<int>(std::clamp<std::int64_t>(c.integer, -1000000000, 1000000000));
    case Cell::Kind::Real:
        // The finite test guards the cast against NaN, which std::clamp would pass through.
        return std::isfinite(c.real) ? static_cast<int>(std::nearbyint(std::clamp(c.real, -1e9, 1e9))) : 0;
    case Cell::Kind::Text:
    case Cell::Kind::Blob:
        // Bytes are scanned as ASCII digits, so the text from EncodeDecimal reads back whether it
        // is stored as TEXT or BLOB.
        return LeadingNumber(c.bytes);
    default:
        return 0;
    }
}

}  // namespace

int DecodeEqBand(const Cell& c) { return std::clamp(AudioNumber(c), -15, 15); }
int DecodeVocalRemover(const Cell& c) { return std::clamp(AudioNumber(c), 0, 101); }
int DecodeGain(const Cell& c) {
    const int g = AudioNumber(c);
    // AudioNumber also returns 0 for NULL and for text without a number, so 0 means the default of
    // 100 here; a negative gain such as -5 becomes 1.
    return g == 0 ? 100 : std::clamp(g, 1, 199);
}

std::string EncodeDecimal(int value) { return std::to_string(value); }

// ---- Numbers and tempo --------------------------------------------------------------

int LoadedTranspose(std::optional<std::int32_t> stored, int master) {
    // The sum is taken in 64 bits because a stored value near the 32-bit limit plus the master
    // could overflow. Stored 10 with master 5 gives 15, clamped to 12.
    const std::int64_t t = static_cast<std::int64_t>(stored.value_or(0)) + master;
    return static_cast<int>(std::clamp<std::int64_t>(t, -12, 12));
}

int LoadedVolume(std::optional<std::int32_t> stored) {
    return stored ? std::clamp<std::int32_t>(*stored, 0, 100) : 100;
}

double UsableFactor(double f) { return (std::isfinite(f) && f > 0.0) ? f : 1.0; }

MidiTempo DecodeMidiTempo(std::optional<std::int32_t> tempo, std::optional<std::int32_t> tempoP) {
    MidiTempo t;
    t.baseTempo = (tempo && *tempo >= 1) ? *tempo : 0;
    // The base is checked first, so there is no division by zero. Tempo 120 with TempoP 90 gives
    // 0.75; a TempoP of 0 or below gives 1.0.
    if (tempoP && t.baseTempo >= 1) t.factor = UsableFactor(static_cast<double>(*tempoP) / t.baseTempo);
    return t;
}

std::int32_t EncodeMidiTempoP(std::int32_t baseTempo, double tickFactor) {
    // The small addition stops floor from losing a unit to binary rounding: 29 / 100 loads as
    // 0.29, and 100 × 0.29 comes out just under 29, which would otherwise be saved as 28.
    const double v = std::floor(static_cast<double>(baseTempo) * tickFactor + 1e-6);
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, 0.0, 2147483647.0));
}

double DecodeAudioTempo(std::optional<std::int32_t> tempoP) {
    if (!tempoP) return 1.0;
    const float f = static_cast<float>(*tempoP) / 100.0f;
    return UsableFactor(static_cast<double>(f));
}

std::int32_t EncodeAudioTempoP(double factor) {
    // Rounding rather than flooring undoes the single-precision error of DecodeAudioTempo: 90
    // loads as about 0.89999998, and 89.999998 rounds back to 90.
    const double v = std::nearbyint(factor * 100.0);
    // A factor that is not finite is stored as 100, which loads as normal speed.
    if (!std::isfinite(v)) return 100;
    return static_cast<std::int32_t>(std::clamp(v, 0.0, 2147483647.0));
}

}  // namespace zv::songset
