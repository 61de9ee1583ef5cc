/*
 * Finds tables and columns by name with a linear scan that ignores case; the first match wins when
 * names repeat.
 */
#include "platform/legacydb/legacy_table_reader.h"

#include <cctype>

namespace zv::platform::legacydb {

namespace {
bool SameNameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        // The cast matters because tolower is undefined for negative values other than EOF, which
        // a signed char gives for UTF-8 bytes above 0x7F.
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k]))) return false;
    }
    return true;
}
}  // namespace

// The result points into the given vector and is valid only while that vector lives unchanged.
const LegacyTableInfo* FindLegacyTable(const std::vector<LegacyTableInfo>& tables, const std::string& name) {
    for (const auto& t : tables) {
        if (SameNameNoCase(t.name, name)) return &t;
    }
    return nullptr;
}

int FindLegacyColumn(const LegacyTableInfo& table, const std::string& name) {
    for (size_t k = 0; k < table.columns.size(); ++k) {
        if (SameNameNoCase(table.columns[k].name, name)) return static_cast<int>(k);
    }
    return -1;
}

}  // namespace zv::platform::legacydb
