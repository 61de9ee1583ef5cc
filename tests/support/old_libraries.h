#pragma once
// Old libraries as the legacy reader hands them out, for the import's tests,
// the crash driver and the end-to-end import: a 4.x tblSongs row by field
// position, and the table itself on a FakeLegacyReader.

#include "platform/legacydb/fake_legacy_reader.h"

#include <string>
#include <vector>

namespace zv::test {

// One tblSongs row: list, kind 1, the file, its title, the five numeric
// fields 0, and volume code 'd' (100) on every channel.
inline platform::legacydb::LegacyRow Old4xRow(int list, const std::string& file, std::string title = {}) {
    using platform::legacydb::LegacyValue;
    platform::legacydb::LegacyRow r(22);
    r[1] = LegacyValue::integer(list);
    r[2] = LegacyValue::integer(1);
    r[3] = LegacyValue::text(file);
    r[4] = LegacyValue::text(title.empty() ? "T " + file : std::move(title));
    for (size_t p : {7, 8, 9, 11, 12}) r[p] = LegacyValue::integer(0);
    r[16] = LegacyValue::text(std::string(16, 'd'));
    return r;
}

// The old file's tblSongs with its 22 fields, holding `rows`.
inline platform::legacydb::FakeLegacyReader::Table& AddOld4xSongs(platform::legacydb::FakeLegacyReader& reader,
                                                                  std::vector<platform::legacydb::LegacyRow> rows) {
    std::vector<std::string> columns;
    for (int k = 0; k < 22; ++k) columns.push_back("F" + std::to_string(k));
    auto& table = reader.addTable("tblSongs", columns);
    table.rows = std::move(rows);
    return table;
}

}  // namespace zv::test
