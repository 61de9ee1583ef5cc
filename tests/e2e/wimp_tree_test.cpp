// A host's import of a large generated tree through the database window's
// panel (the sub-folder scan, every folder selected) and the import window:
// the library then holds exactly the rows, folds and search answers that
// the same files give when checked one after the other, and the window
// shows its end message.

#include "tests/e2e/library_import_rig.h"

#include "core/app.h"
#include "database/search_index.h"
#include "library/import/import_check.h"
#include "library/import/import_job.h"
#include "library/import/import_walk.h"
#include "library/import/program_check.h"
#include "library/ui/import_panel.h"
#include "online/ytb.h"
#include "platform/db/connection.h"
#include "tests/support/import_rig.h"
#include "tests/support/import_tree.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wimp_tree {

namespace fs = std::filesystem;

struct Library {
    std::vector<test::StoredRow> songs;
    std::vector<std::string> folds;
    std::vector<std::vector<std::int64_t>> searches;
};

Library Read(const fs::path& file) {
    Library out;
    platform::db::Connection c(file, platform::db::OpenMode::WorkerRead);
    out.songs = test::ReadSongsRows(c.db());
    SQLite::Statement q(c.db(), "SELECT ID || '|' || Title || '|' || Interpreter || '|' || ifnull(Author, '') "
                                "|| '|' || File FROM SongFold ORDER BY ID");
    while (q.executeStep()) out.folds.push_back(q.getColumn(0).getString());
    SearchIndex index(c.db());
    const struct {
        SearchField field;
        const char* text;
    } queries[] = {
        {SearchField::Title, "song"}, {SearchField::Title, "É"},       {SearchField::Interpreter, "artist"},
        {SearchField::Title, "o'"},   {SearchField::Author, "comp"},  {SearchField::File, ".kar"},
        {SearchField::Title, "so"},   {SearchField::Title, "x' OR 1"},
    };
    for (const auto& q : queries) out.searches.push_back(index.MatchIds(q.field, q.text));
    return out;
}

TEST(WimpTree, ALargeTreeThroughThePanelAndWindowGivesTheRowsOfTheFileByFileCheck) {
    LibraryImportRig r;
    const fs::path tree = fs::path(r.Folder()) / "tree";
    test::ImportTreeShape shape;
    shape.files = 2400;
    shape.perFolder = 100;
    const std::vector<test::ImportTreeFile> all = test::MakeImportTree(tree, shape);
    // The panel's type boxes as they open: every kind but WMV.
    std::vector<test::ImportTreeFile> files;
    for (const auto& f : all)
        if (f.extension != "WMV") files.push_back(f);
    ASSERT_GT(files.size(), 2000u);
    ASSERT_LT(files.size(), all.size());

    db::DataBaseW* w = r.OpenDatabase();
    ASSERT_NE(w, nullptr);
    library::ImportPanel* panel = library::ImportPanel::Of(*w);
    ASSERT_NE(panel, nullptr);
    panel->SetDir1(tree.string());
    QTest::mouseClick(w->Control("Check_ScanSubDir"), Qt::LeftButton);
    ASSERT_TRUE(r.h->RunUntil([&] { return !panel->Scanning(); }, 20000));
    QTest::mouseClick(w->Control("CmdSelAllFile"), Qt::LeftButton);
    const std::vector<std::string> folders = panel->FolderListEntries();
    QTest::mouseClick(w->Control("CmdImportDb"), Qt::LeftButton);
    library::DataBaseF* f = r.ImportWindow();
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(f->Control("CmdImport"), Qt::LeftButton);
    ASSERT_TRUE(r.h->RunUntil([&] { return !r.ImportWindow() || !r.ImportWindow()->RunInProgress(); }, 120000));
    r.h->RunFor(50);
    std::vector<std::string> texts;
    for (const auto& b : r.h->boxes().shown) texts.push_back(b.text);
    EXPECT_EQ(texts, std::vector<std::string>{"Import of " + std::to_string(files.size()) + " songs in song list 1"});

    // The same folders, checked one file after the other into a library of
    // their own with the program's check and options.
    QTemporaryDir other;
    const fs::path oracle = test::CreateTestLibrary(other.path().toStdString());
    library::ImportRequest req;
    req.kind = library::ImportKind::Folders;
    req.folders = folders;
    req.pattern = panel->Pattern();
    req.targetList = 1;
    library::ImportEnv env;
    env.libraryFile = oracle;
    library::AddProgramCheck(r.h->app(), req, env);
    env.checkWorkers = 1;
    const library::ImportReport rep = library::RunImport(req, env, {}, {});
    ASSERT_EQ(rep.imported, static_cast<int>(files.size())) << rep.invalidLog.substr(0, 600);

    const Library got = Read(r.LibraryFile());
    const Library want = Read(oracle);
    ASSERT_EQ(got.songs.size(), files.size());
    EXPECT_EQ(got.songs, want.songs);
    EXPECT_EQ(got.folds, want.folds);
    EXPECT_EQ(got.searches, want.searches);
    EXPECT_FALSE(got.searches[0].empty());
}

}  // namespace wimp_tree
}  // namespace zv::e2e
