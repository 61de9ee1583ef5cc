#pragma once
// What the reader of old Jet databases hands out: tables with their columns
// in definition order, and rows of typed values. Plain C++ (no Qt), because
// the dump program that produces them links only libmdb.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv::platform::legacydb {

enum class LegacyValueKind : std::uint8_t {
    Null = 0,
    Integer = 1,
    Double = 2,
    Text = 3,   // Unicode, as UTF-8
    Bytes = 4,  // raw bytes of a binary column
    Bool = 5,
    Date = 6,   // "YYYY-MM-DD hh:mm:ss"
};

struct LegacyValue {
    LegacyValueKind kind = LegacyValueKind::Null;
    std::int64_t i = 0;  // Integer, Bool (0 or 1)
    double d = 0;        // Double
    std::string s;       // Text, Bytes, Date

    static LegacyValue null() { return {}; }
    static LegacyValue integer(std::int64_t v) { return {LegacyValueKind::Integer, v, 0, {}}; }
    static LegacyValue real(double v) { return {LegacyValueKind::Double, 0, v, {}}; }
    static LegacyValue text(std::string v) { return {LegacyValueKind::Text, 0, 0, std::move(v)}; }
    static LegacyValue bytes(std::string v) { return {LegacyValueKind::Bytes, 0, 0, std::move(v)}; }
    static LegacyValue boolean(bool v) { return {LegacyValueKind::Bool, v ? 1 : 0, 0, {}}; }
    static LegacyValue date(std::string v) { return {LegacyValueKind::Date, 0, 0, std::move(v)}; }

    bool isNull() const { return kind == LegacyValueKind::Null; }
    // Null, or a text or byte string of length 0.
    bool isEmpty() const;
    // The value as a number, the way the old program's variant conversion
    // took it: numbers as they are, a bool as 0/-1 (Jet's true), a text
    // that holds a number (blanks around it allowed). Anything else: none.
    std::optional<double> number() const;
    // The value as text: text as it is, numbers in their shortest form.
    std::string asText() const;

    friend bool operator==(const LegacyValue&, const LegacyValue&) = default;
};

using LegacyRow = std::vector<LegacyValue>;

struct LegacyColumn {
    std::string name;
    std::string type;  // the Jet type name ("Text", "Long Integer", ...)
    friend bool operator==(const LegacyColumn&, const LegacyColumn&) = default;
};

struct LegacyTableInfo {
    std::string name;
    std::vector<LegacyColumn> columns;
    std::int64_t rowCount = 0;
    friend bool operator==(const LegacyTableInfo&, const LegacyTableInfo&) = default;
};

}  // namespace zv::platform::legacydb
