// Random tables of an old library (4.x tblSongs by position, 5.0 / Home 5
// Songs by name, 5.5 Songs and Locatori) served by FakeLegacyReader and run
// through the import into a recording sink. Never a crash, and every
// byte-coded cell that comes out has exactly its width: 16 codes per channel,
// 32 for TrackBANK and the drum columns. A 5.5 cell is a BLOB or NULL there,
// never text.

#include "database/legacy_import.h"
#include "database/legacy_map.h"
#include "database/schema.h"
#include "platform/legacydb/fake_legacy_reader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using zv::database::LegacyKind;
using zv::database::LegacySong;
using zv::database::NamedRow;
using zv::platform::legacydb::FakeLegacyReader;
using zv::platform::legacydb::LegacyRow;
using zv::platform::legacydb::LegacyValue;

// Prints the reason to stderr before aborting, so it stands next to the crash that libFuzzer
// reports for the input.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_legacy_mapping: %s\n", what.c_str());
    std::abort();
}

// Looks for an exact name in kByteColumns and returns 0 for a name that isn't there. CheckNamedRow
// reads that 0 as "not byte-coded", while CheckSong would take it as a demand for an empty cell,
// so the names listed there must match the table's spelling.
int WidthOf(const std::string& column) {
    for (const auto& c : zv::kByteColumns)
        if (c.name == column) return c.width;
    return 0;
}

// Checks the typed song that addSong receives. These cells are plain strings with no null state,
// so an empty one fails just like one of the wrong length.
void CheckSong(const LegacySong& s) {
    const std::pair<const char*, const std::string*> cells[] = {
        {"TrackPCG", &s.trackPCG}, {"TrackVol", &s.trackVol}, {"TrackRev", &s.trackRev},
        {"TrackCho", &s.trackCho}, {"TrackMDL", &s.trackMDL}, {"TrackBANK", &s.trackBANK}};
    for (const auto& [name, bytes] : cells) {
        if (static_cast<int>(bytes->size()) != WidthOf(name))
            Fail(std::string(name) + " has " + std::to_string(bytes->size()) + " bytes");
    }
}

// Checks a row whose cells carry their column names. Columns without a fixed width are passed
// over, so only the byte-coded ones are held to a kind and a length.
void CheckNamedRow(const NamedRow& row) {
    for (const auto& [name, cell] : row.cells) {
        const int width = WidthOf(name);
        if (width == 0) continue;
        // Has to come before the Blob test, which would otherwise reject the NULL that a
        // byte-coded cell may hold.
        if (cell.kind == zv::database::DbCell::Kind::Null) continue;
        if (cell.kind != zv::database::DbCell::Kind::Blob) Fail(name + " is not a BLOB");
        if (static_cast<int>(cell.s.size()) != width)
            Fail(name + " has " + std::to_string(cell.s.size()) + " bytes");
    }
}

// Stores nothing and answers true to each row, so the import carries on to the next one. A bad
// cell aborts inside the check instead of returning false, so the import can't absorb it as a
// failed insert.
class CheckingSink : public zv::database::LegacyImportSink {
public:
    bool addSong(const LegacySong& song, std::string*) override {
        CheckSong(song);
        return true;
    }
    bool insertSong(const NamedRow& row, std::string*) override {
        CheckNamedRow(row);
        return true;
    }
    bool insertLocator(const NamedRow& row, std::string*) override {
        CheckNamedRow(row);
        return true;
    }
};

// Texts the old files held: numbers with blanks, channel strings, names
// outside Windows-1252, and a damaged UTF-8 sequence.
const char* const kTexts[] = {"", "0", "12", " 7 ", "-3", "2.5", "1e400", "nan", "98 bpm", "Y", "N", "MID",
                              "KAR", "song.mid", "C:\\Songs\\a.kar", "\x7F\x7F\x7F", "\xC3\xA9\xE2\x82\xAC",
                              "\xE2\x98\x83", "\xC3", "1,2,16", "\xFF\xFE"};

LegacyValue RandomValue(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: return LegacyValue::null();
    case 1: return LegacyValue::integer(in.ConsumeIntegral<std::int64_t>());
    // Straddles both ends of the MIDI data range 0 to 127, where the full 64-bit draw above would
    // hardly ever land.
    case 2: return LegacyValue::integer(in.ConsumeIntegralInRange<std::int64_t>(-2, 130));
    case 3: {
        // ConsumeFloatingPoint yields only finite values, so NaN and the infinities have to come
        // from this list. The index bound 7 below is its last entry and must follow its length.
        const double special[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), 1e300, -1e300, 0.5, 2.5, -0.5};
        return in.ConsumeBool() ? LegacyValue::real(special[in.ConsumeIntegralInRange<size_t>(0, 7)])
                                : LegacyValue::real(in.ConsumeFloatingPoint<double>());
    }
    case 4: return LegacyValue::boolean(in.ConsumeBool());
    case 5: return LegacyValue::text(kTexts[in.ConsumeIntegralInRange<size_t>(0, std::size(kTexts) - 1)]);
    case 6: return LegacyValue::text(in.ConsumeRandomLengthString(80));
    case 7: return LegacyValue::bytes(in.ConsumeRandomLengthString(40));
    case 8: return LegacyValue::date(in.ConsumeRandomLengthString(24));
    // As text, -50 to 300 covers negative numbers and values too large for one byte, such as 256.
    default: return LegacyValue::text(std::to_string(in.ConsumeIntegralInRange<int>(-50, 300)));
    }
}

// The columns of a table: the known names (some left out or renamed, when
// `loose`) and a few others, in an order the input picks.
std::vector<std::string> Columns(FuzzedDataProvider& in, std::vector<std::string> known, bool loose) {
    std::vector<std::string> out;
    for (auto& name : known) {
        // Without `loose` the && stops before drawing, so intact tables spend no input here. Once
        // the input has run out, each draw returns its minimum, 0, so a loose table loses all its
        // remaining columns.
        if (loose && in.ConsumeIntegralInRange<int>(0, 15) == 0) continue;
        if (loose && in.ConsumeIntegralInRange<int>(0, 15) == 0) name = in.ConsumeRandomLengthString(12);
        out.push_back(name);
    }
    const int extra = in.ConsumeIntegralInRange<int>(0, 3);
    for (int k = 0; k < extra; ++k) {
        // The upper bound is out.size() itself, so an extra column can also go at the end. One
        // placed earlier shifts those behind it, which matters to a table read by position even
        // when it isn't loose.
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, out.size());
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), "X" + in.ConsumeRandomLengthString(8));
    }
    return out;
}

// The table needs its columns first, because the row lengths are drawn around their number.
void AddRows(FuzzedDataProvider& in, FakeLegacyReader::Table& t) {
    const int rows = in.ConsumeIntegralInRange<int>(0, 6);
    // An exhausted provider would only add empty rows, so the loop ends there.
    for (int r = 0; r < rows && in.remaining_bytes() > 0; ++r) {
        // A row may be shorter or longer than its table.
        const size_t cols = t.info.columns.size();
        // With 12 columns, the uneven case gives 0 to 14 cells.
        const size_t n = in.ConsumeBool() ? cols : in.ConsumeIntegralInRange<size_t>(0, cols + 2);
        LegacyRow row;
        for (size_t k = 0; k < n; ++k) row.push_back(RandomValue(in));
        t.rows.push_back(std::move(row));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const LegacyKind kinds[] = {LegacyKind::V4x, LegacyKind::V50, LegacyKind::Home5, LegacyKind::V55};
    const LegacyKind kind = kinds[in.ConsumeIntegralInRange<int>(0, 3)];
    // True for about one input in four; the others keep all known columns under their own names.
    const bool loose = in.ConsumeIntegralInRange<int>(0, 3) == 0;

    FakeLegacyReader reader;
    const char* path = "/old/library";
    switch (kind) {
    case LegacyKind::V4x: {
        std::vector<std::string> cols;
        for (int k = 0; k < 24; ++k) cols.push_back("F" + std::to_string(k));
        AddRows(in, reader.addTable("tblSongs", Columns(in, cols, loose)));
        path = "/old/library.zv47";
        break;
    }
    case LegacyKind::V50:
    case LegacyKind::Home5:
        AddRows(in, reader.addTable("Songs", Columns(in, {"Songlist", "Title", "Author", "Interpreter", "File",
                                                          "Karaoke", "Type", "Tempo", "TempoP", "ChOff",
                                                          "Transpose", "ID"},
                                                     loose)));
        path = kind == LegacyKind::V50 ? "/old/library.zv5pdb" : "/old/library.zv5db";
        break;
    default: {
        std::vector<std::string> songs(zv::database::V55SongColumns().begin(), zv::database::V55SongColumns().end());
        AddRows(in, reader.addTable("Songs", Columns(in, songs, loose)));
        std::vector<std::string> locators(zv::kLocatoriColumns.begin(), zv::kLocatoriColumns.end());
        // Always loose, so the locators can be damaged while the Songs table beside them is
        // intact.
        AddRows(in, reader.addTable("Locatori", Columns(in, locators, true)));
        path = "/old/library.zv5pro";
        break;
    }
    }

    zv::database::LegacyImportOptions options;
    // Drawn after the tables, so if those used up the input, this and `exists` are false and
    // `lyrics` is 0.
    options.skipProgramsAndVolumes = in.ConsumeBool();
    const bool exists = in.ConsumeBool();
    const std::uint8_t lyrics = in.ConsumeIntegral<std::uint8_t>();
    // The file checks of the mapped paths answer from the input, never the disk.
    options.probes.fileExists = [exists](const std::string&) { return exists; };
    options.probes.midiLyricsKind = [lyrics](const std::string&) { return lyrics; };
    options.probes.audioLyricsKind = [lyrics](const std::string&) { return lyrics; };

    CheckingSink sink;
    // Never set, so the run has no cancellation to report and the check below can insist on Done
    // or Refused.
    const std::atomic<bool> cancel{false};
    const auto result = zv::database::RunLegacyImport(reader, kind, path, options, sink, {}, cancel);
    if (result.status != zv::database::LegacyImportStatus::Done &&
        result.status != zv::database::LegacyImportStatus::Refused)
        Fail("an import from memory ended neither done nor refused: " + result.message);
    if (result.summary.reasons.size() > zv::database::kMaxSummaryReasons) Fail("too many reasons kept");
    return 0;
}
