// The song library in the running program: a first start in a fresh program
// folder creates Database/ZV6.zv6pro with its forty list names in the
// interface language, and the main window binds the UI connection to it; a
// later start opens the same file untouched.

#include "tests/e2e/harness.h"

#include "core/language.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/db/connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wdb_core {

namespace fs = std::filesystem;

std::vector<std::string> ListNames(const fs::path& file) {
    platform::db::Connection c(file, platform::db::OpenMode::WorkerRead);
    std::vector<std::string> names;
    SQLite::Statement q(c.db(), "SELECT Nome FROM SongList ORDER BY ID");
    while (q.executeStep()) names.push_back(q.getColumn(0).getString());
    return names;
}

QByteArray Hash(const fs::path& p) {
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

TEST(SongLibraryStart, AFreshProgramFolderGetsTheLibraryWithFortyListNamesAndIsBound) {
    for (const char* language : {"EN", "IT"}) {
        HarnessOptions options;
        options.language = language;
        Harness h(options);
        const fs::path file = fs::path(h.folder()) / "Database" / "ZV6.zv6pro";
        ASSERT_TRUE(fs::exists(file)) << language;
        EXPECT_TRUE(h.app().db.songDb.isBound()) << language;
        EXPECT_EQ(h.app().db.songDb.file(), file) << language;
        // No box: neither the missing-library box nor box 194.
        EXPECT_TRUE(h.boxes().shown.empty()) << language << ": " << h.boxes().shown.front().text;

        std::string pattern = Ui(h.app().core.lang, 950);
        ASSERT_NE(pattern.find("%1"), std::string::npos) << language;
        const auto names = ListNames(file);
        ASSERT_EQ(names.size(), 40u) << language;
        for (int n = 1; n <= 40; ++n) {
            std::string want = pattern;
            want.replace(want.find("%1"), 2, std::to_string(n));
            EXPECT_EQ(names[static_cast<size_t>(n - 1)], n == 10 ? "Song list TEMP" : want) << language;
        }
        if (std::string(language) == "EN") EXPECT_EQ(names[0], "Song list 1");
        else EXPECT_NE(names[0], "Song list 1");
    }
}

TEST(SongLibraryStart, ALaterStartOpensTheSameLibraryWithoutChangingIt) {
    // A library from an earlier start, closed cleanly, sits in the folder.
    QTemporaryDir keep;
    const fs::path saved = fs::path(keep.path().toStdString()) / "ZV6.zv6pro";
    {
        Harness first;
        const fs::path file = fs::path(first.folder()) / "Database" / "ZV6.zv6pro";
        first.app().db.songDb.close();
        fs::copy_file(file, saved);
    }
    HarnessOptions options;
    options.prepareFolder = [&saved](const std::string& folder) {
        fs::create_directories(fs::path(folder) / "Database");
        fs::copy_file(saved, fs::path(folder) / "Database" / "ZV6.zv6pro");
    };
    Harness h(options);
    const fs::path file = fs::path(h.folder()) / "Database" / "ZV6.zv6pro";
    EXPECT_TRUE(h.app().db.songDb.isBound());
    EXPECT_TRUE(h.boxes().shown.empty());
    h.app().db.songDb.close();
    EXPECT_EQ(Hash(file), Hash(saved));
}

TEST(SongLibraryStart, AMissingLibraryInAFolderWithOtherFilesShowsBox194AndStartsEmpty) {
    HarnessOptions options;
    options.prepareFolder = [](const std::string& folder) {
        fs::create_directories(fs::path(folder) / "Database");
        std::ofstream(fs::path(folder) / "Database" / "old copy.zv6pro") << "not this one";
    };
    Harness h(options);
    const auto& shown = h.boxes().shown;
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Database not found please resinstall zavora.");
    EXPECT_EQ(shown[1].text, Ui(h.app().core.lang, 194));
    EXPECT_EQ(shown[1].title, Ui(h.app().core.lang, 126));
    EXPECT_EQ(shown[1].icon, MsgIcon::Critical);
    // Nothing chosen: the program goes on with an empty library of its own.
    const fs::path file = fs::path(h.folder()) / "Database" / "ZV6.zv6pro";
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(h.app().db.songDb.isBound());
    EXPECT_EQ(ListNames(file).size(), 40u);
}

}  // namespace wdb_core
}  // namespace zv::e2e
