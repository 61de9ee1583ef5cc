#include "songlists/search_panel.h"

#include "core/rounding.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zv {

double LeadingDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Only a plain decimal number: sign, digits, one point, digits. No
    // exponent, hex or "inf", so a text never reads as something it does not
    // show.
    std::string num;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) num += text[i++];
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            num += c;
            digits = true;
        } else if (c == '.' && !point) {
            num += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0;
    // from_chars ignores the locale, so a decimal comma locale still reads
    // "99.5" as typed; a long run of digits only loses precision.
    if (num[0] == '+') num.erase(0, 1);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    if (ec == std::errc::result_out_of_range) return num[0] == '-' ? -1e308 : 1e308;
    if (ec != std::errc()) return 0;
    return std::isfinite(v) ? v : 0;
}

namespace {

std::int32_t Clamp32(double v) {
    if (!(v == v)) return 0;
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t SearchId(std::string_view text) { return Clamp32(std::floor(LeadingDecimal(text))); }

TempoRange SearchTempo(std::string_view text) {
    std::string_view loText = text, hiText = text;
    const std::size_t dash = text.find('-');
    if (!text.empty() && dash != std::string_view::npos) {
        loText = text.substr(0, dash);
        const std::string_view rest = text.substr(dash + 1);
        hiText = rest.substr(0, rest.find('-'));
    }
    return {Clamp32(roundHalfEvenReal(LeadingDecimal(loText))), Clamp32(roundHalfEvenReal(LeadingDecimal(hiText)))};
}

std::string SearchPanelState::CounterText() const {
    return std::to_string(Found) + " / " + std::to_string(SearchTotal);
}

bool DatabaseFiltersEnabled(int list) { return (list >= 0 && list <= 40) || list == 43; }

void SetSearchList(SearchPanelState& s, int list, std::int32_t gridSongs) {
    if (list != s.SongList) {
        s.SearchTotal = gridSongs;
        s.Found = gridSongs;
        s.NoMatchShown = false;
    }
    s.SongList = list;
}

}  // namespace zv
