// The journal of writes in progress: its records read back exactly (any
// bytes in a path), a record cut short by a kill counts for nothing, and
// the start's cleaning removes what the records name and nothing else.

#include "platform/atomic_file.h"
#include "platform/fs/place_file.h"
#include "platform/fs/write_journal.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace zv::platform_test::write_journal_test {
namespace {

namespace fs = std::filesystem;
using namespace zv::platform::fsops;

std::string JournalBytes(const WriteJournal& j) { return ReadFile(j.file()); }

TEST(WriteJournal, RecordsReadBackWholeAndACutRecordCountsForNothing) {
    TempDir d;
    const fs::path folder = d / "Journal";
    fs::create_directories(folder);
    WriteJournal j(folder);
    // Blanks, a line break and digits inside a name are taken literally.
    const std::string odd = (d / "a b\n12 c.ini").string();
    ASSERT_TRUE(j.Temp(odd));
    ASSERT_TRUE(j.Placing(d / ".x.zvpart", d / "x.mp3", d / "lib.zv6pro", (d / "x.mp3").string()));
    const std::string bytes = JournalBytes(j);
    const std::vector<JournalRecord> all = ParseJournal(bytes);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind, 'T');
    EXPECT_EQ(all[0].fields, std::vector<std::string>{odd});
    EXPECT_EQ(all[1].kind, 'P');
    EXPECT_EQ(all[1].fields, (std::vector<std::string>{(d / ".x.zvpart").string(), (d / "x.mp3").string(),
                                                       (d / "lib.zv6pro").string(), (d / "x.mp3").string()}));
    // Every cut inside the second record leaves the first alone.
    const std::size_t second = bytes.find('\n', bytes.find("c.ini")) + 1;
    for (std::size_t cut = second; cut < bytes.size(); ++cut)
        EXPECT_EQ(ParseJournal(bytes.substr(0, cut)).size(), 1u) << cut;
    // A length that runs past the end, or a stray kind, ends the reading.
    EXPECT_TRUE(ParseJournal("T 99 /short\n").empty());
    EXPECT_TRUE(ParseJournal("X 2 ab\n").empty());
    // Settled empties it; the end of the write removes it.
    j.Settled();
    EXPECT_EQ(JournalBytes(j), "");
    const fs::path file = j.file();
    { WriteJournal gone(folder); }
    EXPECT_TRUE(fs::exists(file));
}

TEST(WriteJournal, TheStartRemovesWhatTheRecordsNameAndKeepsCopiesWithRows) {
    TempDir d;
    const fs::path folder = d / "Journal";
    fs::create_directories(folder);
    const fs::path copies = d / "copies";
    WriteFile(copies / "kept.mp3", "k");        // its row is there
    WriteFile(copies / "orphan.mp3", "o");      // its row never came
    WriteFile(copies / "orphan.cdg", "c");      // follows orphan.mp3's row
    WriteFile(copies / "unknown.mp3", "u");     // its library cannot be read
    WriteFile(copies / ".orphan.mp3.1.zvpart", "p");
    WriteFile(d / ".opt.ini.AbC123", "t");
    WriteFile(d / "opt.ini", "finished");
    fs::create_directories(d / "folder.tmp");    // a folder under a recorded name is not ours
    const std::string lib = (d / "lib").string();
    {
        WriteJournal j(folder);
        ASSERT_TRUE(j.Temp(d / ".opt.ini.AbC123"));
        ASSERT_TRUE(j.Temp(d / ".never.made"));
        ASSERT_TRUE(j.Temp(d / "folder.tmp"));
        ASSERT_TRUE(j.Placing(copies / ".kept.mp3.1.zvpart", copies / "kept.mp3", lib, (copies / "kept.mp3").string()));
        ASSERT_TRUE(j.Placing(copies / ".orphan.mp3.1.zvpart", copies / "orphan.mp3", lib,
                              (copies / "orphan.mp3").string()));
        ASSERT_TRUE(j.Placing(copies / ".orphan.cdg.2.zvpart", copies / "orphan.cdg", lib,
                              (copies / "orphan.mp3").string()));
        ASSERT_TRUE(j.Placing(copies / ".u.zvpart", copies / "unknown.mp3", (d / "other").string(),
                              (copies / "unknown.mp3").string()));
        // As a kill leaves it: the journal's bytes stay in the folder.
        WriteFile(folder / "killed.zvj", ReadFile(j.file()));
    }
    std::vector<std::pair<std::string, std::string>> asked;
    const RowLookup rows = [&](const std::string& library, const std::string& row) -> std::optional<bool> {
        asked.emplace_back(library, row);
        if (library != lib) return std::nullopt;
        return row == (copies / "kept.mp3").string();
    };
    const JournalCleanup c = CleanJournals(folder, rows);
    EXPECT_EQ(c.journals, 1);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(d / ".opt.ini.AbC123"));
    EXPECT_EQ(ReadFile(d / "opt.ini"), "finished");
    EXPECT_TRUE(fs::is_directory(d / "folder.tmp"));
    EXPECT_TRUE(fs::exists(copies / "kept.mp3"));
    EXPECT_FALSE(fs::exists(copies / "orphan.mp3"));
    EXPECT_FALSE(fs::exists(copies / "orphan.cdg"));
    EXPECT_FALSE(fs::exists(copies / ".orphan.mp3.1.zvpart"));
    EXPECT_TRUE(fs::exists(copies / "unknown.mp3"));
    EXPECT_EQ(c.removed, 4);  // the temp, the part, the two orphans
    EXPECT_EQ(c.kept, 2);
    // A second start finds nothing more.
    EXPECT_EQ(CleanJournals(folder, rows).journals, 0);
}

// With the journal folder set, the atomic writer's temporary file is in a
// journal while it exists, and a finished write leaves no journal behind.
TEST(WriteJournal, TheAtomicWriterJournalsItsTemporaryFile) {
    TempDir d;
    const fs::path folder = d / "Journal";
    fs::create_directories(folder);
    SetJournalFolder(folder);
    struct Reset {
        ~Reset() { SetJournalFolder({}); }
    } reset;
    platform::AtomicFileWriter w(d / "opt.ini");
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.Write("x=1\n"));
    std::vector<fs::path> journals;
    for (const auto& e : fs::directory_iterator(folder)) journals.push_back(e.path());
    ASSERT_EQ(journals.size(), 1u);
    const std::vector<JournalRecord> r = ParseJournal(ReadFile(journals[0]));
    ASSERT_EQ(r.size(), 1u);
    const fs::path temp = r[0].fields[0];
    EXPECT_EQ(temp.parent_path(), d.path());
    EXPECT_TRUE(temp.filename().string().starts_with(".opt.ini."));
    EXPECT_TRUE(fs::exists(temp));
    ASSERT_TRUE(w.Commit());
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(ReadFile(d / "opt.ini"), "x=1\n");
}

}  // namespace
}  // namespace zv::platform_test::write_journal_test
