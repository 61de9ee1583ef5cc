/*
 * Reads the leading digits of a text and clamps them; BoxText is built on BoxValue, so the text
 * shown and the value used agree.
 */
#include "mixer/number_box.h"

#include <algorithm>

namespace zv {

int LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Capped at each digit, so v stays below 10,000,010 and cannot overflow.
        if (v > 1000000) v = 1000000;
    }
    return static_cast<int>(v);
}

int BoxValue(std::string_view text, int lo, int hi) { return std::clamp(LeadingNumber(text), lo, hi); }

std::string BoxText(std::string_view text, int lo, int hi) { return std::to_string(BoxValue(text, lo, hi)); }

}  // namespace zv
