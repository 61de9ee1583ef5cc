/*
 * Checks that BoxText turns whatever was typed into the text of a whole number within the box's
 * bounds.
 */
#include "mixer/number_box.h"

#include <gtest/gtest.h>

namespace zv {
namespace number_box_test {

TEST(NumberBox, TypedAndPastedTextsKeepOnlyTheirLeadingNumberWithinTheBoxBounds) {
    const struct {
        const char* text;
        // Both bounds are inclusive. Text without a leading number counts as 0 before the bounds
        // apply, so a box starting at 1 would show 1.
        int lo, hi;
        const char* shown;
    } cases[] = {
        {"200", 0, 127, "127"},   {"abc", 0, 127, "0"},     {"12ab", 0, 127, "12"}, {"-5", 0, 127, "0"},
        {"12.7", 0, 127, "12"},   {"", 0, 127, "0"},        {" 42", 0, 127, "42"},  {"0", 1, 128, "1"},
        {"200", 1, 128, "128"},   {"128", 0, 127, "127"},   {"007", 0, 127, "7"},
        // A run of digits that would overflow an int stays bounded.
        {"99999999999999999999", 0, 127, "127"},
    };
    for (const auto& c : cases) EXPECT_EQ(BoxText(c.text, c.lo, c.hi), c.shown) << '"' << c.text << '"';
}

}  // namespace number_box_test
}  // namespace zv
