// The readers behind the grid's text box, the slider, the preview fields,
// the key combo and the channel lists.

#include "database/number_readers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zv::db::number_readers_test {
namespace {

TEST(MakeNumberText, ReadsTheLeadingNumberAsTheTextBoxDoes) {
    struct Case {
        std::string typed;
        std::optional<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"12,5", "12.5"},          // comma is the decimal point
        {"120 bpm", "120"},        // reading stops at the letters
        {"abc", "0"},              // no number gives 0
        {"", ""},                  // empty stays empty
        {" 1 2 ", "12"},           // blanks are skipped wherever they stand
        {"-3.5x", "-3.5"},         // a sign, then digits and one point
        {"+7", "7"},
        {"1.2.3", "1.2"},          // a second point ends the number
        {"1e5", "1"},              // no exponent
        {"&H10", "0"},             // no hex
        {"-", "0"},
        {"-0", "0"},               // never "-0"
        {".5", "0.5"},
        {"100000000000000000000", "100000000000000000000"},  // no exponent: it must read back
        {"0.1", "0.1"},
        {"3,", "3"},
        {std::string(400, '9'), std::nullopt},       // beyond a double: refused
        {"0." + std::string(400, '0') + "1", "0"},  // too small to hold: 0
    };
    for (const auto& c : cases) EXPECT_EQ(MakeNumberText(c.typed), c.stored) << "typed \"" << c.typed << "\"";
}

TEST(WholeTextNumber, TakesOnlyATextThatIsWhollyANumber) {
    EXPECT_EQ(WholeTextNumber("12.5"), 12.5);
    EXPECT_EQ(WholeTextNumber(" -4 "), -4.0);
    EXPECT_EQ(WholeTextNumber("0"), 0.0);
    for (const char* bad : {"", "abc", "12 bpm", "1,5", "-", ".", "3'); DROP TABLE Songs;--"})
        EXPECT_FALSE(WholeTextNumber(bad).has_value()) << bad;
}

TEST(LeadingWhole, RoundsHalvesToEvenAndSaturates) {
    EXPECT_EQ(LeadingWhole("2.5"), 2);
    EXPECT_EQ(LeadingWhole("3,5"), 4);
    EXPECT_EQ(LeadingWhole("-6"), -6);
    EXPECT_EQ(LeadingWhole("abc"), 0);
    EXPECT_EQ(LeadingWhole(std::string(40, '9')), 2147483647);
    EXPECT_EQ(LeadingWhole("-" + std::string(40, '9')), -2147483648LL);
    EXPECT_EQ(LeadingWhole(std::string(400, '9')), 2147483647);
}

TEST(SliderCellValue, IsASixteenBitWholeNumberWithoutTheCommaStep) {
    EXPECT_EQ(SliderCellValue("132"), 132);
    EXPECT_EQ(SliderCellValue("120.5"), 120);
    EXPECT_EQ(SliderCellValue("121.5"), 122);
    EXPECT_EQ(SliderCellValue("1,5"), 1);
    EXPECT_EQ(SliderCellValue(""), 0);
    EXPECT_EQ(SliderCellValue("99999"), 32767);
    EXPECT_EQ(SliderCellValue("-99999"), -32768);
}

TEST(StrictChannelList, AcceptsOnlyDigitListsOfChannelsOneToSixteen) {
    struct Case {
        const char* typed;
        std::optional<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"2,10", "2,10"},   {" 10, 2,2", "2,10"}, {"", ""},           {"16,1", "1,16"},
        {"02", "2"},        {"0,3", std::nullopt}, {"17", std::nullopt}, {"3' x", std::nullopt},
        {"2;3", std::nullopt}, {"2,,3", std::nullopt}, {",", std::nullopt}, {" ", std::nullopt},
        {"-1", std::nullopt},  {"1.0", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(StrictChannelList(c.typed), c.stored) << "typed \"" << c.typed << "\"";
}

TEST(MuteListText, IsTheAscendingListOfCheckedBoxes) {
    EXPECT_EQ(MuteListText({10, 2, 5}), "2,5,10");
    EXPECT_EQ(MuteListText({}), "");
    EXPECT_EQ(MuteListText({0, 17, 3, 3}), "3");
}

TEST(KeyCut, KeepsFourCharactersThatFitTheCodePage) {
    EXPECT_EQ(KeyCut("Dbm7x"), "Dbm7");
    EXPECT_EQ(KeyCut("E m "), "E m ");
    EXPECT_EQ(KeyCut("Fé"), "Fé");  // é is one character and has a code-page byte
    EXPECT_EQ(KeyCut("àèìòù"), "àèìò");
    EXPECT_EQ(KeyCut(""), "");
    EXPECT_FALSE(KeyCut("F♯").has_value());
    EXPECT_EQ(KeyCut("Abcd♯"), "Abcd");  // what is cut away is not judged
}

}  // namespace
}  // namespace zv::db::number_readers_test
