/*
 * Stores the database window's view settings as a sequence of line records and reads them back.
 * The records carry no names, so FormatDbOptionsText and ParseDbOptionsText must visit the items
 * in exactly the same order. ReadDBOpzioni takes a file completely or falls back to defaults,
 * setting an unusable file aside before it writes a fresh one through DBSalvaOpzioni. The
 * overloads without a settings argument work on app.db.view.
 */
#include "database/db_options_file.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/line_record.h"
#include "database/database_state.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <system_error>

namespace zv {

namespace {

// A view-options file is a few hundred bytes; anything near this is not one.
constexpr std::uintmax_t kMaxDbOptionsBytes = 1u << 20;

// A missing value and one outside 32 bits both come back as nothing, so ItemReader treats them as
// the same failure: 2147483648 is rejected, not wrapped to a negative number.
std::optional<int> Int32(const std::optional<std::int64_t>& v) {
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

int FontSize(int size) { return std::clamp(size, kDbMinFontSize, kDbMaxFontSize); }

// Reads the items in order; the first that is missing or of the wrong kind
// ends the reading for good.
class ItemReader {
public:
    explicit ItemReader(std::string_view text) : r_(text) {}
    bool ok() const { return ok_; }

    // Once an item has failed, the underlying reader is not asked again and each later call
    // returns an empty or zero value. The parser can therefore read straight through and test ok()
    // once at the end.
    std::string Text() {
        auto v = ok_ ? r_.NextText() : std::nullopt;
        ok_ = ok_ && v.has_value();
        return v.value_or(std::string());
    }
    int Int() {
        auto v = ok_ ? Int32(r_.NextInt()) : std::nullopt;
        ok_ = ok_ && v.has_value();
        return v.value_or(0);
    }
    bool Bool() {
        auto v = ok_ ? r_.NextBool() : std::nullopt;
        ok_ = ok_ && v.has_value();
        return v.value_or(false);
    }

private:
    RecordReader r_;
    bool ok_ = true;
};

}  // namespace

std::string FormatDbOptionsText(const DbViewOptions& v) {
    RecordWriter w;
    w.Text(v.CurrentDbName).EndRecord();
    w.Text(v.DbGridFont.name).EndRecord();
    w.Int(v.DbGridFont.size).EndRecord();
    w.Bool(v.DbGridFont.bold).EndRecord();
    w.Bool(v.DbGridFont.italic).EndRecord();
    for (int c : v.DbColors) w.Int(c).EndRecord();
    w.Int(v.DbSortColumn).EndRecord();
    // The size is written a second time because the record order has a place for it here; dropping
    // it would shift every later item by one.
    w.Int(v.DbGridFont.size).EndRecord();
    w.Bool(v.DbSortDescending).EndRecord();
    w.Text(v.DbExplorerFont.name).EndRecord();
    w.Int(v.DbExplorerFont.size).EndRecord();
    w.Bool(v.DbExplorerFont.bold).EndRecord();
    w.Bool(v.DbExplorerFont.italic).EndRecord();
    for (int width : v.DbColumnWidths) w.Int(width).EndRecord();
    return w.Str();
}

std::optional<DbViewOptions> ParseDbOptionsText(std::string_view utf8Text) {
    ItemReader in(utf8Text);
    DbViewOptions v;
    v.CurrentDbName = in.Text();
    v.DbGridFont.name = in.Text();
    // The call must stay although its value is dropped: it moves the reader past the record, and a
    // bad number here still fails the whole file.
    in.Int();  // the grid size is read again below, and that one holds
    v.DbGridFont.bold = in.Bool();
    v.DbGridFont.italic = in.Bool();
    // Masking makes negative numbers usable too: -1 becomes 0xFFFFFF.
    for (int& c : v.DbColors) c = in.Int() & 0xFFFFFF;
    v.DbSortColumn = in.Int();
    v.DbGridFont.size = FontSize(in.Int());
    v.DbSortDescending = in.Bool();
    v.DbExplorerFont.name = in.Text();
    v.DbExplorerFont.size = FontSize(in.Int());
    v.DbExplorerFont.bold = in.Bool();
    v.DbExplorerFont.italic = in.Bool();
    for (size_t c = 0; c < v.DbColumnWidths.size(); ++c) {
        const int width = in.Int();
        // Zero is kept, since it is a valid width that hides the column; -1 or 30001 would take
        // the default for that column.
        v.DbColumnWidths[c] = width < 0 || width > kDbMaxColumnWidth ? kDbDefaultColumnWidths[c] : width;
    }
    // Tested before anything is returned, because after a failure the remaining fields hold
    // placeholder zeros and empty texts.
    if (!in.ok()) return std::nullopt;
    return v;
}

std::filesystem::path DbOptionsPath(const App& app) { return app.core.paths.ProgramFolder / kDbOptionsFileName; }

bool ReadDBOpzioni(App& app, DbViewOptions& v) {
    const auto path = DbOptionsPath(app);
    // With an empty program folder the path would be just the file name, relative to the working
    // directory, so neither the read nor the write below is tried.
    if (!app.core.paths.ProgramFolder.empty()) {
        if (auto text = ReadLineFile(path, kMaxDbOptionsBytes)) {
            if (auto read = ParseDbOptionsText(*text)) {
                v.AssignValues(*read);
                return true;
            }
        }
    }
    // Defaults as a whole, never a mixture with what was read.
    DBOpzioniDefault(v);
    bool write = !app.core.paths.ProgramFolder.empty();
    std::error_code ec;
    // The link itself is examined, not its target, so a symbolic link counts as existing but not
    // as a regular file and is left in place.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (write && std::filesystem::exists(status)) {
        // Keep the damaged file for whoever wants to look at it; if it cannot
        // be kept (or is not a file at all), leave it alone.
        write = std::filesystem::is_regular_file(status);
        if (write) {
            auto bad = path;
            bad += ".bad";
            // The rename has to succeed before the defaults are saved; otherwise the save would
            // replace the only copy of the unreadable file.
            std::filesystem::rename(path, bad, ec);
            write = !ec;
        }
        if (!write) app.core.debug.Add("ReadDBOpzioni", "dbopt.ini could not be read and was left as it is");
    }
    if (write) DBSalvaOpzioni(app, v);
    // False even when the fresh file was written: it tells the caller that v holds defaults.
    return false;
}

bool DBSalvaOpzioni(App& app, const DbViewOptions& v) {
    std::string error = "no program folder";
    // The folder test comes first and short-circuits, so without a folder no write is tried and
    // the preset error text is what gets logged.
    if (!app.core.paths.ProgramFolder.empty() &&
        WriteLineFile(DbOptionsPath(app), FormatDbOptionsText(v), LineFileEncoding::Cp1252UnlessItDoesNotFit,
                      &error))
        return true;
    app.core.debug.Add("DBSalvaOpzioni", "dbopt.ini not written: " + error);
    return false;
}

bool ReadDBOpzioni(App& app) { return ReadDBOpzioni(app, app.db.view); }

bool DBSalvaOpzioni(App& app) { return DBSalvaOpzioni(app, app.db.view); }

}  // namespace zv
