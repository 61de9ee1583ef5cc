// The key-signature names: the filled entries, the notation that keeps the
// table as it is, and the database window's key list.

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/key_names.h"
#include "mixer/mixer_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace key_names_test {

TEST(KeySignatureNames, NamesBySignatureByteAndMode) {
    App app;
    InitKeySignatureNames(app);
    const KeySignatureTable& t = app.mixer.KeySignatureNames;
    struct Case {
        int byte, mode;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, "C   "},   {0, 1, "A m "}, {250, 1, "Eb m"}, {255, 0, "F   "}, {7, 1, "A# m"},
        {249, 0, "Cb  "}, {249, 1, "Ab m"}, {6, 0, "F#  "},
        // Beyond seven sharps or flats, and the spare mode, name nothing.
        {8, 0, ""}, {248, 1, ""}, {0, 2, ""}, {128, 0, ""},
        // Outside the table altogether.
        {256, 0, ""}, {-1, 0, ""}, {0, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeySignatureName(t, c.byte, c.mode), c.name) << c.byte << "/" << c.mode;
}

TEST(KeySignatureNames, TheNotationThatKeepsItsOwnNamesWritesNothing) {
    App app;
    app.mixer.KeySignatureNames[0][0] = "Do  ";
    app.core.opt.ChrdNotate = 100;
    InitKeySignatureNames(app);
    EXPECT_EQ(app.mixer.KeySignatureNames[0][0], "Do  ");
    EXPECT_EQ(app.mixer.KeySignatureNames[1][0], "") << "nothing else is filled either";

    // Any other notation writes the names, over an earlier one, and leaves
    // the entries without a name alone.
    app.core.opt.ChrdNotate = 1;
    app.mixer.KeySignatureNames[100][0] = "kept";
    InitKeySignatureNames(app);
    EXPECT_EQ(app.mixer.KeySignatureNames[0][0], "C   ");
    EXPECT_EQ(app.mixer.KeySignatureNames[100][0], "kept");
}

TEST(KeySignatureNames, TheDatabaseKeyListRunsFromSevenSharpsToSevenFlatsMajorsFirst) {
    KeySignatureTable t{};
    EXPECT_TRUE(KeyComboEntries(t).empty()) << "an unfilled table offers no keys";
    WriteKeySignatureNames(t);
    const std::vector<std::string> want = {
        "C#  ", "F#  ", "B   ", "E   ", "A   ", "D   ", "G   ", "C   ", "F   ", "Bb  ", "Eb  ", "Ab  ", "Db  ", "Gb  ", "Cb  ",
        "A# m", "D# m", "G# m", "C# m", "F# m", "B m ", "E m ", "A m ", "D m ", "G m ", "C m ", "F m ", "Bb m", "Eb m", "Ab m"};
    EXPECT_EQ(KeyComboEntries(t), want);
}

}  // namespace key_names_test
}  // namespace zv
