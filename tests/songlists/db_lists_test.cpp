// Database song lists: the query's two renderings, the rows a filter finds
// against a reference, the sort order and its ties, the shapes, the reopen
// that runs no statement, and the failures that leave the grid alone.

#include "songlists/db_lists.h"
#include "songlists/list_query.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "database/add_data_row.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "shell/shell_state.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_song_list_window.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace zv::test::dblists {
namespace {

// A program state over a real library in a temporary folder, with a recording window and a counter
// of SQL statements. Tests add rows, open lists and compare the grid, the window and the count.
struct DbRig {
    QTemporaryDir dir;
    App app;
    std::filesystem::path file;
    std::shared_ptr<RecordingSongListWindow> win = std::make_shared<RecordingSongListWindow>();
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    std::shared_ptr<std::atomic<int>> statements = std::make_shared<std::atomic<int>>(0);

    explicit DbRig(bool oneColumn = false) {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.lang.UiText.assign(1100, "");
        app.core.lang.UiText[kUiSongListDbFailed] = "Song list not read: ";
        file = CreateTestLibrary(app.core.paths.ProgramFolder);
        std::string reason;
        if (!app.db.songDb.bind(file, &reason)) ADD_FAILURE() << reason;
        // The counter is shared with the trace, so the callback needs no pointer to the rig. Tests
        // set it to zero just before the action they measure.
        auto count = statements;
        app.db.songDb.setStatementTrace([count](std::string_view) { ++*count; });
        app.lists.window = win;
        app.core.services.status = status;
        app.core.opt.GridLayout = oneColumn ? 0 : 1;
        // The shape has to agree with GridLayout: one column of 120000 rows, or 24002 columns of 5
        // rows. Both hold about 120000 songs.
        RecreateSongGrid(app.lists, oneColumn ? 1 : 24002, oneColumn ? 120000 : 5);
    }
    int64_t Add(int list, const std::string& title, const std::string& type = "MID",
                const std::string& interpreter = "", const std::string& karaoke = "N") {
        DataRow row;
        row.list = list;
        row.title = title;
        row.type = type;
        row.interpreter = interpreter;
        row.karaoke = karaoke;
        row.file = "/songs/" + title + "." + type;
        // Checked here so that a row that was not stored fails with the database's reason, not
        // later as a puzzling difference in the grid.
        const AddDataRowResult r = AddDataRow(app.db.songDb.ui().db(), row);
        EXPECT_TRUE(r.stored) << r.error;
        return r.id;
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> t;
        for (const SongEntry& e : app.lists.SongGrid) t.push_back(e.Title);
        return t;
    }
    // IDs tell apart songs with the same title, which Titles cannot do.
    std::vector<int64_t> Ids() {
        std::vector<int64_t> t;
        for (const SongEntry& e : app.lists.SongGrid) t.push_back(e.ID);
        return t;
    }
};

constexpr const char* kSelect = "select Title,File,Type,ID,Karaoke,Interpreter,AUTHOR,Tempo,Songlist From Songs";

// Covers the order clause, quoting, the audio-only restriction and the joining of conditions. This
// rendering uses * as its wildcard and writes values into the text with quotes doubled; ToSql,
// checked at the end, keeps them out.
TEST(ListQueryText, TheOlderEngineTextOfEachEdgeCase) {
    SongListsState s;
    Settings o;
    o.ListOrder = "AUTHOR,TITLE";
    s.SongListOrder[5] = 2;
    EXPECT_EQ(MakeListQuery(s, o, 5, {}, false).ToJetText(),
              std::string(kSelect) + " where SongList = 5 ORDER BY TITLE");
    // These numbers name no sort order, so the list falls back to the ListOrder option, while the
    // 2 above gave TITLE.
    for (int kind : {0, 13, 200}) {
        s.SongListOrder[5] = static_cast<uint8_t>(kind);
        EXPECT_EQ(MakeListQuery(s, o, 5, {}, false).ToJetText(),
                  std::string(kSelect) + " where SongList = 5 ORDER BY AUTHOR,TITLE")
            << kind;
    }
    s.SongListOrder[43] = 2;  // the whole database always takes ListOrder
    ListFilter title;
    title.title = "O'Brien";
    EXPECT_EQ(MakeListQuery(s, o, 43, title, false).ToJetText(),
              std::string(kSelect) + " where TITLE like '*O''Brien*' ORDER BY AUTHOR,TITLE");
    // The last argument adds the type condition. Alone it follows "where"; after a filter, as in
    // the author case below, it follows "and".
    EXPECT_EQ(MakeListQuery(s, o, 43, {}, true).ToJetText(),
              std::string(kSelect) + " where TYPE IN ('MP3','CDG','WAV') ORDER BY AUTHOR,TITLE");
    ListFilter author;
    author.author = "Dalla";
    EXPECT_EQ(MakeListQuery(s, o, 43, author, true).ToJetText(),
              std::string(kSelect) + " where AUTHOR like '*Dalla*' and TYPE IN ('MP3','CDG','WAV') ORDER BY AUTHOR,TITLE");
    ListFilter tempo;
    // A minimum of 0 means no tempo filter: the maximum of 120 is dropped with it and the query
    // gets no condition.
    tempo.tempoMin = 0;
    tempo.tempoMax = 120;
    EXPECT_EQ(MakeListQuery(s, o, 43, tempo, false).ToJetText(), std::string(kSelect) + " ORDER BY AUTHOR,TITLE");
    // Two filters on the whole database: one where, then and.
    ListFilter two;
    two.interpreter = "Vasco";
    two.tempoMin = 100;
    two.tempoMax = 120;
    EXPECT_EQ(MakeListQuery(s, o, 43, two, false).ToJetText(),
              std::string(kSelect) +
                  " where INTERPRETER like '*Vasco*' and tempo >= 100 and tempo <= 120 ORDER BY AUTHOR,TITLE");
    // No value ever reaches the SQL text.
    const SqlCondition sql = MakeListQuery(s, o, 43, title, false).ToSql();
    // Searches for "Brien" without the apostrophe, so the value would be found in the text with
    // its quote doubled as well.
    EXPECT_EQ(sql.sql.find("Brien"), std::string::npos);
}

// Each text is written to an options file and read back. Case and spaces are forgiven, so "Type,
// Title" loads as "TYPE,TITLE"; a text outside the known orders, such as "Title DESC" or
// "ID,TITLE", loads as "ID". That matters because the option becomes part of the ORDER BY clause.
TEST(ListOrderOption, OnlyTheTwelveOrderTextsLoad) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"ID; DROP TABLE Songs", "ID"}, {"title", "TITLE"},        {"Type, Title", "TYPE,TITLE"},
        {"tempo,title", "TEMPO,TITLE"}, {"Title DESC", "ID"},      {"", "ID"},
        {"ORDINE", "ORDINE"},           {"ID,TITLE", "ID"},
    };
    for (const auto& [stored, loaded] : table) {
        Settings s;
        s.ListOrder = stored;
        Settings back;
        ParseOptionsFile(FormatOptionsFile(s), back);
        EXPECT_EQ(back.ListOrder, loaded) << stored;
    }
}

// The folded "contains" of the fill against a plain reference: accents and
// case folded, every character literal.
QString ReferenceFold(const std::string& s) {
    // Form D splits an accented letter into its base and a combining mark. Dropping the marks and
    // folding case turns "Émotion" into "emotion", so both "emo" and "EMOT" find it.
    QString n = QString::fromStdString(s).normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : n)
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toCaseFolded();
}

// The filter texts include characters that are wildcards in one SQL dialect or another. "50%" must
// find "50% off" but not "5000", "a_b" must not find "axb", and "*" finds just "star*".
TEST(DatabaseFill, FiltersFindWhatAFoldedSubstringFinds) {
    DbRig r;
    const std::vector<std::string> titles = {"Amore", "MOTO",  "Émotion", "50% off", "5000", "a_b",
                                             "axb",   "star*", "plain",   "Nemo",    "Mo"};
    for (const std::string& t : titles) r.Add(3, t);
    // Contains "mo" but sits in another list, so it shows up in the result if a filter loses the
    // list condition.
    r.Add(4, "Moto in list four");
    for (const std::string text : {"mo", "emo", "50%", "a_b", "*", "EMOT", "xyz", "o"}) {
        ListFilter f;
        f.title = text;
        // Forces a real fill on each turn, since the same list is asked for again and again.
        r.app.lists.CurrentSongList = 0;
        const bool filled = AggiornaFilesDaDB(r.app, 3, f);
        std::vector<std::string> want;
        for (const std::string& t : titles)
            if (ReferenceFold(t).contains(ReferenceFold(text))) want.push_back(t);
        std::sort(want.begin(), want.end());
        // A fill that finds nothing returns false and leaves the previous rows in the grid, so for
        // "xyz" the grid must not be read. Both sides are sorted because the order is not the
        // point here.
        std::vector<std::string> got = filled ? r.Titles() : std::vector<std::string>{};
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << text;
    }
    ListFilter mo;
    mo.title = "mo";
    ASSERT_TRUE(AggiornaFilesDaDB(r.app, 3, mo));
    const auto t = r.Titles();
    EXPECT_NE(std::find(t.begin(), t.end(), "Amore"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "MOTO"), t.end());
}

TEST(DatabaseFill, TitleOrderGivesTrimmedColumnsAndTiesGoById) {
    DbRig r;
    r.app.lists.SongListOrder[5] = 2;
    std::vector<int64_t> sameIds;
    for (const char* t : {"Lima", "Bravo", "Kilo", "Alfa", "Juliet", "Echo", "Delta", "India", "Golf", "Hotel",
                          "Charlie", "Foxtrot"})
        r.Add(5, t);
    // Equal titles give the sort nothing to go by, so the rows must come in ascending ID, the
    // order in which they were added.
    for (int i = 0; i < 3; ++i) sameIds.push_back(r.Add(6, "Same"));
    OpenSongList(r.app, 5);
    // Twelve songs in columns of five take three columns (5 + 5 + 2); the thousands of unused
    // columns are trimmed off.
    EXPECT_EQ(r.app.lists.GridCols, 3);
    EXPECT_EQ(r.app.lists.GridRows, 5);
    EXPECT_EQ(r.app.lists.SongGridCols, 3);
    EXPECT_EQ(r.Titles(), (std::vector<std::string>{"Alfa", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf",
                                                    "Hotel", "India", "Juliet", "Kilo", "Lima"}));
    // The grid fills column by column: column 2, row 1 is entry 2 * 5 + 1 = 11, the last of the
    // twelve.
    EXPECT_EQ(GridCell(r.app.lists, 2, 1).Title, "Lima");
    EXPECT_EQ(r.app.lists.GridListNo, 5);
    EXPECT_TRUE(r.win->frameVisible);
    r.app.lists.SongListOrder[6] = 2;
    OpenSongList(r.app, 6);
    EXPECT_EQ(r.Ids(), sameIds);
}

TEST(DatabaseFill, OneColumnHasABlankLastRow) {
    DbRig r(true);
    for (int i = 0; i < 7; ++i) r.Add(8, "Song " + std::to_string(i));
    OpenSongList(r.app, 8);
    // Seven songs plus the blank row.
    EXPECT_EQ(r.app.lists.GridRows, 8);
    EXPECT_EQ(r.app.lists.GridCols, 1);
}

TEST(DatabaseFill, RowsBecomeEntriesAsTheyAreRead) {
    DbRig r;
    r.app.core.opt.ShowInfoLine = true;
    r.Add(9, "Disc", "cdg", "Singer", "Y");
    const int64_t tube = r.Add(9, "Tube", "ytb", "", "N");
    // A lower-case "y" as older libraries hold it (the import writes "Y").
    SQLite::Statement lower(r.app.db.songDb.ui().db(), "UPDATE Songs SET Karaoke = 'y' WHERE ID = ?");
    lower.bind(1, static_cast<int64_t>(tube));
    lower.exec();
    r.app.db.songDb.ui().db().exec(
        "INSERT INTO Songs(Songlist, Title, File, Type, Karaoke, Interpreter) VALUES (9, NULL, NULL, NULL, NULL, NULL)");
    r.Add(9, "After the null");
    OpenSongList(r.app, 9);
    const auto& g = r.app.lists.SongGrid;
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].Type, "CDG");
    // Stored as "/songs/Disc.cdg": the entry of a CDG song names the mp3 beside it.
    EXPECT_EQ(g[0].File, "/songs/Disc.mp3");
    EXPECT_TRUE(g[0].Karaoke);
    EXPECT_EQ(g[0].Info, "Singer");
    EXPECT_EQ(g[0].ListNo, 9);
    EXPECT_EQ(g[1].Type, "YTB");
    EXPECT_FALSE(g[1].Karaoke);  // only "Y" is karaoke
    EXPECT_EQ(g[2].Title, "*");
    // A NULL type becomes three blanks, not an empty string.
    EXPECT_EQ(g[2].Type, "   ");
    EXPECT_EQ(g[3].Title, "After the null");
}

TEST(DatabaseFill, ReopeningTheShownListRunsNoStatementButRefreshesTheRest) {
    DbRig r;
    r.Add(5, "One");
    OpenSongList(r.app, 5);
    // What the first open left in the window is wiped, so the texts checked below must come from
    // the second.
    r.win->calls.clear();
    *r.statements = 0;
    r.win->lbList.clear();
    r.win->listName.clear();
    OpenSongList(r.app, 5);
    EXPECT_EQ(*r.statements, 0);
    // This counter was not cleared above, so 1 is the total so far, not the number for the second
    // open.
    EXPECT_EQ(r.win->resets, 1);
    EXPECT_EQ(r.win->lbList, "One - ");
    EXPECT_NE(r.win->listName.find(" - 5"), std::string::npos);
    EXPECT_EQ(r.win->searchLists.back(), 5);
    // A pending reload runs the query once, and is then done.
    r.app.lists.SongListNeedsReload = true;
    OpenSongList(r.app, 5);
    // The list is still the one shown, so it is the flag alone that sends this open to the
    // database.
    EXPECT_GT(*r.statements, 0);
    EXPECT_FALSE(r.app.lists.SongListNeedsReload);
    // The whole database neither reloads for the flag nor clears it.
    OpenSongList(r.app, kWholeDatabase);
    // Set after the whole database is on screen, so the next open is a reopen with a reload
    // pending; the flag stays for a numbered list to use up.
    r.app.lists.SongListNeedsReload = true;
    *r.statements = 0;
    OpenSongList(r.app, kWholeDatabase);
    EXPECT_EQ(*r.statements, 0);
    EXPECT_TRUE(r.app.lists.SongListNeedsReload);
}

// Sets two outcomes side by side. Both mark the list empty and keep the old rows, but an empty
// list is normal and shows no message, while a closed database reports once.
TEST(DatabaseFill, NothingFoundOrUnreadableLeavesTheGridAsItWas) {
    DbRig r;
    r.Add(5, "Kept");
    OpenSongList(r.app, 5);
    r.app.core.services.messages = std::make_shared<ScriptedMessageBox>();
    OpenSongList(r.app, 6);  // an empty list
    EXPECT_TRUE(r.app.lists.SongListEmpty);
    EXPECT_FALSE(r.win->frameVisible);
    EXPECT_EQ(r.Titles(), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(r.status->messages.empty());
    // A library that cannot be read: one message per attempt.
    r.app.db.songDb.close();
    // Without this reset the open could be answered as a reopen and never touch the closed
    // database.
    r.app.lists.CurrentSongList = 0;
    OpenSongList(r.app, 5);
    EXPECT_TRUE(r.app.lists.SongListEmpty);
    ASSERT_EQ(r.status->messages.size(), 1u);
    // rfind with position 0 is a prefix test. What follows the prefix is the reason, whose wording
    // is left open.
    EXPECT_EQ(r.status->messages[0].rfind("Song list not read: ", 0), 0u);
    EXPECT_EQ(r.Titles(), std::vector<std::string>{"Kept"});
}

}  // namespace
}  // namespace zv::test::dblists
