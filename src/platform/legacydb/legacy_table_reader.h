#pragma once
// Reads the tables of an old Jet database (the 4.x, 5.0, Home 5 and 5.5
// song libraries). The mdbtools back end reads through a child process, so
// a malformed file can crash or hang only that process; the fake serves
// tables held in memory.

#include "platform/legacydb/legacy_value.h"

#include <functional>
#include <string>
#include <vector>

namespace zv::platform::legacydb {

class LegacyTableReader {
public:
    virtual ~LegacyTableReader() = default;

    // Opens the file and learns its tables. The password is the old 4.x
    // one for those files; a back end that cannot use it ignores it, and no
    // back end logs it. False with *error set when the file cannot be read.
    virtual bool open(const std::string& path, const std::string& password, std::string* error) = 0;

    // The file's tables (after a successful open), with their columns in
    // definition order and their row counts.
    virtual std::vector<LegacyTableInfo> tables() const = 0;

    // Hands every row of the table to onRow, in stored order; onRow returns
    // false to stop early (that is a success: the caller chose to stop).
    // False with *error set when the table is missing or cannot be read, or
    // the read was cancelled.
    virtual bool readRows(const std::string& table, const std::function<bool(const LegacyRow&)>& onRow,
                          std::string* error) = 0;

    // Ends a running readRows from another thread; it then fails.
    virtual void cancel() = 0;
};

// The table of that name, compared without regard to case as Jet does;
// nullptr when there is none.
const LegacyTableInfo* FindLegacyTable(const std::vector<LegacyTableInfo>& tables, const std::string& name);

// The column's index, without regard to case; -1 when there is none.
int FindLegacyColumn(const LegacyTableInfo& table, const std::string& name);

}  // namespace zv::platform::legacydb
