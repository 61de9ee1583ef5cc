/*
 * Serves tables from memory through the same interface as the real reader, with failures and
 * cancellation that a test can set up. open records its arguments and either accepts or fails with
 * openError; until it accepts, tables is empty and readRows fails. readRows takes rows from
 * storage or from a generator and tests for a cancel or a planned failure before each one.
 */
#include "platform/legacydb/fake_legacy_reader.h"

namespace zv::platform::legacydb {

// The reference points into a vector, so adding another table can invalidate it. Fill one table
// before adding the next.
FakeLegacyReader::Table& FakeLegacyReader::addTable(const std::string& name, const std::vector<std::string>& columns) {
    Table t;
    t.info.name = name;
    for (const auto& c : columns) t.info.columns.push_back({c, "Text"});
    tables_.push_back(std::move(t));
    return tables_.back();
}

bool FakeLegacyReader::open(const std::string& path, const std::string& password, std::string* error) {
    openedPath = path;
    openedPassword = password;
    cancelled_ = false;
    if (!openError.empty()) {
        if (error) *error = openError;
        opened_ = false;
        return false;
    }
    opened_ = true;
    return true;
}

std::vector<LegacyTableInfo> FakeLegacyReader::tables() const {
    std::vector<LegacyTableInfo> out;
    if (!opened_) return out;
    for (const auto& t : tables_) {
        LegacyTableInfo info = t.info;
        // A generated table keeps the rowCount set by its creator, since it has no stored rows to
        // count.
        if (!t.generate) info.rowCount = static_cast<std::int64_t>(t.rows.size());
        out.push_back(std::move(info));
    }
    return out;
}

bool FakeLegacyReader::readRows(const std::string& table, const std::function<bool(const LegacyRow&)>& onRow,
                                std::string* error) {
    ++readCalls;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!opened_) return fail("not open");
    const Table* found = nullptr;
    const auto infos = tables();
    for (size_t k = 0; k < tables_.size(); ++k) {
        // The infos are in the same order as tables_, so the address of the match identifies the
        // table at the same index.
        if (&infos[k] == FindLegacyTable(infos, table)) found = &tables_[k];
    }
    if (!found) return fail("no table " + table);
    const std::int64_t n = found->generate ? found->info.rowCount : static_cast<std::int64_t>(found->rows.size());
    for (std::int64_t r = 0; r < n; ++r) {
        // Runs before the cancel test, so a cancel made inside the callback already holds back
        // this row.
        if (beforeRow) beforeRow(r);
        if (cancelled_) return fail("cancelled");
        // With failAfterRows at 2, rows 0 and 1 are handed out and the read fails at r = 2.
        if (failAfterRows >= 0 && r >= failAfterRows) return fail(readError);
        if (found->generate) {
            if (!onRow(found->generate(r))) return true;
        } else if (!onRow(found->rows[static_cast<size_t>(r)])) {
            return true;
        }
    }
    return true;
}

}  // namespace zv::platform::legacydb
