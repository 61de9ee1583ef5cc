#pragma once
// A legacy reader over tables held in memory, for the mappings' tests, the
// crash driver and the benchmark. It records the password it was given so a
// test can check the option reached it.

#include "platform/legacydb/legacy_table_reader.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zv::platform::legacydb {

class FakeLegacyReader : public LegacyTableReader {
public:
    struct Table {
        LegacyTableInfo info;  // rowCount is filled from rows (or a generator's count)
        std::vector<LegacyRow> rows;
        // Rows made on demand instead of stored (large benchmarks): row n of
        // info.rowCount.
        std::function<LegacyRow(std::int64_t)> generate;
    };

    // Adds a table whose columns are the given names (type "Text").
    Table& addTable(const std::string& name, const std::vector<std::string>& columns);

    // What open does: "" accepts, anything else is its failure message.
    std::string openError;
    // readRows of this table fails with this message after this many rows
    // (-1: never).
    std::int64_t failAfterRows = -1;
    std::string readError = "cannot be read";
    // Called before each row is handed out (a slow source, a cancel point).
    std::function<void(std::int64_t row)> beforeRow;

    // What the last open was given.
    std::string openedPath;
    std::string openedPassword;
    int readCalls = 0;

    bool open(const std::string& path, const std::string& password, std::string* error) override;
    std::vector<LegacyTableInfo> tables() const override;
    bool readRows(const std::string& table, const std::function<bool(const LegacyRow&)>& onRow,
                  std::string* error) override;
    void cancel() override { cancelled_ = true; }

private:
    std::vector<Table> tables_;
    bool opened_ = false;
    std::atomic<bool> cancelled_{false};
};

}  // namespace zv::platform::legacydb
