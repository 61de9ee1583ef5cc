// Random rows of an in-memory library through what the database window
// makes of them: the grid's cell texts (page by page, as the model reads
// them), the editor chosen for each cell, the slider settings, the preview's
// fill and picture step, and the statistics. Never a crash; the statistics
// count every row once, as judging each row's type on its own does.
//
// Input: a few rows, each a run of cells; a cell is a tag byte (null,
// integer, real, text, blob) and up to 40 bytes. Columns are Songs' in
// table order, so a row can put any type into any column.

#include "core/core_state.h"
#include "database/database_window_state.h"
#include "database/editor_choice.h"
#include "database/grid_model.h"
#include "database/preview.h"
#include "database/schema.h"
#include "database/statements.h"
#include "platform/db/connection.h"
#include "tests/fuzz/fuzz_support.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kFuzzer = "fuzz_db_grid_rows";

struct Reader {
    const std::uint8_t* data;
    std::size_t size, pos = 0;
    bool done() const { return pos >= size; }
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    std::string bytes(std::size_t n) {
        n = std::min(n, size - std::min(size, pos));
        std::string s(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return s;
    }
};

// One cell, bound by type, into column `col` of the insert.
void BindCell(SQLite::Statement& q, int index, Reader& in) {
    const std::uint8_t tag = in.byte();
    const std::size_t len = in.byte() % 41;
    switch (tag % 5) {
        case 0: q.bind(index); break;
        case 1: {
            std::int64_t v = 0;
            const std::string b = in.bytes(8);
            std::memcpy(&v, b.data(), b.size());
            q.bind(index, v);
            break;
        }
        case 2: {
            double v = 0;
            const std::string b = in.bytes(8);
            std::memcpy(&v, b.data(), b.size());
            q.bind(index, v);
            break;
        }
        case 3: q.bind(index, in.bytes(len)); break;
        default: {
            const std::string b = in.bytes(len);
            q.bind(index, b.data(), static_cast<int>(b.size()));
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zv;
    Reader in{data, size};
    // One library for the run; each input's rows are rolled back after it.
    static platform::db::Connection c(":memory:", platform::db::OpenMode::WorkerWrite);
    static const bool made = (CreateSchema(c.db()), true);
    (void)made;
    SQLite::Database& db = c.db();
    db.exec("BEGIN");
    struct Rollback {
        SQLite::Database& db;
        ~Rollback() {
            try {
                db.exec("ROLLBACK");
            } catch (const SQLite::Exception&) {
            }
        }
    } rollback{db};

    // Up to 8 rows; each sets a run of columns from Songlist on (ID stays the
    // table's), the rest keep their defaults.
    const int rows = 1 + in.byte() % 8;
    std::vector<std::int64_t> ids;
    for (int r = 0; r < rows && !in.done(); ++r) {
        const int cols = 1 + in.byte() % (kSongsColumnCount - 1);
        std::string names, marks;
        for (int k = 1; k <= cols; ++k) {
            names += (k > 1 ? ", " : "") + std::string(kSongsColumns[static_cast<std::size_t>(k)]);
            marks += k > 1 ? ", ?" : "?";
        }
        SQLite::Statement q(db, "INSERT INTO Songs (" + names + ") VALUES (" + marks + ")");
        for (int k = 1; k <= cols; ++k) BindCell(q, k, in);
        try {
            q.exec();
            ids.push_back(db.getLastInsertRowid());
        } catch (const SQLite::Exception&) {
            // A value the search index cannot take (never for our columns) is refused whole.
        }
    }

    // The grid's texts, through the page statement as the model reads them.
    DataBaseWState state;
    db::DbGridModel model(state, [&db]() -> SQLite::Database* { return &db; });
    model.SetIds(ids);
    for (int row = 1; row <= static_cast<int>(ids.size()); ++row) {
        std::array<std::string, 18> cells;
        for (int col = 1; col <= 17; ++col) cells[static_cast<std::size_t>(col)] = model.CellText(row, col).toStdString();
        const std::string& type = cells[7];
        const std::string& tempo = cells[9];
        for (int col = 0; col <= 17; ++col) {
            const db::EditorChoice e = db::ChooseEditor(row, col, 1000, type, tempo);
            if (e.editor == db::CellEditor::Slider) {
                if (e.slider.lowest > e.slider.highest) zv::fuzz::Fail(kFuzzer, "a slider whose lowest is above its highest");
                (void)db::SliderStartValue(cells[static_cast<std::size_t>(col)], e.slider.defaultValue);
            }
        }
        const db::SliderSettings s = db::MidiTempoSlider(tempo);
        if (s.lowest > s.highest) zv::fuzz::Fail(kFuzzer, "a tempo slider whose lowest is above its highest");
        if (db::PreviewRowTexts(cells).size() != static_cast<std::size_t>(db::kPreviewFieldCount))
            zv::fuzz::Fail(kFuzzer, "the preview filled a different number of fields");
        (void)db::PreviewPictureStep(cells[14]);
    }

    // The statistics against each row judged on its own.
    const LibraryStats stats = ReadLibraryStats(db);
    LibraryStats each;
    SQLite::Statement q(db,
                        "SELECT Karaoke = 'Y' COLLATE ZVFOLD, upper(trim(zvfold(Type))) FROM Songs");
    while (q.executeStep()) {
        ++each.total;
        if (!q.getColumn(0).isNull() && q.getColumn(0).getInt() != 0) ++each.karaoke;
        if (q.getColumn(1).isNull()) continue;
        const std::string k = q.getColumn(1).getString();
        if (k == "MP3" || k == "WAV") ++each.audio;
        if (k == "AVI" || k == "MPG" || k == "FLV" || k == "MP4" || k == "WMV") ++each.video;
        if (k == "MID" || k == "KAR") ++each.midi;
        if (k == "TXT" || k == "RTF") ++each.text;
    }
    if (stats.total != static_cast<std::int64_t>(ids.size()) || stats.total != each.total)
        zv::fuzz::Fail(kFuzzer, "the total is not the number of rows");
    if (stats.karaoke != each.karaoke) zv::fuzz::Fail(kFuzzer, "the karaoke count differs from the rows");
    if (stats.audio != each.audio || stats.video != each.video || stats.midi != each.midi || stats.text != each.text)
        zv::fuzz::Fail(kFuzzer, "a kind's count differs from the rows");
    return 0;
}
