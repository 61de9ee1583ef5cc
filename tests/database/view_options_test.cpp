// The database window's view settings: dbopt.ini read and written whole,
// the defaults with their date-based name, the checks on read, and what
// ApplyDBOpzioni puts on the window's controls.

#include "core/app.h"
#include "core/core_state.h"
#include "core/line_record.h"
#include "database/db_options_file.h"
#include "database/view_options.h"
#include "platform/atomic_file.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_db_view_targets.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zv {
namespace view_options_test {

namespace fs = std::filesystem;

const QDate kToday(2026, 3, 7);
const char* const kTodayName = "3_7_26Zv6Database.zv6pro";  // en_US short date

// A program folder and an App whose default name is dated kToday in en_US.
struct Rig {
    QTemporaryDir dir;
    App app;
    DbViewOptions v;
    Rig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        v.nameSource.date = kToday;
        v.nameSource.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    fs::path ini() const { return app.core.paths.ProgramFolder / kDbOptionsFileName; }
    fs::path bad() const { return app.core.paths.ProgramFolder / "dbopt.ini.bad"; }
    std::string Bytes(const fs::path& p) const { return platform::ReadFileBytes(p).value_or("<missing>"); }
    void Write(const std::string& bytes) const { ASSERT_TRUE(platform::WriteFileAtomic(ini(), bytes)); }
};

// The file of the defaults, line by line, as the Part lists it.
std::string DefaultFile(const std::string& name) {
    const std::vector<std::string> lines = {
        "\"" + name + "\"", "\"Calibri\"", "8", "#FALSE#", "#FALSE#", "16777215", "0", "0", "16777215", "1", "8",
        "#FALSE#", "\"Calibri\"", "8", "#FALSE#", "#FALSE#",
        // the 18 widths
        "300", "750", "1800", "1800", "1020", "1020", "3000", "1020", "1020", "1020", "1020", "1020", "1020",
        "1020", "3000", "3000", "1020", "1020"};
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The 34 lines of a file, each changed by `edit` (1-based line number).
std::string EditedFile(const std::function<void(int line, std::string& text)>& edit) {
    std::string s;
    int n = 0;
    const std::string file = DefaultFile("Lib.zv6pro");
    for (std::string_view l : SplitLines(file)) {
        std::string line(l);
        edit(++n, line);
        s += line + "\r\n";
    }
    return s;
}

DbViewOptions Defaults(const DbViewOptions& like) {
    DbViewOptions d = like;
    DBOpzioniDefault(d);
    return d;
}

TEST(DbViewOptions, NoFileGivesTheDefaultsAndWritesThem) {
    Rig r;
    r.v.DbSortColumn = 9;  // not a default: the defaults replace it
    r.v.CurrentDbName = "Old.zv6pro";
    EXPECT_FALSE(ReadDBOpzioni(r.app, r.v));
    EXPECT_EQ(r.v.CurrentDbName, kTodayName);
    EXPECT_EQ(r.v.DbGridFont, (DbFont{"Calibri", 8, false, false}));
    EXPECT_EQ(r.v.DbExplorerFont, (DbFont{"Calibri", 8, false, false}));
    EXPECT_EQ(r.v.DbSortColumn, 1);
    EXPECT_FALSE(r.v.DbSortDescending);
    EXPECT_EQ(r.Bytes(r.ini()), DefaultFile(kTodayName));
    EXPECT_FALSE(fs::exists(r.bad()));

    // On the window: black on white in 8-point Calibri, the explorer white
    // on black.
    test::RecordingDbViewTargets w;
    ApplyDBOpzioni(r.app, r.v, w);
    EXPECT_EQ(w.columnCount, 18);
    EXPECT_EQ(w.gridBack, (ViewColor{255, 255, 255}));
    EXPECT_EQ(w.gridFore, (ViewColor{0, 0, 0}));
    EXPECT_EQ(w.gridFont.name, "Calibri");
    EXPECT_EQ(w.gridFont.size, 8);
    EXPECT_EQ(w.controls["File1"].back, (ViewColor{0, 0, 0}));
    EXPECT_EQ(w.controls["File1"].fore, (ViewColor{255, 255, 255}));
}

TEST(DbViewOptions, DefaultNameWritesTheLocalesShortDateWithSlashesReplaced) {
    struct Case {
        QLocale locale;
        std::string name;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "3_7_26Zv6Database.zv6pro"},
        {QLocale(QLocale::Italian, QLocale::Italy), "07_03_26Zv6Database.zv6pro"},
        // Other separators stay as the locale writes them.
        {QLocale(QLocale::German, QLocale::Germany), "07.03.26Zv6Database.zv6pro"},
        {QLocale(QLocale::Swedish, QLocale::Sweden), "2026-03-07Zv6Database.zv6pro"},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultDbName(kToday, c.locale), c.name) << c.locale.name().toStdString();

    // A name given to the defaults is kept; the start-up reset gives none.
    DbViewOptions v;
    v.nameSource.date = kToday;
    v.nameSource.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    v.DbSortDescending = true;
    DBOpzioniDefault(v, "Mine.zv6pro");
    EXPECT_EQ(v.CurrentDbName, "Mine.zv6pro");
    EXPECT_FALSE(v.DbSortDescending);
    DBOpzioniDefault(v);
    EXPECT_EQ(v.CurrentDbName, kTodayName);
    // The name source is not a stored value and survives the defaults.
    EXPECT_EQ(v.nameSource.date, kToday);
}

TEST(DbViewOptions, AnUnusableFileGivesTheDefaultsAsAWholeAndIsKeptAsBad) {
    std::string thirtyThree = EditedFile([](int, std::string&) {});
    thirtyThree.resize(thirtyThree.rfind("1020\r\n"));  // the last width gone
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"33 lines", thirtyThree},
        {"empty", ""},
        {"a text for a number",
         EditedFile([](int n, std::string& l) {
             if (n == 10) l = "\"1\"";
         })},
        {"a text for a Boolean",
         EditedFile([](int n, std::string& l) {
             if (n == 15) l = "\"yes\"";
         })},
        {"a number beyond 32 bits",
         EditedFile([](int n, std::string& l) {
             if (n == 6) l = "4294967296";
         })},
        {"an unterminated text",
         EditedFile([](int n, std::string& l) {
             if (n == 1) l = "\"Lib";
         })},
        {"binary", std::string("\x00\xff\xfe\r\n\x01\"", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        r.Write(c.bytes);
        // Values that the file could have given must not survive in part.
        r.v.DbGridFont.name = "Arial";
        r.v.DbColumnWidths[6] = 5;
        EXPECT_FALSE(ReadDBOpzioni(r.app, r.v));
        EXPECT_TRUE(r.v.SameValues(Defaults(r.v)));
        EXPECT_EQ(r.Bytes(r.bad()), c.bytes);
        EXPECT_EQ(r.Bytes(r.ini()), DefaultFile(kTodayName));
    }
}

TEST(DbViewOptions, ValuesAreCheckedOnRead) {
    struct Case {
        int line;
        const char* written;
        std::function<int(const DbViewOptions&)> value;
        int expected;
    };
    auto gridSize = [](const DbViewOptions& v) { return v.DbGridFont.size; };
    auto expSize = [](const DbViewOptions& v) { return v.DbExplorerFont.size; };
    auto width = [](int c) { return [c](const DbViewOptions& v) { return v.DbColumnWidths[static_cast<size_t>(c)]; }; };
    auto colour = [](int i) { return [i](const DbViewOptions& v) { return v.DbColors[static_cast<size_t>(i)]; }; };
    auto sortColumn = [](const DbViewOptions& v) { return v.DbSortColumn; };
    const Case cases[] = {
        {11, "36", gridSize, 28},
        {11, "0", gridSize, 1},
        {11, "-4", gridSize, 1},
        {14, "29", expSize, 28},
        {14, "12", expSize, 12},
        {14, "9.5", expSize, 10},  // a fraction rounds half to even
        {17, "-1", width(0), 300},
        {23, "30001", width(6), 3000},
        {23, "30000", width(6), 30000},
        {23, "0", width(6), 0},
        {6, "-1", colour(kDbGridBack), 0xFFFFFF},
        {9, "305419896", colour(kDbExplorerFore), 0x345678},  // 0x12345678
        {10, "18", sortColumn, 18},  // kept; the grid query sorts by ID for it
        {10, "-5", sortColumn, -5},
        {10, "0", sortColumn, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ": " + c.written);
        const auto read = ParseDbOptionsText(EditedFile([&](int n, std::string& l) {
            if (n == c.line) l = c.written;
        }));
        ASSERT_TRUE(read);
        EXPECT_EQ(c.value(*read), c.expected);
    }
}

TEST(DbViewOptions, TheSecondGridSizeIsTheOneRead) {
    const auto read = ParseDbOptionsText(EditedFile([](int n, std::string& l) {
        if (n == 3) l = "20";
        if (n == 11) l = "11";
    }));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->DbGridFont.size, 11);
}

TEST(DbViewOptions, WriteThenReadGivesEveryValueBackInTheEncodingThatFits) {
    struct Case {
        const char* name;
        std::string onDisk;     // how the name's first letter is stored
        std::string notOnDisk;
    };
    const Case cases[] = {
        {"èlite \"live\".zv6pro", "\"\xE8lite \"\"live\"\"", "\xC3\xA8"},  // Windows-1252
        {"Жизнь è.zv6pro", "\"\xD0\x96\xD0\xB8", "\xE8"},                  // wholly UTF-8
        // Fits Windows-1252, but those bytes (C3 A9) would read back as the
        // UTF-8 of "é": wholly UTF-8.
        {"\u00C3\u00A9crit.zv6pro", "\"\xC3\x83\xC2\xA9" "crit", "\"\xC3\xA9" "crit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        DbViewOptions& v = r.v;
        v.CurrentDbName = c.name;
        v.DbGridFont = {"DejaVu Sans", 12, true, false};
        v.DbExplorerFont = {"Liberation Serif", 27, false, true};
        v.DbColors = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
        v.DbSortColumn = 17;
        v.DbSortDescending = true;
        for (size_t i = 0; i < v.DbColumnWidths.size(); ++i) v.DbColumnWidths[i] = static_cast<int>(i * 15);
        ASSERT_TRUE(DBSalvaOpzioni(r.app, v));
        const std::string bytes = r.Bytes(r.ini());
        EXPECT_NE(bytes.find(c.onDisk), std::string::npos);
        EXPECT_EQ(bytes.find(c.notOnDisk), std::string::npos);
        EXPECT_EQ(SplitLines(bytes).size(), 34u);

        DbViewOptions back;
        EXPECT_TRUE(ReadDBOpzioni(r.app, back));
        EXPECT_TRUE(back.SameValues(v));
        EXPECT_FALSE(fs::exists(r.bad()));
    }
}

TEST(DbViewOptions, AFailedWriteIsSilentAndLeavesTheValues) {
    Rig r;
    auto boxes = std::make_shared<test::ScriptedMessageBox>();
    r.app.core.services.messages = boxes;
    // A folder where the file should be: neither the write nor the read can
    // use it, and the read must not move it away.
    fs::create_directory(r.ini());
    r.v.DbSortColumn = 5;
    EXPECT_FALSE(DBSalvaOpzioni(r.app, r.v));
    EXPECT_EQ(r.v.DbSortColumn, 5);
    EXPECT_FALSE(ReadDBOpzioni(r.app, r.v));
    EXPECT_TRUE(r.v.SameValues(Defaults(r.v)));
    EXPECT_TRUE(fs::is_directory(r.ini()));
    EXPECT_FALSE(fs::exists(r.bad()));
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_FALSE(r.app.core.debug.Entries().empty());
}

TEST(DbViewOptions, ApplyPutsEachSettingOnTheWindowInOrder) {
    Rig r;
    DbViewOptions v;
    v.CurrentDbName = "Show.zv6pro";
    v.DbColors = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456};  // red, green, blue, ...
    v.DbColumnWidths[6] = 0;       // hidden
    v.DbColumnWidths[3] = 1000;    // 66.67 px
    v.DbColumnWidths[4] = 1005;    // 67 px
    v.DbExplorerFont = {"Carlito", 10, true, true};
    test::RecordingDbViewTargets w;
    ApplyDBOpzioni(r.app, v, w);

    EXPECT_EQ(w.widths[6], 0);
    EXPECT_EQ(w.widths[3], 67);
    EXPECT_EQ(w.widths[4], 67);
    EXPECT_EQ(w.widths[1], 50);  // 750 twips
    EXPECT_EQ(w.gridBack, (ViewColor{255, 0, 0}));
    EXPECT_EQ(w.gridFore, (ViewColor{0, 255, 0}));
    EXPECT_EQ(w.controls["Drive1"].back, (ViewColor{0, 0, 255}));
    EXPECT_EQ(w.controls["Drive1"].fore, (ViewColor{0x56, 0x34, 0x12}));
    ASSERT_TRUE(w.controls["Dir1"].font);
    EXPECT_EQ(w.controls["Dir1"].font->name, "Carlito");
    EXPECT_TRUE(w.controls["Dir1"].font->bold && w.controls["Dir1"].font->italic);
    // The edit boxes take the explorer colours and keep their fonts.
    for (const char* box : kDbEditBoxes) {
        EXPECT_EQ(w.controls[box].back, (ViewColor{0, 0, 255})) << box;
        EXPECT_FALSE(w.controls[box].font) << box;
    }
    EXPECT_EQ(w.dbNameLabel, "Show.zv6pro");

    // The order: the grid, the explorer lists one by one, the boxes, the label.
    std::vector<std::string> expected = {"Cols=18"};
    for (int c = 0; c < 18; ++c)
        expected.push_back("ColWidth(" + std::to_string(c) + ")=" + std::to_string(TwipsToPixels(v.DbColumnWidths[static_cast<size_t>(c)])));
    expected.insert(expected.end(), {"GridColors", "GridFont"});
    for (const char* l : kDbExplorerLists) {
        expected.push_back(std::string(l) + ".Colors");
        expected.push_back(std::string(l) + ".Font");
    }
    for (const char* b : kDbEditBoxes) expected.push_back(std::string(b) + ".Colors");
    expected.push_back("LabelDBName");
    EXPECT_EQ(w.log, expected);

    // Neither the character sets nor anything else is set by that step.
    w.log.clear();
    SetDbFontCharsets(w);
    EXPECT_TRUE(w.log.empty());
}

TEST(DbViewOptions, AControlThatRefusesKeepsItsValueAndTheRestApply) {
    Rig r;
    DbViewOptions v;
    v.DbColors[kDbExplorerBack] = 0x00FF00;
    test::RecordingDbViewTargets w;
    w.refusing = {"Dir1", "DataGrid"};
    ApplyDBOpzioni(r.app, v, w);
    EXPECT_EQ(w.controls.count("Dir1"), 0u);
    EXPECT_EQ(w.columnCount, 16);
    EXPECT_EQ(w.controls["File1"].back, (ViewColor{0, 255, 0}));
    EXPECT_EQ(w.controls["KeyCombo"].back, (ViewColor{0, 255, 0}));
    EXPECT_EQ(w.dbNameLabel, v.CurrentDbName);
    // One line per refused setting: 21 grid settings and Dir1's two.
    EXPECT_EQ(r.app.core.debug.Entries().size(), 23u);
}

}  // namespace view_options_test
}  // namespace zv
