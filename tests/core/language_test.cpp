/*
 * Checks the language layer stage by stage: the two-letter code kept in lang.def, the
 * tab-separated table of texts, and the LanguageState that is filled from both and read with Ui by
 * slot number. The fixture tests run the whole load on an App with a temporary program folder,
 * while the format tests parse small tables held in memory and the last group checks the contents
 * of the shipped table. Loops over several languages build a new App for each pass, so no text
 * left by an earlier load can make a check pass.
 */
#include "zv_paths.h"
#include "core/app.h"
#include "core/language.h"
#include "platform/atomic_file.h"
#include "tests/platform/temp_dir.h"
#include "core/core_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zv {
namespace {

using test::TempDir;
using test::WriteFile;

// Points into the source tree, so the last group of tests reads the table file itself and not a
// copy made by a test.
const std::filesystem::path kShippedTable =
    std::filesystem::path(ZV_SOURCE_DIR) / "res" / "lang" / kLanguageTableFile;

// An unreadable file is reported here, and parsing then goes on with an empty table, so the
// caller's own checks fail too. EXPECT is needed because a gtest ASSERT cannot be used in a
// function that returns a value.
LanguageTable ShippedTable() {
    auto bytes = platform::ReadFileBytes(kShippedTable);
    EXPECT_TRUE(bytes.has_value()) << kShippedTable;
    return ParseLanguageTable(bytes.value_or(""));
}

// An App whose program folder is a fresh temporary folder, so only the
// installed table (the source tree's) is found unless a test adds its own.
struct LangFixture : ::testing::Test {
    // Declared before app, so the folder is created first and outlives the App that points to it.
    TempDir dir;
    App app;
    LangFixture() { app.core.paths.ProgramFolder = dir.path(); }
};

// --- lang.def ---------------------------------------------------------------------

TEST(ReadLanguageCode, TakesTheFirstTwoCharactersOfKnownCodes) {
    struct Case {
        const char* name;
        // A std::string and not a C string, because the binary case starts with a NUL byte and
        // would otherwise end up empty.
        std::string bytes;
        const char* expected;
    };
    // The rule behind the cases: skip a UTF-8 byte-order mark, take two characters, upper-case
    // them and look them up, with EN for whatever is not known. "ESPANOL" is cut to "ES" and
    // accepted. " IT" is cut to " I" and gives EN, because leading blanks are not trimmed.
    const Case cases[] = {
        {"Italian with CR LF", "IT\r\n", "IT"},
        {"German without line end", "DE", "DE"},
        {"lower case", "fr\r\n", "FR"},
        {"longer word", "ESPANOL", "ES"},
        {"byte-order mark first", "\xEF\xBB\xBF" "IT\r\n", "IT"},
        {"unknown code", "JP\r\n", "EN"},
        {"one character", "I", "EN"},
        {"empty file", "", "EN"},
        {"leading blank", " IT", "EN"},
        {"binary", std::string("\0\xFF\x80\x01", 4), "EN"},
        {"long garbage", std::string(100000, 'Z'), "EN"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so a file from the case before cannot be read by mistake.
        TempDir dir;
        WriteFile(dir / "lang.def", c.bytes);
        EXPECT_EQ(ReadLanguageCode(dir.path()), c.expected) << c.name;
    }
}

// No file, no folder and a folder in the file's place all end in the same default. The caller gets
// a usable code each time and has no error to handle.
TEST(ReadLanguageCode, MissingOrUnreadableFileMeansEnglish) {
    TempDir dir;
    EXPECT_EQ(ReadLanguageCode(dir.path()), "EN");
    EXPECT_EQ(ReadLanguageCode(dir / "no such folder"), "EN");
    std::filesystem::create_directory(dir / "lang.def");  // a folder where the file should be
    EXPECT_EQ(ReadLanguageCode(dir.path()), "EN");
}

// The file holds the code followed by CR LF. A refused code must fail before the file is touched:
// the call returns false and fills the error text, and the DE written earlier can still be read.
TEST(WriteLanguageCode, RoundTripsAndRefusesOtherCodes) {
    TempDir dir;
    ASSERT_TRUE(WriteLanguageCode(dir.path(), "DE"));
    EXPECT_EQ(test::ReadFile(dir / "lang.def"), "DE\r\n");
    EXPECT_EQ(ReadLanguageCode(dir.path()), "DE");

    std::string error;
    EXPECT_FALSE(WriteLanguageCode(dir.path(), "XX", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadLanguageCode(dir.path()), "DE");  // the old file is kept
}

// --- loading --------------------------------------------------------------------------

TEST_F(LangFixture, ItalianLangDefGivesItalianTexts) {
    // LoadLanguageStrings does not look up the code itself but takes it as an argument, so this
    // test chains both calls to cover the way from the file to the texts.
    WriteFile(dir / "lang.def", "IT\r\n");
    ASSERT_TRUE(LoadLanguageStrings(app, ReadLanguageCode(dir.path())));
    EXPECT_EQ(app.core.lang.LanguageCode, "IT");
    EXPECT_EQ(Ui(app.core.lang, 123), "Errore!");
    EXPECT_EQ(Ui(app.core.lang, 149), "Non trovato.");
    EXPECT_EQ(Ui(app.core.lang, 108), "Visualizzazione");
}

TEST_F(LangFixture, MissingLangDefOrUnknownCodeGivesEnglish) {
    // These codes go straight to the loader, without the cutting and upper-casing of
    // ReadLanguageCode. The loader must therefore have its own fallback, and the state must then
    // report EN and not the code that was asked for.
    for (const char* code : {"", "JP", "en", "ENG"}) {
        App fresh;
        fresh.core.paths.ProgramFolder = dir.path();
        ASSERT_TRUE(LoadLanguageStrings(fresh, code)) << code;
        EXPECT_EQ(fresh.core.lang.LanguageCode, "EN") << code;
        EXPECT_EQ(Ui(fresh.core.lang, 123), "Error!") << code;
        EXPECT_EQ(Ui(fresh.core.lang, 149), "File Not Found.") << code;
    }
    // No lang.def at all.
    ASSERT_TRUE(LoadLanguageStrings(app, ReadLanguageCode(dir.path())));
    EXPECT_EQ(Ui(app.core.lang, 126), "Warning!");
    EXPECT_EQ(Ui(app.core.lang, 128), "Info");
}

TEST_F(LangFixture, TableHasTheDocumentedSlotsAndRoomForNewOnes) {
    ASSERT_TRUE(LoadLanguageStrings(app, "EN"));
    // A lower limit and not an exact size, because the list grows with the highest slot in the
    // table.
    EXPECT_GE(app.core.lang.UiText.size(), static_cast<size_t>(kUiTextSlotCount));
    // Ui answers a slot without text, a slot past the end and a negative slot with an empty
    // string, so callers need no range check of their own.
    EXPECT_EQ(Ui(app.core.lang, 729), "");     // no text cites it
    EXPECT_EQ(Ui(app.core.lang, 100000), "");  // far beyond the table
    EXPECT_EQ(Ui(app.core.lang, -1), "");
}

TEST_F(LangFixture, LineBreaksInsideTextsArriveAsCrLf) {
    ASSERT_TRUE(LoadLanguageStrings(app, "EN"));
    // The table keeps one text on one line and writes a break inside it as an escape. The parser
    // turns that escape into CR LF, which these comparisons check byte for byte.
    EXPECT_EQ(Ui(app.core.lang, 293),
              "Detection of Audio Devices in progress.\r\n"
              "If the operation takes a long time, temporarily disable the antivirus.");
    EXPECT_EQ(Ui(app.core.lang, 276),
              "Error saving the file\r\nPossible causes :\r\n- File or path read-only or protected\r\n"
              "- File in use by another software\r\n- Write-protected disk");
    // An empty line inside a text survives too.
    EXPECT_NE(Ui(app.core.lang, 450).find("Safe Mode\r\n\r\nThis mode"), std::string::npos);
}

TEST_F(LangFixture, ItalianOnlySlotShowsItsItalianTextInEveryLanguage) {
    ASSERT_TRUE(LoadLanguageStrings(app, "IT"));
    const std::string italian = Ui(app.core.lang, kUiTextItalianOnlySlot);
    // Without this check a blank slot would compare equal to blank in all the languages below, and
    // the test would pass while showing nothing.
    ASSERT_FALSE(italian.empty());
    for (std::string_view code : kLanguageCodes) {
        App other;
        other.core.paths.ProgramFolder = dir.path();
        ASSERT_TRUE(LoadLanguageStrings(other, code));
        EXPECT_EQ(Ui(other.core.lang, kUiTextItalianOnlySlot), italian) << code;
    }
}

TEST_F(LangFixture, CoverSetAndResetKindNamesFollowTheLanguage) {
    ASSERT_TRUE(LoadLanguageStrings(app, "EN"));
    // Comparing the whole list fixes the order as well as the number of names, which matters
    // because the names are picked by position, as in the checks of entries 0, 7 and 8 below.
    EXPECT_EQ(app.core.lang.CoverSetNames,
              (std::vector<std::string>{"Normal style", "Unplugged", "Jazz", "Rock", "Dance", "Piano",
                                        "Vintage", "Melodies", "Live band", "Blues", "Electro Music"}));
    EXPECT_EQ(app.core.lang.ResetKindNames,
              (std::vector<std::string>{"Device GS", "Device GM", "Device XG", "Device GM2",
                                        "Device GM-OFF", "USER"}));

    struct Case {
        const char* code;
        const char* cover0;
        const char* cover7;
        const char* cover8;
        const char* options;
    };
    // One word alone does not always tell two languages apart: "Options" is both English and
    // French, and "Melodies" is both Italian and English. Several columns together make each row
    // distinct.
    const Case cases[] = {
        {"IT", "Stile normale", "Melodies", "Live band", "Opzioni"},
        {"EN", "Normal style", "Melodies", "Live band", "Options"},
        {"DE", "Normaler Stil", "Melodien", "Live Band", "Optionen"},
        {"FR", "Style normal", "Mélodies", "Live Band", "Options"},
        {"ES", "Estilo normal", "Melodías", "Banda directo", "Opciones"},
    };
    for (const auto& c : cases) {
        App a;
        a.core.paths.ProgramFolder = dir.path();
        ASSERT_TRUE(LoadLanguageStrings(a, c.code));
        // An ASSERT, since the next lines index the list and reading past the end of a vector is
        // undefined.
        ASSERT_EQ(a.core.lang.CoverSetNames.size(), kCoverSetSlots.size());
        EXPECT_EQ(a.core.lang.CoverSetNames[0], c.cover0) << c.code;
        EXPECT_EQ(a.core.lang.CoverSetNames[7], c.cover7) << c.code;
        EXPECT_EQ(a.core.lang.CoverSetNames[8], c.cover8) << c.code;
        EXPECT_EQ(a.core.lang.OptionsWord, c.options) << c.code;
        EXPECT_EQ(a.core.lang.ResetKindNames.size(), kResetKindSlots.size());
    }
}

// The program folder's own copy changes the slots it holds; everything else,
// including slots a newer installation added, comes from the installed table.
TEST_F(LangFixture, ProgramFolderCopyOverridesOnlyItsOwnSlots) {
    // The fields after the key are Italian, English, German, French and Spanish. Row 123 has an
    // empty German field, and the row "options" stops after English, which counts as empty too. A
    // row in the copy replaces the installed row as a whole, so the gap is filled from the copy's
    // own English and not from the installed German.
    WriteFile(dir / "lang" / kLanguageTableFile,
              "# user edits\n"
              "123\tErrore grave!\tBig error!\t\t\t\n"
              "options\tImpostazioni\tSettings\n");
    ASSERT_TRUE(LoadLanguageStrings(app, "DE"));
    EXPECT_EQ(Ui(app.core.lang, 123), "Big error!");  // German empty in the copy: its English
    EXPECT_EQ(Ui(app.core.lang, 126), "Achtung!");    // from the installed table
    EXPECT_EQ(app.core.lang.OptionsWord, "Settings");
}

TEST_F(LangFixture, InstalledTableIsFoundThroughTheResFolder) {
    TempDir res;
    // Slot 800 has only Italian and English, so French falls back to "new". The list is indexed by
    // slot number, so the highest slot 800 needs 801 entries.
    WriteFile(res / "lang" / kLanguageTableFile, "5\tcinque\tfive\tfünf\tcinq\tcinco\n800\tnuovo\tnew\n");
    app.core.paths.ResFolder = res.path();
    ASSERT_TRUE(LoadLanguageStrings(app, "FR"));
    EXPECT_EQ(Ui(app.core.lang, 5), "cinq");
    EXPECT_EQ(Ui(app.core.lang, 800), "new");
    EXPECT_EQ(app.core.lang.UiText.size(), 801u);
    // Slot 123 exists in the source tree's table, so a blank here shows that the table in
    // ResFolder takes its place and is not merged with it.
    EXPECT_EQ(Ui(app.core.lang, 123), "");  // this table does not hold it
    EXPECT_TRUE(app.core.debug.Entries().empty());
}

// --- the table format -------------------------------------------------------------

TEST(LanguageTableFormat, EmptyFieldsFallBackToEnglishThenItalian) {
    // With DE, row 1 has an empty German field and gives "one". Row 2 has neither German nor
    // English and goes on to the Italian. Row 3 shows that an empty Italian field is no obstacle
    // when there is English.
    const LanguageTable table = ParseLanguageTable(
        "1\tuno\tone\t\tun\tuno\n"
        "2\tsolo italiano\n"
        "3\t\tonly English\n");
    LanguageState lang;
    FillLanguageState(lang, table, "DE");
    EXPECT_EQ(Ui(lang, 1), "one");
    EXPECT_EQ(Ui(lang, 2), "solo italiano");
    EXPECT_EQ(Ui(lang, 3), "only English");
    // The same state is filled again, so a refill has to replace the old texts: slot 1 changes
    // from "one" to "un".
    FillLanguageState(lang, table, "FR");
    EXPECT_EQ(Ui(lang, 1), "un");
    FillLanguageState(lang, table, "IT");
    // Italian is the last resort for the other languages, but an empty Italian field itself falls
    // back to English.
    EXPECT_EQ(Ui(lang, 3), "only English");
}

TEST(LanguageTableFormat, EscapesRoundTrip) {
    // A raw tab separates fields and a raw line end closes the row, so both must be escaped. The
    // backslash must be escaped as well: otherwise the text made of a backslash and the letters "n
    // literal" would come back with a line break in it.
    const std::string texts[] = {"plain", "two\r\nlines", "tab\there", "back\\slash", "\\n literal",
                                 "", " lead and trail ", "end\\"};
    for (const auto& t : texts) EXPECT_EQ(UnescapeTableText(EscapeTableText(t)), t) << t;
    // A lone line end (from an editor that drops CRs) still becomes CR LF.
    EXPECT_EQ(UnescapeTableText(EscapeTableText("a\nb")), "a\r\nb");
    // An escape we do not write is kept as it stands.
    EXPECT_EQ(UnescapeTableText("C:\\x"), "C:\\x");
}

TEST(LanguageTableFormat, CrLfFileAndTabsInsideTextsParse) {
    // In the first field the doubled backslash puts a backslash and a t into the file, which is an
    // escape inside the text, while the single \t is a real tab between fields. The byte-order
    // mark, the comment and the empty line are passed over without counting as skipped.
    const LanguageTable table =
        ParseLanguageTable("\xEF\xBB\xBF# comment\r\n7\ta\\tb\tline1\\nline2\r\n\r\n");
    ASSERT_EQ(table.slots.count(7), 1u);
    EXPECT_EQ(table.slots.at(7)[0], "a\tb");
    EXPECT_EQ(table.slots.at(7)[1], "line1\r\nline2");
    EXPECT_EQ(table.skippedLines, 0);
}

TEST(LanguageTableFormat, BadLinesAreSkippedNeverFatal) {
    struct Case {
        const char* name;
        std::string bytes;
        // Rows kept. Together with skipped it tells a refused line from one that is accepted with
        // odd text.
        size_t slots;
        int skipped;
    };
    // A bad key or invalid UTF-8 costs the whole line; C3 28 is invalid because C3 needs a
    // following byte from 80 to BF. A NUL inside the text, surplus fields and a lone backslash at
    // the end leave the row in place. The binary noise counts as two lines, one up to the line
    // feed and one made of the two NULs after it.
    const Case cases[] = {
        {"no tab", "123 Error!\n", 0, 1},
        {"negative slot", "-1\tx\n", 0, 1},
        {"slot too large", "99999999\tx\n", 0, 1},
        {"slot with letters", "12a\tx\n", 0, 1},
        {"name with blank", "my word\tx\n", 0, 1},
        {"invalid UTF-8", "5\t\xC3\x28\n", 0, 1},
        {"NUL bytes", std::string("5\tab\0cd\n", 8), 1, 0},
        {"too many fields", "5\ta\tb\tc\td\te\tf\tg\n", 1, 0},
        {"trailing backslash", "5\tend\\\n", 1, 0},
        {"only a tab", "\t\n", 0, 1},
        {"binary noise", std::string("\x01\x02\xFF\xFE\t\x80\n\x00\x00", 9), 0, 2},
    };
    for (const auto& c : cases) {
        const LanguageTable table = ParseLanguageTable(c.bytes);
        EXPECT_EQ(table.slots.size(), c.slots) << c.name;
        EXPECT_EQ(table.skippedLines, c.skipped) << c.name;
        LanguageState lang;
        FillLanguageState(lang, table, "EN");  // must not throw or grow without bound
        // The list is sized by slot number, so the limit on slots is also the limit on memory. The
        // 1 is added for slot 0.
        EXPECT_LE(lang.UiText.size(), static_cast<size_t>(kUiTextMaxSlot + 1)) << c.name;
    }
}

TEST(LanguageTableFormat, HighestSlotIsStillReadable) {
    // The limit itself is a legal slot, so the range check in the parser must include it.
    const LanguageTable table = ParseLanguageTable(std::to_string(kUiTextMaxSlot) + "\tx\ty\n");
    LanguageState lang;
    FillLanguageState(lang, table, "EN");
    EXPECT_EQ(Ui(lang, kUiTextMaxSlot), "y");
}

// --- the shipped table ----------------------------------------------------------------

// A cited slot must read in every language: an empty German cell would make a
// German performer see English, and a missing one a blank caption.
TEST(ShippedLanguageTable, EverySlotWithEnglishHasAllFiveLanguages) {
    const LanguageTable table = ShippedTable();
    EXPECT_EQ(table.skippedLines, 0);
    int withEnglish = 0;
    for (const auto& [slot, row] : table.slots) {
        // Rows without English are left out here; the slot that has only Italian is checked in the
        // next test.
        if (row[kEnglishColumn].empty()) continue;
        ++withEnglish;
        // The column number indexes both the row and kLanguageCodes, so the two must keep the same
        // order.
        for (size_t col = 0; col < row.size(); ++col)
            EXPECT_FALSE(row[col].empty()) << "slot " << slot << " " << kLanguageCodes[col];
    }
    // Guards against an empty or badly shortened table, for which the loop above would pass
    // without checking much.
    EXPECT_GT(withEnglish, 500);
    // Named rows get no exemption: each of their cells must be filled.
    for (const auto& [name, row] : table.named)
        for (size_t col = 0; col < row.size(); ++col)
            EXPECT_FALSE(row[col].empty()) << name << " " << kLanguageCodes[col];
}

TEST(ShippedLanguageTable, Slot659IsItalianOnly) {
    const LanguageTable table = ShippedTable();
    ASSERT_EQ(table.slots.count(kUiTextItalianOnlySlot), 1u);
    const auto& row = table.slots.at(kUiTextItalianOnlySlot);
    EXPECT_FALSE(row[kItalianColumn].empty());
    // Starts at 1 to pass over the Italian column, the only one that may hold text in this row.
    for (size_t col = 1; col < row.size(); ++col) EXPECT_TRUE(row[col].empty()) << kLanguageCodes[col];
}

// Callers glue these texts to a name, a path or a number ("Book Song :" and
// the title, "Note reset " and the note name), so every language must keep
// the English text's blanks at both ends.
TEST(ShippedLanguageTable, TranslationsKeepTheBlanksAtBothEnds) {
    const LanguageTable table = ShippedTable();
    for (const auto& [slot, row] : table.slots) {
        const std::string& en = row[kEnglishColumn];
        if (en.empty()) continue;
        for (size_t col = 0; col < row.size(); ++col) {
            const std::string& t = row[col];
            // An empty cell has no first or last character, and calling front() or back() on an
            // empty string is undefined.
            if (t.empty()) continue;
            // The comparison works both ways, so a translation may neither lose a blank nor add
            // one. "Note reset " ends in a blank, so its translations must too. Only the outermost
            // character is compared, not the number of blanks.
            EXPECT_EQ(t.front() == ' ', en.front() == ' ') << "slot " << slot << " " << kLanguageCodes[col];
            EXPECT_EQ(t.back() == ' ', en.back() == ' ') << "slot " << slot << " " << kLanguageCodes[col];
        }
    }
}

TEST(ShippedLanguageTable, EnglishTextsAreExactlyAsTheProgramShowsThem) {
    const LanguageTable table = ShippedTable();
    // The comparison is exact, so the blanks at the ends of slots 189, 399 and 653 count, and the
    // breaks in 183 and 321 must already be CR LF after parsing.
    const std::pair<int, const char*> cases[] = {
        {123, "Error!"},
        {126, "Warning!"},
        {128, "Info"},
        {56, "Book Song :"},
        {171, "*  - Invalid file"},
        {189, "Quick Edit: "},
        {399, " '_' -> Spaces"},
        {653, "Note reset "},
        {727, "Create and saves YTB file/s (Song youtube)"},
        {236, "1"},
        {183, "F10 List is reserved.\r\nChoose another list"},
        {321, "Restore latest backup made?\r\nPlease note that the current database will be lost.\r\n"
              "The recovery file reports the date : "},
    };
    for (const auto& [slot, text] : cases) {
        // Stops the test at a missing slot, because at() in the next line would throw.
        ASSERT_EQ(table.slots.count(slot), 1u) << slot;
        EXPECT_EQ(table.slots.at(slot)[kEnglishColumn], text) << slot;
    }
}

}  // namespace
}  // namespace zv
