/*
 * Converts a typed cell to a number or to text and tells whether it is empty, choosing by kind
 * which of the fields i, d and s to read. A failed number conversion gives no value instead of 0,
 * so callers can tell the two apart.
 */
#include "platform/legacydb/legacy_value.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zv::platform::legacydb {

// A number 0 or a false is a real value and does not count as empty.
bool LegacyValue::isEmpty() const {
    switch (kind) {
    case LegacyValueKind::Null: return true;
    case LegacyValueKind::Text:
    case LegacyValueKind::Bytes:
    case LegacyValueKind::Date: return s.empty();
    default: return false;
    }
}

namespace {

// The whole text must be one number, which may have a fraction: " 3.5 " gives 3.5, "12a" gives
// none.
std::optional<double> ParseWholeNumber(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    if (b == e) return std::nullopt;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (*first == '+') ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // Refuses trailing characters, values out of range such as "1e999", and "inf" or "nan", which
    // from_chars does parse.
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> LegacyValue::number() const {
    switch (kind) {
    case LegacyValueKind::Integer: return static_cast<double>(i);
    case LegacyValueKind::Double: return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    case LegacyValueKind::Bool: return i ? -1.0 : 0.0;
    case LegacyValueKind::Text: return ParseWholeNumber(s);
    default: return std::nullopt;
    }
}

std::string LegacyValue::asText() const {
    switch (kind) {
    case LegacyValueKind::Null: return {};
    case LegacyValueKind::Integer: return std::to_string(i);
    case LegacyValueKind::Bool: return i ? "True" : "False";
    case LegacyValueKind::Double: {
        char buf[64];
        // This form of to_chars writes the shortest text that reads back as the same double, so
        // 0.1 gives "0.1".
        const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
        return ec == std::errc() ? std::string(buf, ptr) : std::string();
    }
    default: return s;
    }
}

}  // namespace zv::platform::legacydb
