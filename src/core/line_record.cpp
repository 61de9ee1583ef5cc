/*
 * Turns typed values into comma-separated record text and back, and carries that text to and from
 * disk. On the way out, RecordWriter appends items to one string, which WriteLineFile then stores.
 * On the way in, ReadLineFile gives UTF-8 text, RecordReader cuts it with SplitLines and hands
 * ParseRecord one line at a time, and the RecordItem conversions turn each item into the type
 * asked for. ParseNumber serves both the parser and the conversions, so they agree on what a
 * number is. Malformed input gives an empty optional.
 */
#include "core/line_record.h"

#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zv {
namespace {

constexpr std::string_view kTrue = "#TRUE#";
constexpr std::string_view kFalse = "#FALSE#";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A bare decimal number: optional sign, digits, optional fraction and
// exponent. Nothing else (no hex, no "inf", no "nan").
std::optional<double> ParseNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::string_view body = s;
    // from_chars takes a leading minus but no plus, so the plus is dropped first.
    if (body.front() == '+') body.remove_prefix(1);
    if (body.empty()) return std::nullopt;
    // The character after a minus decides, because from_chars would itself accept "inf" and "nan".
    // A lone "-" is refused here too.
    const char first = body.front() == '-' && body.size() > 1 ? body[1] : body.front();
    if (!(first >= '0' && first <= '9') && first != '.') return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Stopping early means trailing characters: "12x" is refused, not read as 12.
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::int64_t> RecordItem::AsInt() const {
    if (kind == Kind::Bool) return flag ? -1 : 0;
    if (kind != Kind::Number) return std::nullopt;
    // Whole numbers exactly, beyond what a double carries.
    std::string_view s = text;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t whole = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), whole);
    if (ec == std::errc() && end == s.data() + s.size()) return whole;
    // Reached for a fraction, an exponent or an integer too large for 64 bits: "2.5" gives 2,
    // "3.5" gives 4, "1e3" gives 1000.
    const auto d = ParseNumber(text);
    if (!d) return std::nullopt;
    const double r = std::nearbyint(*d);  // the default rounding: half to even
    // The bound lies just inside the 64-bit limit of about 9.22e18, since casting a double beyond
    // that limit is undefined.
    if (r < -9.2e18 || r > 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(r);
}

std::optional<double> RecordItem::AsDouble() const {
    if (kind == Kind::Bool) return flag ? -1.0 : 0.0;
    if (kind != Kind::Number) return std::nullopt;
    return ParseNumber(text);
}

std::optional<bool> RecordItem::AsBool() const {
    if (kind == Kind::Bool) return flag;
    if (kind != Kind::Number) return std::nullopt;
    const auto d = ParseNumber(text);
    if (!d) return std::nullopt;
    return *d != 0.0;
}

std::string RecordItem::AsText() const {
    // ParseRecord leaves a Bool's text empty, so the word is rebuilt from the flag.
    if (kind == Kind::Bool) return std::string(flag ? kTrue : kFalse);
    return text;
}

std::string FormatNumber(double value) {
    // ParseNumber refuses "inf" and "nan", and one such item would make its whole line unreadable,
    // so 0 is written instead.
    if (!std::isfinite(value)) return "0";
    if (value == 0) return "0";  // also for -0
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

// Every item method calls this before it appends, so commas fall only between items:
// Bool(true).Text("A") gives #TRUE#,"A".
void RecordWriter::Separator() {
    if (!atRecordStart_) out_ += ',';
    atRecordStart_ = false;
}

RecordWriter& RecordWriter::Text(std::string_view text) {
    Separator();
    out_ += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            out_ += "\"\"";
        } else if (c == '\r' || c == '\n') {
            // One blank for CR LF, as for a lone CR or LF.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out_ += ' ';
        } else {
            out_ += c;
        }
    }
    out_ += '"';
    return *this;
}

RecordWriter& RecordWriter::Int(std::int64_t value) {
    Separator();
    out_ += std::to_string(value);
    return *this;
}

RecordWriter& RecordWriter::Double(double value) {
    Separator();
    out_ += FormatNumber(value);
    return *this;
}

RecordWriter& RecordWriter::Bool(bool value) {
    Separator();
    out_ += value ? kTrue : kFalse;
    return *this;
}

RecordWriter& RecordWriter::EndRecord() {
    out_ += "\r\n";
    atRecordStart_ = true;
    return *this;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // Empty lines in the middle are kept, so an index into the result still matches the
            // line's place in the file; ParseOptionsFile relies on that.
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::optional<std::vector<RecordItem>> ParseRecord(std::string_view line) {
    std::vector<RecordItem> items;
    // A blank line is an empty list, not a failure, which lets RecordReader skip it.
    if (Trim(line).empty()) return items;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && IsBlank(line[i])) ++i;
        RecordItem item;
        if (i < n && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == '"') {
                    // The doubled quote must be tested before the closing one: "a""b" in the file
                    // yields a"b.
                    if (i + 1 < n && line[i + 1] == '"') {
                        item.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // Commas and blanks between the quotes are content and do not end the item.
                item.text += line[i++];
            }
            if (!closed) return std::nullopt;
            while (i < n && IsBlank(line[i])) ++i;
            if (i < n && line[i] != ',') return std::nullopt;
        } else {
            const size_t start = i;
            while (i < n && line[i] != ',') ++i;
            const std::string_view bare = Trim(line.substr(start, i - start));
            // The match is exact, so "#true#" falls through and fails the line.
            if (bare == kTrue || bare == kFalse) {
                item.kind = RecordItem::Kind::Bool;
                item.flag = bare == kTrue;
            } else if (ParseNumber(bare)) {
                item.kind = RecordItem::Kind::Number;
                item.text = std::string(bare);
            } else {
                return std::nullopt;
            }
        }
        items.push_back(std::move(item));
        if (i >= n) break;
        ++i;  // the comma; an item must follow it
        if (i >= n || Trim(line.substr(i)).empty()) return std::nullopt;
    }
    return items;
}

// The lines are views into the caller's text, which must outlive the reader.
RecordReader::RecordReader(std::string_view utf8Text) : lines_(SplitLines(utf8Text)) {}

bool RecordReader::Fill() {
    // A loop, because a blank line parses to no items and the next line must then be tried.
    while (pos_ >= items_.size()) {
        if (failed_ || line_ >= lines_.size()) return false;
        auto parsed = ParseRecord(lines_[line_++]);
        if (!parsed) {
            // Failure is permanent: later calls stop here even if good lines follow.
            failed_ = true;
            return false;
        }
        items_ = std::move(*parsed);
        pos_ = 0;
    }
    return true;
}

// May parse the next line to find out, and is also true after a malformed one, so only Failed()
// tells the two apart.
bool RecordReader::AtEnd() { return !Fill(); }

std::optional<RecordItem> RecordReader::Next() {
    if (!Fill()) return std::nullopt;
    return items_[pos_++];
}

std::optional<std::string> RecordReader::NextText() {
    auto item = Next();
    if (!item) return std::nullopt;
    // Numbers and Booleans are accepted too, as their written form.
    return item->AsText();
}

std::optional<std::int64_t> RecordReader::NextInt() {
    auto item = Next();
    if (!item) return std::nullopt;
    // The item is consumed even when the conversion fails, so the next call moves on to the
    // following one.
    return item->AsInt();
}

std::optional<double> RecordReader::NextDouble() {
    auto item = Next();
    if (!item) return std::nullopt;
    return item->AsDouble();
}

std::optional<bool> RecordReader::NextBool() {
    auto item = Next();
    if (!item) return std::nullopt;
    return item->AsBool();
}

std::optional<std::string> ReadLineFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    auto bytes = platform::ReadFileBytes(path, maxBytes);
    if (!bytes) return std::nullopt;
    return platform::DecodeLineFileText(*bytes);
}

bool WriteLineFile(const std::filesystem::path& path, std::string_view utf8Text,
                   LineFileEncoding encoding, std::string* error) {
    if (encoding == LineFileEncoding::Utf8) return platform::WriteFileAtomic(path, utf8Text, error);
    return platform::WriteFileAtomic(path, platform::EncodeLineFileText(utf8Text), error);
}

}  // namespace zv
