// The search panel's numbers, counters and buttons.

#include "songlists/search_panel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

namespace zv::test::searchpanel {
namespace {

TEST(SearchPanel, TempoTextsGiveRangesOrNone) {
    // A missing or unreadable part becomes 0, and a range with a 0 on either side does not apply.
    // A single number serves as both bounds, a third part is ignored, and values too large for 32
    // bits stop at INT32_MAX.
    struct Case {
        const char* text;
        TempoRange range;
        bool applies;
    } cases[] = {
        {"100-120", {100, 120}, true},
        {"120", {120, 120}, true},
        {" 90 - 95", {90, 95}, true},
        {"100-120-140", {100, 120}, true},
        {"0-120", {0, 120}, false},
        {"-120", {0, 120}, false},
        {"100-", {100, 0}, false},
        {"abc", {0, 0}, false},
        {"", {0, 0}, false},
        {"99.5-100.5", {100, 100}, true},  // halves to even
        {"12345678901-99999999999", {INT32_MAX, INT32_MAX}, true},
        {"1e5", {1, 1}, true},             // no exponent: the number ends at "e"
    };
    for (const Case& c : cases) {
        const TempoRange r = SearchTempo(c.text);
        EXPECT_EQ(r, c.range) << c.text;
        EXPECT_EQ(r.applies(), c.applies) << c.text;
    }
}

TEST(SearchPanel, IdTextsTakeTheFloorOfTheirLeadingNumber) {
    // 400 digits exceed even the range of a double, so this checks that an overflow while parsing
    // still ends at INT32_MAX. The string must outlive the table, which keeps only its pointer.
    const std::string nines(400, '9');
    // Floor differs from cutting off below zero: -3.5 gives -4, not -3. Leading blanks and
    // trailing text are ignored, and a text without a number gives 0.
    struct Case {
        const char* text;
        std::int32_t id;
    } cases[] = {{"12abc", 12}, {"12.9", 12}, {"abc", 0}, {"", 0}, {"-3.5", -4}, {"  7", 7},
                 {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {nines.c_str(), INT32_MAX}};
    for (const Case& c : cases) EXPECT_EQ(SearchId(c.text), c.id) << c.text;
}

TEST(SearchPanel, NumbersIgnoreTheLocalesDecimalComma) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string behind the returned
    // pointer.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "it_IT.UTF-8")) GTEST_SKIP() << "no Italian locale";
    // A parser that followed the locale would stop at the point and read 99 instead of 99.5,
    // giving 99 as the lower bound.
    EXPECT_EQ(SearchTempo("99.5-100.5"), (TempoRange{100, 100}));
    EXPECT_EQ(SearchId("12.9"), 12);
    // The locale belongs to the whole process, so it is put back for later tests. The checks above
    // are EXPECTs, so a failure still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(SearchPanel, CountersFollowTheListChanges) {
    SearchPanelState s;
    // A new list number sets both the found count and the total to 250.
    SetSearchList(s, 5, 250);
    EXPECT_EQ(s.CounterText(), "250 / 250");
    // A title filter found 12: the total stays.
    s.Found = 12;
    s.NoMatchShown = true;
    EXPECT_EQ(s.CounterText(), "12 / 250");
    // The same list again changes nothing here.
    SetSearchList(s, 5, 12);
    // The 12 passed with the same list number is not taken as a new total, or this would read "12
    // / 12".
    EXPECT_EQ(s.CounterText(), "12 / 250");
    EXPECT_TRUE(s.NoMatchShown);
    // Another list takes its own count and hides the no-result label.
    SetSearchList(s, 43, 1000);
    EXPECT_EQ(s.CounterText(), "1000 / 1000");
    EXPECT_FALSE(s.NoMatchShown);
}

TEST(SearchPanel, DatabaseFiltersOnlyForDatabaseLists) {
    // The enabled numbers are not one plain range: 43 has the filters although 41, 42 and 44 do
    // not.
    for (int list : {1, 10, 40, 43}) EXPECT_TRUE(DatabaseFiltersEnabled(list)) << list;
    for (int list : {41, 42, 44}) EXPECT_FALSE(DatabaseFiltersEnabled(list)) << list;
}

}  // namespace
}  // namespace zv::test::searchpanel
