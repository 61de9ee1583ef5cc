/*
 * Turns song records into lines of text and back. Reading goes from the file's text through
 * DecodeF10List to ParseF10Record, and one bad line rejects the whole list, so a caller gets all
 * records or none. Writing joins the encoded records and hands them to the line file writer. The
 * parser takes the first four items with a cursor from the left, then splits the remainder from
 * its right end, because a file path may itself hold double quotes.
 */
#include "songlists/f10list.h"

#include "core/line_record.h"

#include <charconv>

namespace zv {

namespace {

std::string WithoutQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '"') out += c;
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A small cursor over one line, for the left-anchored items.
struct LineCursor {
    // The views that Quoted returns point into this text, so they are valid only as long as the
    // line is.
    std::string_view s;
    std::size_t i = 0;

    void SkipBlanks() {
        while (i < s.size() && IsBlank(s[i])) ++i;
    }
    // Skips blanks on both sides of the comma, which is why Quoted can expect its quote exactly at
    // i.
    bool Comma() {
        SkipBlanks();
        if (i >= s.size() || s[i] != ',') return false;
        ++i;
        SkipBlanks();
        return true;
    }
    // Ends at the next double quote, so it suits only items the writer has stripped of quotes. On
    // failure i does not move. For "ab" in quotes at i = 0 the closing quote is at 3, the value
    // has 2 characters and i becomes 4.
    std::optional<std::string_view> Quoted() {
        if (i >= s.size() || s[i] != '"') return std::nullopt;
        const std::size_t close = s.find('"', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view v = s.substr(i + 1, close - i - 1);
        i = close + 1;
        return v;
    }
};

// Folds the letters a to z only, independent of the locale, which is enough for the two flag
// words.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string FixedType(std::string_view type) {
    std::string out;
    int chars = 0;
    for (std::size_t k = 0; k < type.size() && chars < 3;) {
        // The length of the UTF-8 sequence starting here (a stray byte counts
        // as one character).
        const auto b = static_cast<unsigned char>(type[k]);
        // The lead byte's high bits give the length: 0xC3 shifted right by 5 is 6, so two bytes.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text is taken as far as it goes and counts as one
        // character.
        if (k + len > type.size()) len = type.size() - k;
        out.append(type.substr(k, len));
        k += len;
        ++chars;
    }
    // "jpeg" was cut to "jpe" above; "ra" gets one blank here.
    for (; chars < 3; ++chars) out += ' ';
    return out;
}

std::string EncodeF10Record(const F10Record& r) {
    std::string line = std::to_string(r.ID);
    line += ",\"" + WithoutQuotes(r.Info) + "\",";
    line += r.Karaoke ? "#TRUE#" : "#FALSE#";
    line += ",\"" + WithoutQuotes(r.Title) + "\",\"" + r.File + "\",\"";
    // A type holding a quote would end its own item early; it loses it.
    line += FixedType(WithoutQuotes(r.Type)) + "\"\r\n";
    return line;
}

std::string EncodeF10List(const std::vector<F10Record>& records) {
    std::string out;
    for (const F10Record& r : records) out += EncodeF10Record(r);
    return out;
}

std::optional<F10Record> ParseF10Record(std::string_view line) {
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    LineCursor c{line};
    c.SkipBlanks();
    F10Record r;
    // ID: a bare whole number that fits 32 bits.
    std::size_t end = c.i;
    if (end < line.size() && (line[end] == '-' || line[end] == '+')) ++end;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    std::int64_t id = 0;
    // from_chars refuses a plus sign, so it is stepped over. A sign without digits leaves an empty
    // range, which is an error.
    const char* first = line.data() + c.i + (c.i < line.size() && line[c.i] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, line.data() + end, id);
    // Parsed in 64 bits first, so 3000000000 is refused rather than wrapped into a negative ID.
    if (ec != std::errc() || ptr != line.data() + end || id < INT32_MIN || id > INT32_MAX) return std::nullopt;
    r.ID = static_cast<std::int32_t>(id);
    c.i = end;
    if (!c.Comma()) return std::nullopt;
    const auto info = c.Quoted();
    if (!info || !c.Comma()) return std::nullopt;
    r.Info = std::string(*info);
    // The flag has no quotes, so it runs up to the next comma.
    const std::size_t flagEnd = line.find(',', c.i);
    if (flagEnd == std::string_view::npos) return std::nullopt;
    std::string_view flag = line.substr(c.i, flagEnd - c.i);
    while (!flag.empty() && IsBlank(flag.back())) flag.remove_suffix(1);
    if (EqualsNoCase(flag, "#TRUE#")) r.Karaoke = true;
    else if (!EqualsNoCase(flag, "#FALSE#")) return std::nullopt;
    c.i = flagEnd;
    if (!c.Comma()) return std::nullopt;
    const auto title = c.Quoted();
    if (!title || !c.Comma()) return std::nullopt;
    r.Title = std::string(*title);
    // The rest is "File","Typ": the type is the last quoted item.
    const std::string_view rest = line.substr(c.i);
    // Trailing blanks were cut from the line at the start, so the last character must be the
    // type's closing quote.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return std::nullopt;
    // The search starts one before the closing quote to find the opening one; position 0 would
    // mean that the file item is missing.
    const std::size_t typeOpen = rest.rfind('"', rest.size() - 2);
    if (typeOpen == std::string_view::npos || typeOpen == 0) return std::nullopt;
    // Between the file's closing quote and the type's opening one: a comma,
    // blanks allowed around it.
    std::size_t k = typeOpen;
    while (k > 0 && IsBlank(rest[k - 1])) --k;
    if (k == 0 || rest[k - 1] != ',') return std::nullopt;
    --k;
    while (k > 0 && IsBlank(rest[k - 1])) --k;
    // k of at least 2 makes the file's closing quote a different character from its opening one.
    if (k < 2 || rest[k - 1] != '"') return std::nullopt;
    // With the rest "a"b.mid","mid" (15 characters) typeOpen is 10 and k ends at 9, so the file is
    // the 7 characters a"b.mid, inner quote included.
    r.File = std::string(rest.substr(1, k - 2));
    r.Type = FixedType(rest.substr(typeOpen + 1, rest.size() - typeOpen - 2));
    return r;
}

std::optional<std::vector<F10Record>> DecodeF10List(std::string_view utf8, std::size_t maxRecords) {
    std::vector<F10Record> out;
    for (std::string_view line : SplitLines(utf8)) {
        bool blank = true;
        for (char ch : line) blank = blank && IsBlank(ch);
        if (blank) continue;
        // Tested before parsing, so exactly maxRecords records pass and one more rejects the list
        // instead of shortening it.
        if (out.size() >= maxRecords) return std::nullopt;
        auto r = ParseF10Record(line);
        if (!r) return std::nullopt;
        out.push_back(std::move(*r));
    }
    return out;
}

std::optional<std::vector<F10Record>> ReadF10Records(const std::filesystem::path& path, std::size_t maxRecords) {
    // No valid list comes near this size: 2,031 records of long paths.
    constexpr std::uintmax_t kMaxListBytes = 64u << 20;
    const auto text = ReadLineFile(path, kMaxListBytes);
    if (!text) return std::nullopt;
    return DecodeF10List(*text, maxRecords);
}

bool WriteF10Records(const std::filesystem::path& path, const std::vector<F10Record>& records,
                     std::string* error) {
    return WriteLineFile(path, EncodeF10List(records), LineFileEncoding::Cp1252UnlessItDoesNotFit, error);
}

}  // namespace zv
