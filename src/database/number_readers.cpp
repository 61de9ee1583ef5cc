/*
 * Text from the database window's cells is parsed into numbers, channel lists and keys, and
 * numbers are turned back into plain decimal text. The number functions share one scanner,
 * ReadNumberAt, and differ in whether a comma counts as a point, what they do with an out-of-range
 * value and how they round. The channel list and the key have loops of their own, which refuse bad
 * input with nullopt instead of falling back to 0. No state is kept between calls.
 */
#include "database/number_readers.h"

#include "core/rounding.h"
#include "platform/text_codec.h"
#include "songsettings/songs_cell_codec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <system_error>

namespace zv::db {

namespace {

bool IsNumberBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the leading number; *stop is where reading ended (blanks after the
// number included).
NumberRead ReadNumberAt(std::string_view text, bool commaIsPoint, std::size_t* stop) {
    NumberRead r;
    if (text.empty()) {
        if (stop) *stop = 0;
        return r;
    }
    r.kind = NumberRead::Kind::Number;
    std::string digits;  // sign, digits and at most one '.'
    bool negative = false, sawSign = false, sawDigit = false, sawPoint = false, intNonZero = false;
    std::size_t i = 0;
    // With commaIsPoint, "- 1 200,5 kg" gives -1200.5 and ends at index 10, the "k". The sign is
    // kept in negative and not in digits, because from_chars takes no "+".
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (commaIsPoint && c == ',') c = '.';
        if (IsNumberBlank(c)) continue;
        // One sign is taken, and only ahead of the digits and the point: "5-3" reads as 5, while
        // "--5" ends at the second sign and reads as 0.
        if ((c == '+' || c == '-') && !sawSign && !sawDigit && !sawPoint) {
            sawSign = true;
            negative = c == '-';
            continue;
        }
        if (c >= '0' && c <= '9') {
            sawDigit = true;
            if (!sawPoint && c != '0') intNonZero = true;
            digits += c;
            continue;
        }
        if (c == '.' && !sawPoint) {
            sawPoint = true;
            digits += c;
            continue;
        }
        break;
    }
    if (stop) *stop = i;
    if (!sawDigit) return r;  // no number: 0
    if (digits.front() == '.') digits.insert(digits.begin(), '0');
    if (digits.back() == '.') digits.pop_back();
    double v = 0.0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large, or so small that it reads as 0.
        if (intNonZero) {
            r.kind = NumberRead::Kind::Overflow;
            r.value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            return r;
        }
        v = 0.0;
    } else if (res.ec != std::errc() || !std::isfinite(v)) {
        r.kind = NumberRead::Kind::Overflow;
        r.value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return r;
    }
    r.value = negative ? -v : v;
    if (r.value == 0.0) r.value = 0.0;  // no "-0"
    return r;
}

}  // namespace

NumberRead ReadLeadingNumber(std::string_view text, bool commaIsPoint) {
    return ReadNumberAt(text, commaIsPoint, nullptr);
}

std::string NumberText(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0.0) return "0";
    // Below 9.0e15 a whole double is exact and fits long long, so the cast loses nothing. Larger
    // whole values take the to_chars path, which writes them without a point too.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e15) {
        return std::to_string(static_cast<long long>(value));
    }
    // Plain decimals, never an exponent, so the text reads back as itself.
    char buf[1200];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return "0";
    return std::string(buf, res.ptr);
}

std::optional<std::string> MakeNumberText(std::string_view text) {
    if (text.empty()) return std::string();
    const NumberRead r = ReadLeadingNumber(text, true);
    // This has to come before NumberText, which would turn the infinity into "0".
    if (r.kind == NumberRead::Kind::Overflow) return std::nullopt;
    return NumberText(r.value);
}

std::optional<double> WholeTextNumber(std::string_view text) {
    std::size_t stop = 0;
    const NumberRead r = ReadNumberAt(text, false, &stop);
    if (r.kind != NumberRead::Kind::Number) return std::nullopt;
    // The text must hold a number and nothing after it.
    bool digit = false;
    // Text without digits also comes back as Number with value 0, so "abc" or a lone blank is told
    // from a real "0" by looking for a digit. Trailing blanks are within stop, so "12 " passes,
    // but "12,5" ends at the comma and is refused.
    for (std::size_t i = 0; i < stop; ++i)
        if (text[i] >= '0' && text[i] <= '9') digit = true;
    if (!digit || stop != text.size()) return std::nullopt;
    return r.value;
}

std::int64_t LeadingWhole(std::string_view text) {
    const NumberRead r = ReadLeadingNumber(text, true);
    // The kind is not checked: empty text arrives here as 0 and an overflow as an infinity, so the
    // rounding must accept both. "2,5" becomes 2.5 and then 2.
    return roundHalfEvenTo<std::int32_t>(r.value);
}

int SliderCellValue(std::string_view cellText) {
    // Without the comma step "64,7" reads as 64, where LeadingWhole would give 65.
    const NumberRead r = ReadLeadingNumber(cellText, false);
    return roundHalfEvenTo<std::int16_t>(r.value);
}

std::optional<std::string> StrictChannelList(std::string_view text) {
    if (text.empty()) return std::string();
    // The set drops duplicates and puts the channels in ascending order.
    std::set<int> channels;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        // A trailing comma ends up here too: after "2," the next part starts at the end of the
        // text and is empty.
        if (part.empty()) return std::nullopt;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
            // Checking after each digit keeps a long run of digits from overflowing value. Leading
            // zeros pass, so "007" is channel 7.
            if (value > 16) return std::nullopt;
        }
        if (value < 1) return std::nullopt;
        channels.insert(value);
        if (end == text.size()) break;
        start = end + 1;
    }
    return MuteListText({channels.begin(), channels.end()});
}

// The cell's own text form, as the settings store writes it.
std::string MuteListText(const std::vector<int>& checkedChannels) { return songset::EncodeChOff(checkedChannels); }

std::optional<std::string> KeyCut(std::string_view typedUtf8) {
    std::size_t end = 0;
    int chars = 0;
    while (end < typedUtf8.size()) {
        const auto b = static_cast<unsigned char>(typedUtf8[end]);
        const bool lead = (b & 0xC0) != 0x80;
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. The loop ends at
        // the fifth lead byte, so the fourth character keeps all its bytes: "Réédit" is cut to
        // "Rééd", six bytes.
        if (lead) {
            if (chars == 4) break;
            ++chars;
        }
        ++end;
    }
    const std::string cut(typedUtf8.substr(0, end));
    // The check covers the cut text alone, so a character past the fourth cannot cause a refusal.
    if (!platform::IsValidUtf8(cut) || !platform::FitsCp1252(cut)) return std::nullopt;
    return cut;
}

}  // namespace zv::db
