// Fuzzes the search panel's ID and tempo texts: any text up to the box's 32
// characters (and longer pasted ones) reads without overflow (run under
// UndefinedBehaviorSanitizer), and the numbers keep their rules: a tempo
// range applies only with both bounds at least 1, and an ID typed as a plain
// whole number reads back as itself.

#include "songlists/search_panel.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const zv::TempoRange t = zv::SearchTempo(text);
    if (t.applies() != (t.lo >= 1 && t.hi >= 1)) std::abort();
    const std::int32_t id = zv::SearchId(text);
    // A text that is only decimal digits (not too long) is its own ID.
    if (!text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos &&
        id != std::atoi(text.c_str()))
        std::abort();
    (void)zv::LeadingDecimal(text);
    return 0;
}
