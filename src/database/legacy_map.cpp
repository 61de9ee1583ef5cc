/*
 * Turns the rows of an old database into songs or named cells of the new library, without storing
 * anything itself. The ending of the path picks the kind; 4.x songs and 5.5 songs are then read by
 * field position, 5.0 and Home 5 songs and 5.5 locators through column indexes that must be looked
 * up from the table's info first. Each row function clears the caller's optional note, then
 * returns the mapped row, or nullopt with the reason in the note. A note can also come with a
 * mapped row, when characters had no Windows-1252 code. The functions keep no state between rows.
 */
#include "database/legacy_map.h"

#include "core/rounding.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zv::database {

using platform::legacydb::LegacyValueKind;

// Compares only the last four characters, in upper case, so "songs.zv47" gives "ZV47" and V4x. The
// dot is not checked, and a shorter path simply matches nothing and gives None.
LegacyKind LegacyKindOfPath(const std::string& path) {
    const QString key = QString::fromStdString(path).right(4).toUpper();
    if (key == QLatin1String("ZV45") || key == QLatin1String("ZV46") || key == QLatin1String("ZV47")) {
        return LegacyKind::V4x;
    }
    if (key == QLatin1String("5PDB")) return LegacyKind::V50;
    if (key == QLatin1String("V5DB")) return LegacyKind::Home5;
    if (key == QLatin1String("5PRO")) return LegacyKind::V55;
    return LegacyKind::None;
}

// ---- Text to the old byte codes ---------------------------------------------

namespace {

// Windows-1252 0x80..0x9F; the undefined five are their C1 control.
constexpr std::array<char16_t, 32> k1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Windows-1252 agrees with Unicode below 0x80 and from 0xA0 to 0xFF, so those pass unchanged. The
// rest is searched in the table, where the index is the offset from 0x80: U+20AC at index 0 gives
// 0x80, U+2019 at index 18 gives 0x92.
std::optional<std::uint8_t> CodeOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<std::uint8_t>(cp);
    for (size_t k = 0; k < k1252High.size(); ++k) {
        if (k1252High[k] == cp) return static_cast<std::uint8_t>(0x80 + k);
    }
    return std::nullopt;
}

// Decodes one UTF-8 sequence at `pos`; a damaged one gives 0xFFFFFFFF and
// moves one byte.
char32_t NextCodePoint(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return 0xFFFFFFFF;
    }
    // A sequence cut off by the end of the text counts as damaged. Since only one byte is passed
    // over, its leftover bytes are reported one by one: a final E2 82 gives two damaged results,
    // not one.
    if (pos + len > s.size()) {
        ++pos;
        return 0xFFFFFFFF;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[pos + k]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFFFFFF;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point allowed for each sequence length, indexed by that length. It refuses
    // overlong forms: C0 80 decodes to 0, which is below the 0x80 a two-byte sequence must reach.
    // Surrogates and values above 0x10FFFF are refused with them.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFFFFFF;
    }
    pos += len;
    return cp;
}

}  // namespace

// Gives one entry per character, not per byte, so callers can use the index as a character
// position. A damaged byte or a character outside the code page keeps its place as nullopt;
// dropping it would shift the channels that follow in the 4.x fields.
std::vector<std::optional<std::uint8_t>> UnicodeTo1252Codes(std::string_view utf8) {
    std::vector<std::optional<std::uint8_t>> out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = NextCodePoint(utf8, pos);
        out.push_back(cp == 0xFFFFFFFF ? std::nullopt : CodeOf(cp));
    }
    return out;
}

// A character without a code becomes kUnset, which keeps the later bytes in position. The count is
// added to *lost and never reset here, so the caller must start it at zero; lost may be null.
std::string UnicodeTo1252Bytes(std::string_view utf8, int* lost) {
    std::string out;
    out.reserve(utf8.size());
    for (const auto& c : UnicodeTo1252Codes(utf8)) {
        if (c) {
            out.push_back(static_cast<char>(*c));
        } else {
            out.push_back(kUnset);
            if (lost) ++*lost;
        }
    }
    return out;
}

// ---- Helpers over old values --------------------------------------------------

namespace {

std::string NumberReason(size_t field) { return "not a number in field " + std::to_string(field); }

// Lets a short row be read like a full one: a position past the end gives a shared default value.
// It is static because the function returns a reference, which must outlive the call.
const LegacyValue& At(const LegacyRow& row, size_t k) {
    static const LegacyValue kNull;
    return k < row.size() ? row[k] : kNull;
}

std::string TextOf(const LegacyValue& v) { return v.isNull() ? std::string() : v.asText(); }

// Makes the length exactly `width` in both directions: 10 bytes with width 16 gain six kUnset,
// while 20 bytes lose the last four.
std::string Pad(std::string bytes, size_t width) {
    bytes.resize(width, kUnset);
    return bytes;
}

int ToInt(double v) { return roundHalfEvenTo<int>(v); }

// Appends to the reason without setting `skipped`, so the row is still imported. Several fields
// with lost characters end up in one reason, parted by "; ".
void AddLostNote(LegacyMapNote* note, int lost, size_t field) {
    if (!note || lost == 0) return;
    if (!note->reason.empty()) note->reason += "; ";
    note->reason += "character outside Windows-1252 in field " + std::to_string(field);
}

// Replaces the reason, including any lost-character text gathered so far, because the row is no
// longer imported. It only fills the note; the callers ignore the result and return nullopt
// themselves.
bool Skip(LegacyMapNote* note, std::string reason) {
    if (note) {
        note->skipped = true;
        note->reason = std::move(reason);
    }
    return false;
}

}  // namespace

// ---- 4.x --------------------------------------------------------------------

std::optional<int> Map4xListNumber(std::int64_t oldList) {
    // List 40 has to be taken out first: the formula would give 0 * 10 + 10 + 1 = 11, which
    // already belongs to list 1.
    if (oldList == 40) return 0;
    if (oldList < 0 || oldList > 40) return std::nullopt;
    // The old numbers run across four groups of ten, the new ones run down each group. So 0 gives
    // 1, 1 gives 11, 5 gives 12 and 39 gives 40, and each of 0 to 39 gets its own number from 1 to
    // 40.
    return static_cast<int>((oldList % 4) * 10 + oldList / 4 + 1);
}

// Moves 0..127 to 1..128. 0xFF marks a value that is not set, and takes in codes above 127 as well
// as missing characters.
std::uint8_t Map4xProgramOrBank(std::optional<std::uint8_t> c) {
    if (!c || *c > 127) return 0xFF;
    return static_cast<std::uint8_t>(*c + 1);
}

std::uint8_t Map4xVolume(std::optional<std::uint8_t> c) {
    if (!c || *c == 255) return 0xFF;
    // c x 0.58 rounded half to even, in integers so 125 gives exactly 72.
    const int scaled = *c * 58;
    int q = scaled / 100;
    const int r = scaled % 100;
    // A tie goes to the even neighbour: 75 gives 4350, so 43 remainder 50 becomes 44, while 125
    // gives 7250 and stays at 72.
    if (r > 50 || (r == 50 && (q % 2) == 1)) ++q;
    // A volume that is set stays within 1..100: code 0 becomes 1, and codes from 174 up, which
    // would scale past 100, become 100.
    return static_cast<std::uint8_t>(std::clamp(q, 1, 100));
}

// Takes 35 off the code and holds the result within 1..127: 36 gives 1, 37 gives 2, and 162 or
// more gives 127. The subtraction is done in int, and codes up to 35 are handled before it, so it
// cannot go below zero.
std::uint8_t Map4xDynamics(std::optional<std::uint8_t> c) {
    if (!c || *c == 255) return 0xFF;
    if (*c <= 35) return 1;
    return static_cast<std::uint8_t>(std::min(*c - 35, 127));
}

std::optional<LegacySong> Map4xRow(const LegacyRow& row, const Map4xOptions& opt, LegacyMapNote* note) {
    if (note) *note = {};
    // The positions read as numbers; a missing or non-number value skips the
    // row (the old import stopped there).
    double num[13] = {};
    // `num` is indexed by the field's own position, so only the entries listed here hold values
    // from the row. A field read from `num` further down must be added to this list, or it would
    // silently be 0.
    for (size_t p : {1, 2, 7, 8, 9, 11, 12}) {
        const auto v = At(row, p).number();
        if (!v) {
            Skip(note, NumberReason(p));
            return std::nullopt;
        }
        num[p] = *v;
    }
    // A number with a fraction is passed on as -1, which Map4xListNumber refuses: 3.0 goes in as 3
    // and gives list 31, while 2.5 rounds to 3, differs from itself and skips the row.
    const auto list = Map4xListNumber(std::llround(num[1]) == num[1] ? std::llround(num[1]) : -1);
    if (!list) {
        Skip(note, "list number out of range");
        return std::nullopt;
    }
    LegacySong s;
    s.list = *list;
    s.ordine = num[2];
    s.file = TextOf(At(row, 3));
    if (s.file.empty()) {
        Skip(note, "empty file name");
        return std::nullopt;
    }
    s.title = TextOf(At(row, 4));
    s.interpreter = TextOf(At(row, 5));
    s.author = TextOf(At(row, 6));

    // Whole parts that saturate: a damaged file may hold any finite double.
    const std::int64_t flags = integerPart(num[7]);
    // Karaoke and type come out of the file check, not straight from the row. The row only
    // supplies the bit of value 8 in field 7, passed as "Y" or "N": flags of 12 give "Y", flags of
    // 4 give "N".
    library::FileCheckResult check;
    library::checkfromZv47(s.file, (flags & 8) ? "Y" : "N", check, opt.probes);
    s.karaoke = check[library::kFileCheckKaraoke];
    s.type = check[library::kFileCheckType];

    // A 16-bit mask may come back signed (channel 16 set reads as -32768).
    const auto mask = static_cast<std::uint32_t>(integerPart(num[8]));
    // Keeping the low 16 bits undoes the sign extension: -32768 became 0xFFFF8000 in the cast and
    // is 0x8000 here.
    s.chOff = library::ChannelMaskToList(mask & 0xFFFFu);
    s.transpose = ToInt(num[9]);
    s.tempo = ToInt(num[12]);
    // The two fields are added before rounding, so their fractions count together: 0.5 and 120.5
    // give 121, where rounding each first would give 0 + 120.
    s.tempoP = ToInt(num[11] + num[12]);

    s.trackRev = std::string(16, kUnset);
    s.trackCho = std::string(16, kUnset);
    // Leaves before fields 15, 16 and 21 are read, so every channel slot stays kUnset and lost
    // characters in those fields put nothing in the note.
    if (opt.skipProgramsAndVolumes) {
        s.trackBANK = std::string(32, kUnset);
        s.trackPCG = s.trackVol = s.trackMDL = std::string(16, kUnset);
        return s;
    }

    // Running total over the three channel fields. `codes` takes the difference around each field,
    // so the note names the field where the characters were lost.
    int lost = 0;
    auto codes = [&](size_t p) {
        const std::string text = TextOf(At(row, p));
        auto c = UnicodeTo1252Codes(text);
        const int before = lost;
        for (const auto& x : c) lost += x ? 0 : 1;
        AddLostNote(note, lost - before, p);
        return c;
    };
    // Characters beyond the end of a text are unset, like those outside the
    // code page (the old program read blanks or stopped).
    auto charAt = [](const std::vector<std::optional<std::uint8_t>>& c, size_t k) -> std::optional<std::uint8_t> {
        return k < c.size() ? c[k] : std::nullopt;
    };

    const auto prog = codes(15);
    s.trackBANK = std::string(32, kUnset);
    s.trackPCG = std::string(16, kUnset);
    // An empty field leaves all slots at kUnset. A text that is merely too short still runs the
    // loop, and its missing characters are mapped as not set.
    if (!prog.empty()) {
        // Field 15 holds three characters per channel, the first two for the halves of trackBANK
        // and the third for trackPCG. Index 1 reads characters 3, 4 and 5 into trackBANK[1],
        // trackBANK[17] and trackPCG[1].
        for (size_t ch = 0; ch < 16; ++ch) {
            s.trackBANK[ch] = static_cast<char>(Map4xProgramOrBank(charAt(prog, 3 * ch)));
            s.trackBANK[16 + ch] = static_cast<char>(Map4xProgramOrBank(charAt(prog, 3 * ch + 1)));
            s.trackPCG[ch] = static_cast<char>(Map4xProgramOrBank(charAt(prog, 3 * ch + 2)));
        }
    }
    const auto vol = codes(16);
    s.trackVol = std::string(16, kUnset);
    if (!vol.empty()) {
        for (size_t ch = 0; ch < 16; ++ch) s.trackVol[ch] = static_cast<char>(Map4xVolume(charAt(vol, ch)));
    }
    const auto dyn = codes(21);
    s.trackMDL = std::string(16, kUnset);
    if (!dyn.empty()) {
        for (size_t ch = 0; ch < 16; ++ch) s.trackMDL[ch] = static_cast<char>(Map4xDynamics(charAt(dyn, ch)));
    }
    return s;
}

// ---- 5.0 and Home 5 ---------------------------------------------------------

std::optional<V50Columns> FindV50Columns(const LegacyTableInfo& songs, std::string* missing) {
    // Every column listed must be found, in whatever order the table has them; the first one
    // missing ends the search and is named in *missing. A returned V50Columns therefore holds no
    // negative index, which MapV50Row relies on when it casts them to size_t.
    V50Columns c;
    const std::pair<const char*, int*> names[] = {
        {"Songlist", &c.songlist}, {"Title", &c.title},     {"Author", &c.author}, {"Interpreter", &c.interpreter},
        {"File", &c.file},         {"Karaoke", &c.karaoke}, {"Type", &c.type},     {"Tempo", &c.tempo},
        {"TempoP", &c.tempoP},     {"ChOff", &c.chOff},     {"Transpose", &c.transpose}, {"ID", &c.id}};
    for (const auto& [name, slot] : names) {
        *slot = platform::legacydb::FindLegacyColumn(songs, name);
        if (*slot < 0) {
            if (missing) *missing = name;
            return std::nullopt;
        }
    }
    return c;
}

// Reads the number a text starts with and ignores the rest: "120 bpm" gives 120, and "abc" gives
// 0. The extent is worked out by hand, so strtod never sees forms it would otherwise accept, such
// as "inf" or hexadecimal.
double LeadingNumber(std::string_view text) {
    size_t k = 0;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
    const size_t start = k;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    const size_t digitsStart = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
    if (k < text.size() && text[k] == '.') {
        ++k;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
    }
    // No digit was found: nothing at all, or a lone point. ".5" and "5." pass, as both moved on by
    // two characters.
    if (k == digitsStart || (k == digitsStart + 1 && text[digitsStart] == '.')) return 0;
    size_t end = k;
    if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
        size_t e = k + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const size_t expDigits = e;
        while (e < text.size() && text[e] >= '0' && text[e] <= '9') ++e;
        // The exponent counts only when a digit follows: "12e3" gives 12000, while "12e" and
        // "12e+" stop after the 12.
        if (e > expDigits) end = e;
    }
    // The copy supplies the terminating zero strtod needs, which a string_view does not promise.
    const double v = std::strtod(std::string(text.substr(start, end - start)).c_str(), nullptr);
    // A number too large for a double, such as "1e999", comes back infinite and is taken as 0.
    return std::isfinite(v) ? v : 0;
}

std::optional<LegacySong> MapV50Row(const LegacyRow& row, const V50Columns& cols, LegacyMapNote* note) {
    if (note) *note = {};
    auto col = [&](int k) -> const LegacyValue& { return At(row, static_cast<size_t>(k)); };
    // Fields that must hold a value, in the order the old import read them.
    const std::pair<int, const char*> required[] = {
        {cols.file, "empty file name"}, {cols.title, nullptr}, {cols.type, nullptr},
        {cols.songlist, nullptr},       {cols.transpose, nullptr}, {cols.id, nullptr}};
    // Only the file has a reason text of its own; the others are reported by column index. The
    // order decides which reason is given when several fields are empty.
    for (const auto& [k, reason] : required) {
        if (col(k).isEmpty()) {
            Skip(note, reason ? reason : "empty field " + std::to_string(k));
            return std::nullopt;
        }
    }
    double list = 0, transpose = 0, id = 0;
    for (auto [k, out] : {std::pair{cols.songlist, &list}, {cols.transpose, &transpose}, {cols.id, &id}}) {
        const auto v = col(k).number();
        if (!v) {
            Skip(note, NumberReason(static_cast<size_t>(k)));
            return std::nullopt;
        }
        *out = *v;
    }
    LegacySong s;
    s.list = ToInt(list);
    s.title = TextOf(col(cols.title));
    s.author = TextOf(col(cols.author));
    s.interpreter = TextOf(col(cols.interpreter));
    s.file = TextOf(col(cols.file));
    // Only an exact "Y" counts as karaoke; an empty field, a "y" or anything else becomes "N".
    s.karaoke = TextOf(col(cols.karaoke)) == "Y" ? "Y" : "N";
    s.type = TextOf(col(cols.type));
    auto tempoOf = [&](int k) { return col(k).isEmpty() ? 0 : ToInt(LeadingNumber(TextOf(col(k)))); };
    s.tempo = tempoOf(cols.tempo);
    // An empty TempoP takes over Tempo, whereas one holding text without a number gives 0.
    s.tempoP = col(cols.tempoP).isEmpty() ? s.tempo : tempoOf(cols.tempoP);
    s.chOff = TextOf(col(cols.chOff));
    s.transpose = ToInt(transpose);
    // The song gets a new ID when it is added, so the old one is kept as the sort value.
    s.ordine = id;
    s.trackPCG = s.trackVol = s.trackRev = s.trackCho = s.trackMDL = std::string(16, kUnset);
    s.trackBANK = std::string(32, kUnset);
    // The old program compared the type as stored, before any case change.
    if ((s.type == "MID" || s.type == "KAR") && s.tempo == 0) s.tempo = s.tempoP = 120;
    return s;
}

// ---- 5.5 --------------------------------------------------------------------

const DbCell* NamedRow::find(std::string_view column) const {
    // The name must match exactly, case included. nullptr means the row has no such column, which
    // differs from a cell holding null. The pointer goes into `cells` and is lost when that vector
    // changes.
    for (const auto& [name, cell] : cells) {
        if (name == column) return &cell;
    }
    return nullptr;
}

namespace {

// The index is the field's position in a 5.5 row, and the name is the column it is stored under.
// V55KindAt uses the same indexes, so changing the order here means changing its cases too.
constexpr std::array<std::string_view, 36> kV55Songs = {
    "ID",       "Songlist", "Title",    "Interpreter", "Author",   "File",     "Type",     "Karaoke", "Tempo",
    "ChOff",    "TempoP",   "Transpose", "Volume",     "Media",    "TextFile", "Ordine",   "Extra1",  "Extra2",
    "Locators", "Extra3",   "VolEx1",   "VolEx2",      "DrumEx1",  "TrackVol", "TrackOut", "TrackPan", "TrackRev",
    "TrackCho", "TrackKey", "TrackTim", "TrackCut",    "TrackAtk", "TrackRel", "TrackDec", "TrackMod", "TrackMDL"};

enum class CellKind { Integer, Real, Text, Any, Bytes16, Bytes32, BytesFree };

// The numbers are positions in kV55Songs: 8 is Tempo, 15 is Ordine, 22 is DrumEx1. From 23,
// TrackVol, to the end the fields are 16-byte blocks; what no case names below that is text.
CellKind V55KindAt(size_t k) {
    switch (k) {
    case 0: case 1: case 8: case 10: case 11: case 12: case 17: case 18: return CellKind::Integer;
    case 15: return CellKind::Real;
    case 16: return CellKind::BytesFree;
    case 19: case 20: case 21: return CellKind::Any;
    case 22: return CellKind::Bytes32;
    default: return k >= 23 ? CellKind::Bytes16 : CellKind::Text;
    }
}

// One old value as a cell of the given kind; nullopt when it cannot be.
std::optional<DbCell> ToCell(const LegacyValue& v, CellKind kind, int* lost) {
    DbCell c;
    // Null is accepted for every kind and gives an empty cell. nullopt is left for a number column
    // whose value is not a number, so a caller that needs a value has to test for null itself.
    if (v.isNull()) return c;
    switch (kind) {
    case CellKind::Integer: {
        const auto n = v.number();
        if (!n) return std::nullopt;
        c.kind = DbCell::Kind::Integer;
        c.i = roundHalfEven(*n);
        return c;
    }
    case CellKind::Real: {
        const auto n = v.number();
        if (!n) return std::nullopt;
        c.kind = DbCell::Kind::Real;
        c.d = *n;
        return c;
    }
    case CellKind::Text:
        c.kind = DbCell::Kind::Text;
        c.s = v.asText();
        return c;
    case CellKind::Any:
        // Keeps the type the old value had. A Bool has no cell kind of its own and is stored as an
        // integer, true as -1.
        if (v.kind == LegacyValueKind::Integer || v.kind == LegacyValueKind::Bool) {
            c.kind = DbCell::Kind::Integer;
            c.i = v.kind == LegacyValueKind::Bool ? (v.i ? -1 : 0) : v.i;
        } else if (v.kind == LegacyValueKind::Double) {
            c.kind = DbCell::Kind::Real;
            c.d = v.d;
        } else if (v.kind == LegacyValueKind::Bytes) {
            c.kind = DbCell::Kind::Blob;
            c.s = v.s;
        } else {
            c.kind = DbCell::Kind::Text;
            c.s = v.asText();
        }
        return c;
    case CellKind::Bytes16:
    case CellKind::Bytes32:
    case CellKind::BytesFree: {
        c.kind = DbCell::Kind::Blob;
        // Bytes are taken as they are; anything else goes through its text to Windows-1252. Only
        // this conversion can add to *lost.
        c.s = v.kind == LegacyValueKind::Bytes ? v.s : UnicodeTo1252Bytes(v.asText(), lost);
        if (kind == CellKind::Bytes16) c.s = Pad(std::move(c.s), 16);
        if (kind == CellKind::Bytes32) c.s = Pad(std::move(c.s), 32);
        return c;
    }
    }
    return std::nullopt;
}

// ID_Song has to stay first: MapV55LocatorRow takes its index from known[0].
constexpr std::array<std::string_view, 24> kLocatorColumns = {
    "ID_Song", "Loc1",  "Loc2",  "Loc3",  "Loc4",  "Loc5",  "Loc6",  "Loc7",     "Loc8",   "Loc9",   "Loc10",    "Name1",
    "Name2",   "Name3", "Name4", "Name5", "Name6", "Name7", "Name8", "Name9",    "Name10", "StartLoc", "EndLoc", "LocStruct"};

// Expects a name from kLocatorColumns, not the file's own spelling, since the comparison minds
// case.
CellKind LocatorKind(std::string_view name) {
    if (name.starts_with("Name") || name == "LocStruct") return CellKind::Text;
    return CellKind::Integer;
}

}  // namespace

std::span<const std::string_view> V55SongColumns() { return kV55Songs; }

// Songs of 5.5 are read by position, so a different name is only reported, as in "1: List /
// Songlist", and does not stop the import. Too few columns give nullopt, an empty list means all
// names agree apart from case, and columns after the 36th are not looked at.
std::optional<std::vector<std::string>> CheckV55SongColumns(const LegacyTableInfo& songs) {
    if (songs.columns.size() < kV55Songs.size()) return std::nullopt;
    std::vector<std::string> diffs;
    for (size_t k = 0; k < kV55Songs.size(); ++k) {
        const QString old = QString::fromStdString(songs.columns[k].name);
        if (old.compare(QLatin1String(kV55Songs[k].data(), static_cast<qsizetype>(kV55Songs[k].size())),
                        Qt::CaseInsensitive) != 0) {
            diffs.push_back(std::to_string(k) + ": " + songs.columns[k].name + " / " + std::string(kV55Songs[k]));
        }
    }
    return diffs;
}

std::optional<NamedRow> MapV55SongRow(const LegacyRow& row, LegacyMapNote* note) {
    if (note) *note = {};
    // A short row is refused as a whole, not filled up through At, so the loop below can index
    // `row` directly.
    if (row.size() < kV55Songs.size()) {
        Skip(note, "value cannot be stored");
        return std::nullopt;
    }
    // ToCell would let a null ID through as an empty cell, but the song must keep its own ID.
    if (row[0].isNull()) {
        Skip(note, NumberReason(0));
        return std::nullopt;
    }
    NamedRow out;
    out.cells.reserve(kV55Songs.size());
    for (size_t k = 0; k < kV55Songs.size(); ++k) {
        int lost = 0;
        auto cell = ToCell(row[k], V55KindAt(k), &lost);
        if (!cell) {
            Skip(note, NumberReason(k));
            return std::nullopt;
        }
        if (lost) {
            AddLostNote(note, lost, k);
        }
        // The cell is stored under our name for the position, so a column renamed in the old file
        // still reaches the right place.
        out.cells.emplace_back(std::string(kV55Songs[k]), std::move(*cell));
    }
    return out;
}

// Looks up each known column by name and keeps a negative index for those the table lacks. The
// second pass goes the other way and collects the table's columns that match no known name, which
// are not imported.
V55LocatorColumns FindV55LocatorColumns(const LegacyTableInfo& locatori) {
    V55LocatorColumns c;
    for (const auto name : kLocatorColumns) {
        c.known.emplace_back(name, platform::legacydb::FindLegacyColumn(locatori, std::string(name)));
    }
    for (const auto& col : locatori.columns) {
        const bool known = std::any_of(kLocatorColumns.begin(), kLocatorColumns.end(), [&](std::string_view n) {
            return QString::fromStdString(col.name).compare(QLatin1String(n.data(), static_cast<qsizetype>(n.size())),
                                                            Qt::CaseInsensitive) == 0;
        });
        if (!known) c.dropped.push_back(col.name);
    }
    return c;
}

std::optional<NamedRow> MapV55LocatorRow(const LegacyRow& row, const V55LocatorColumns& cols, LegacyMapNote* note) {
    if (note) *note = {};
    NamedRow out;
    for (const auto& [name, k] : cols.known) {
        // A column the old table lacks is left out of the row altogether, not stored as null.
        if (k < 0) continue;
        auto cell = ToCell(At(row, static_cast<size_t>(k)), LocatorKind(name), nullptr);
        if (!cell) {
            Skip(note, NumberReason(static_cast<size_t>(k)));
            return std::nullopt;
        }
        out.cells.emplace_back(std::string(name), std::move(*cell));
    }
    // Catches both a table without ID_Song, where find gives nullptr, and a null in it, which
    // ToCell accepted. Without the ID the locators could not be tied to a song.
    const DbCell* id = out.find("ID_Song");
    if (!id || id->kind != DbCell::Kind::Integer) {
        // The index is negative when the column is absent; it is raised to 0 because the cast to
        // size_t would turn it into a huge field number.
        Skip(note, NumberReason(static_cast<size_t>(std::max(cols.known[0].second, 0))));
        return std::nullopt;
    }
    return out;
}

}  // namespace zv::database
