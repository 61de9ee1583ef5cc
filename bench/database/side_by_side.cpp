// The read queries of the benchmarks as plain SQL for the sqlite3 command,
// so run.sh can time the same statements there beside ours. With
// ZV_BENCH_PRINT_QUERIES=FILE set, the program writes one line per benchmark
// name: the name, a tab, and the statement the program runs with its values
// written in (for that shell only; the program itself binds every value),
// wrapped as SELECT count(*), total(ID) FROM (...) so that nothing prints.

#include "database/search_index.h"
#include "database/song_filter.h"
#include "database/statements.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bench_side_by_side {

using zv::DbValue;
using zv::SongDbStatements;

std::string Literal(const DbValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        std::string q = "'";
        for (char c : *s) {
            if (c == '\'') q += '\'';
            q += c;
        }
        return q + "'";
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return "NULL";
}

// The statement with each marker replaced by its value, in order.
std::string WithValues(const std::string& sql, const std::vector<DbValue>& params) {
    std::string out;
    size_t next = 0;
    bool quoted = false;
    for (char c : sql) {
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted && next < params.size()) {
            out += Literal(params[next++]);
            continue;
        }
        out += c;
    }
    return out;
}

// The prefix of `word` of `chars` code points, as a keystroke has it.
std::string Prefix(const std::string& word, size_t chars) {
    size_t pos = 0;
    for (size_t n = 0; n < chars && pos < word.size(); ++n) {
        ++pos;
        while (pos < word.size() && (static_cast<unsigned char>(word[pos]) & 0xC0) == 0x80) ++pos;
    }
    return word.substr(0, pos);
}

std::vector<std::pair<std::string, std::string>> Queries() {
    std::vector<std::pair<std::string, std::string>> q;
    for (int column = 1; column <= zv::db::kGridColumnCount; ++column)
        for (int desc = 0; desc <= 1; ++desc)
            q.emplace_back("BM_RefreshListSorted/" + std::to_string(column) + "/" + std::to_string(desc),
                           SongDbStatements::GridIds("", {{column, desc != 0}}));
    for (auto [list, type] : {std::pair{7, 0}, {0, 1}, {0, 9}, {0, 24}, {7, 1}, {23, 3}}) {
        const zv::db::SongFilter f = zv::db::BuildSongFilter(list, type, {}, 0);
        q.emplace_back("BM_RefreshListFiltered/" + std::to_string(list) + "/" + std::to_string(type),
                       WithValues(SongDbStatements::GridIds(f.sqlWhere(), {{3, false}}), f.params()));
    }
    std::string ids = "[";
    for (int i = 0; i < 128; ++i) ids += (i ? "," : "") + std::to_string(90000 + i * 13);
    q.emplace_back("BM_PageStatement", WithValues(SongDbStatements::kPage, {ids + "]"}));
    for (const char* word : {"rock", "perché", "straße", "yesterday"})
        for (size_t n = 1; n <= 9 && n <= std::string(word).size(); ++n)
            for (auto [field, name] : {std::pair{zv::SearchField::Title, "Title"}, {zv::SearchField::File, "File"}}) {
                const zv::SqlCondition c = zv::SearchIndex::FoldedContains(field, Prefix(word, n));
                q.emplace_back("BM_MatchIds/" + std::string(name) + "/" + word + "/" + std::to_string(n),
                               WithValues("SELECT ID FROM Songs WHERE " + c.sql, c.params));
            }
    const char* const texts[] = {"ro", "rock", "perché", "straße", "yesterday"};
    for (int field : {0, 1, 3})
        for (int t = 0; t < 5; ++t) {
            const zv::SqlCondition c = zv::SearchIndex::FoldedContains(static_cast<zv::SearchField>(field), texts[t]);
            q.emplace_back("BM_SearchFilter/" + std::to_string(field) + "/" + std::to_string(t),
                           WithValues(SongDbStatements::GridIds(" WHERE " + c.sql, {{1, false}}), c.params));
        }
    // The duplicates as one statement: a window over the File index. The
    // program walks the same index and compares neighbours itself.
    q.emplace_back("BM_Duplicates",
                   "SELECT ID FROM (SELECT ID, File, count(*) OVER (PARTITION BY File) AS Copies FROM Songs "
                   "WHERE File IS NOT NULL) WHERE Copies > 1 ORDER BY File, ID");
    // Wrapped as run.sh times them, so nothing is printed; the statistics
    // have no ID column.
    for (auto& [name, sql] : q) sql = "SELECT count(*), total(ID) FROM (" + sql + ")";
    q.emplace_back("BM_LibraryStats", "SELECT count(*), total(1) FROM (" + std::string(SongDbStatements::kStats) + ")");
    return q;
}

const bool kWritten = [] {
    const char* file = std::getenv("ZV_BENCH_PRINT_QUERIES");
    if (!file || !*file) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const auto& [name, sql] : Queries()) out << name << '\t' << sql << '\n';
    return true;
}();

}  // namespace bench_side_by_side
