// Pick and release: the quick list's shifts and the database list's Ordine
// arithmetic, renumbering and single transaction.

#include "songlists/move.h"

#include "database/song_db.h"
#include "platform/db/connection.h"
#include "tests/support/song_library.h"

#include <QDir>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <cmath>
#include <string>

namespace zv::test::movesongs {
namespace {

// Songs are picked up and released in two kinds of list, and the resulting order is compared as a
// string of one-letter titles. The quick list is a plain vector and its pick holds a position. A
// database list is ordered by the Ordine column and its pick holds a song ID, so each release also
// needs the IDs as shown and a function that performs the write. MoveDb provides the library, that
// write function and the queries that read the outcome back. The shown IDs are read anew before
// each release, because a move changes their positions.
std::vector<SongEntry> Letters(const std::string& letters) {
    std::vector<SongEntry> out;
    for (char c : letters) {
        SongEntry e;
        e.Title = std::string(1, c);
        out.push_back(e);
    }
    return out;
}

std::string Order(const std::vector<SongEntry>& list) {
    std::string s;
    for (const auto& e : list) s += e.Title;
    return s;
}

// The picked entry is taken out and put back so that it ends up at the target index. Moving B from
// 1 to 3 leaves ACDE, and inserting at 3 gives ACDBE. A refused target keeps the pick so that the
// user can try another cell, but a pick that points past the list can never succeed and is
// dropped.
TEST(MoveQuickList, ReleasesShiftAndRefusalsKeepOrDropThePick) {
    struct Case {
        std::int32_t picked;
        std::int64_t target;
        ReleaseOutcome outcome;
        const char* order;
        bool pickKept;
    } cases[] = {
        {1, 3, ReleaseOutcome::Moved, "ACDBE", false},
        {3, 1, ReleaseOutcome::Moved, "ADBCE", false},
        {2, 2, ReleaseOutcome::Moved, "ABCDE", false},              // its own cell
        {0, 4, ReleaseOutcome::Moved, "BCDEA", false},
        {1, 5, ReleaseOutcome::CannotReleaseHere, "ABCDE", true},   // after the last entry
        {7, 0, ReleaseOutcome::CannotReleaseHere, "ABCDE", false},  // stale: dropped
    };
    for (const Case& c : cases) {
        // A release changes the list in place, so each case starts from a new one.
        auto list = Letters("ABCDE");
        SongListPick pick{c.picked, "x", 10};
        EXPECT_EQ(ReleaseInQuickList(list, pick, c.target), c.outcome) << c.picked << "->" << c.target;
        EXPECT_EQ(Order(list), c.order) << c.picked << "->" << c.target;
        EXPECT_EQ(pick.picked(), c.pickKept) << c.picked << "->" << c.target;
    }
    // A pick made before the list was cleared.
    std::vector<SongEntry> empty;
    SongListPick stale{7, "x", 10};
    EXPECT_EQ(ReleaseInQuickList(empty, stale, 0), ReleaseOutcome::CannotReleaseHere);
    EXPECT_FALSE(stale.picked());
}

// Between two neighbours the new value is their mean, (3 + 4) / 2 = 3.5. After the last song it is
// that song's value plus 1, and before the first it is the first value minus 1, which may reach 0.
// With no neighbour at all there is no value.
TEST(MoveDatabase, NewOrdineArithmetic) {
    struct Case {
        std::optional<float> before, at, result;
    } cases[] = {
        {3.0f, 4.0f, 3.5f}, {1.0f, 2.0f, 1.5f}, {5.0f, std::nullopt, 6.0f}, {std::nullopt, 1.0f, 0.0f},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // All these values are exact in single precision, so plain equality is enough.
    for (const Case& c : cases) EXPECT_EQ(NewOrdine(c.before, c.at), c.result);
}

// A library whose list 5 holds A B C D E (IDs 1-5, Ordine 1-5) and list 3
// holds F (ID 6, Ordine 1).
class MoveDb : public ::testing::Test {
protected:
    void SetUp() override { Open("lib"); }
    // This is separate from SetUp so that a test can switch to a fresh library in another
    // subfolder.
    void Open(const std::string& sub) {
        ASSERT_TRUE(dir_.isValid());
        const auto file = CreateTestLibrary(std::filesystem::path(dir_.path().toStdString()) / sub);
        ASSERT_TRUE(db_.bind(file));
        SQLite::Statement ins(conn(), "INSERT INTO Songs(ID, Songlist, Title, Ordine) VALUES(?, ?, ?, ?)");
        const char* titles = "ABCDEF";
        for (int i = 0; i < 6; ++i) {
            ins.bind(1, i + 1);
            ins.bind(2, i < 5 ? 5 : 3);
            ins.bind(3, std::string(1, titles[i]));
            // The first five songs get Ordine 1 to 5 in list 5, and the sixth gets 1 in list 3.
            ins.bind(4, i < 5 ? double(i + 1) : 1.0);
            ins.exec();
            // The statement must be reset before its parameters can be bound again for the next
            // song.
            ins.reset();
        }
    }
    SQLite::Database& conn() { return db_.ui().db(); }
    // This reduces the database result to success or failure, the form ReleaseInDatabase takes.
    // The function captures the fixture and must not outlive it.
    DbWrite writer() {
        return [this](const std::function<void(SQLite::Database&)>& fn, std::string* err) {
            return db_.write(fn, err) == DbResult::Ok;
        };
    }
    // SQLite sorts NULL before numbers, so a song without an Ordine comes first. Equal values fall
    // back to the ID, which keeps the order repeatable.
    std::string ListOrder(int list) {
        SQLite::Statement q(conn(), "SELECT Title FROM Songs WHERE Songlist = ? ORDER BY Ordine, ID");
        q.bind(1, list);
        std::string s;
        while (q.executeStep()) s += q.getColumn(0).getString();
        return s;
    }
    // The ID must exist in the library. A NULL Ordine reads as 0.
    double OrdineOf(int id) {
        SQLite::Statement q(conn(), "SELECT Ordine FROM Songs WHERE ID = ?");
        q.bind(1, id);
        q.executeStep();
        return q.getColumn(0).getDouble();
    }
    // The shown list's IDs in grid order.
    std::vector<std::int64_t> Shown(int list) {
        // The sorting matches ListOrder, so index i here is the i-th letter there.
        SQLite::Statement q(conn(), "SELECT ID FROM Songs WHERE Songlist = ? ORDER BY Ordine, ID");
        q.bind(1, list);
        std::vector<std::int64_t> ids;
        while (q.executeStep()) ids.push_back(q.getColumn(0).getInt64());
        return ids;
    }

    // The directory is declared before the database, so on destruction the database closes before
    // its files are removed.
    QTemporaryDir dir_{QDir::tempPath() + "/zv-move-XXXXXX"};
    SongDb db_;
};

// Unlike the quick list, a release puts the song before the one at the release index. B released
// on index 3 lands between C (3) and D (4) at 3.5, giving ACBDE. Index 5, one past the end,
// appends at 5 + 1 = 6, and index 6 is refused.
TEST_F(MoveDb, ReleasesPlaceTheSongBetweenItsNewNeighbours) {
    struct Case {
        std::int32_t pickedId;
        std::int64_t releaseIndex;
        ReleaseOutcome outcome;
        const char* order;
        double ordine;
    } cases[] = {
        {2, 3, ReleaseOutcome::Moved, "ACBDE", 3.5},   // B on D
        {4, 1, ReleaseOutcome::Moved, "ADBCE", 1.5},   // D on B
        {1, 5, ReleaseOutcome::Moved, "BCDEA", 6.0},   // after the last song
        {5, 0, ReleaseOutcome::Moved, "EABCD", 0.0},   // on the first cell
        {1, 6, ReleaseOutcome::CannotPlace, "ABCDE", 1.0},  // two cells past the end
    };
    int n = 0;
    for (const Case& c : cases) {
        // The previous library is closed before the fixture binds the next one.
        db_.close();
        Open("case" + std::to_string(++n));  // a fresh library per case
        SongListPick pick{c.pickedId, "x", 5};
        EXPECT_EQ(ReleaseInDatabase(writer(), pick, 5, Shown(5), c.releaseIndex), c.outcome) << c.pickedId;
        EXPECT_EQ(ListOrder(5), c.order) << c.pickedId;
        EXPECT_DOUBLE_EQ(OrdineOf(c.pickedId), c.ordine) << c.pickedId;
        // The pick survives every outcome except a completed move.
        EXPECT_EQ(pick.picked(), c.outcome != ReleaseOutcome::Moved) << c.pickedId;
    }
}

// F lands before C, the song at index 2, so it follows B. Two columns have to change: the list
// number and the Ordine.
TEST_F(MoveDb, ASongFromAnotherListMovesIntoTheShownOne) {
    SongListPick pick{6, "F", 3};
    ASSERT_EQ(ReleaseInDatabase(writer(), pick, 5, Shown(5), 2), ReleaseOutcome::Moved);
    EXPECT_EQ(ListOrder(5), "ABFCDE");
    SQLite::Statement q(conn(), "SELECT typeof(Songlist), Songlist FROM Songs WHERE ID = ?");
    q.bind(1, 6);
    ASSERT_TRUE(q.executeStep());
    // The list number must be stored as an integer and not as text that looks like one.
    EXPECT_EQ(q.getColumn(0).getString(), "integer");
    EXPECT_EQ(q.getColumn(1).getInt(), 5);
}

TEST_F(MoveDb, OrdineIsStoredAsARealWhateverTheLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The name is copied because later setlocale calls may overwrite the string the pointer refers
    // to.
    const std::string saved = old ? old : "C";
    // Italian writes 3,5 with a comma. A value formatted into the SQL text under that locale would
    // no longer be the number 3.5.
    const bool italian = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
    SongListPick pick{2, "B", 5};
    const auto outcome = ReleaseInDatabase(writer(), pick, 5, Shown(5), 3);
    // The locale is restored before anything can skip or end the test, since it applies to the
    // whole process.
    std::setlocale(LC_ALL, saved.c_str());
    if (!italian) GTEST_SKIP() << "no Italian locale";
    ASSERT_EQ(outcome, ReleaseOutcome::Moved);
    SQLite::Statement q(conn(), "SELECT typeof(Ordine), Ordine FROM Songs WHERE ID = ?");
    q.bind(1, 2);
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getString(), "real");
    EXPECT_DOUBLE_EQ(q.getColumn(1).getDouble(), 3.5);
}

// The first pass puts E at 2.5, the next A at 2.25, then E at 2.125. Floats from 2 to 4 are 2^-22
// apart, so after 22 halvings no value is left between B and its neighbour, and 30 passes are
// enough to force the renumbering.
TEST_F(MoveDb, RepeatedReleasesIntoOneGapKeepAStrictOrder) {
    // Alternately move A and E between B and C: the gap halves each time
    // until single precision runs out and the list is renumbered.
    for (int i = 0; i < 30; ++i) {
        const auto ids = Shown(5);
        // B's position is looked up in each pass because it shifts: it starts at 1 and becomes 0
        // once A has left the front.
        const std::int64_t b = std::find(ids.begin(), ids.end(), 2) - ids.begin();
        SongListPick pick{i % 2 ? 1 : 5, "x", 5};
        ASSERT_EQ(ReleaseInDatabase(writer(), pick, 5, ids, b + 1), ReleaseOutcome::Moved) << i;
        // Every Ordine in the list differs.
        SQLite::Statement q(conn(), "SELECT COUNT(DISTINCT Ordine) = COUNT(*) FROM Songs WHERE Songlist = 5");
        ASSERT_TRUE(q.executeStep());
        // COUNT(DISTINCT) ignores NULL, so a missing Ordine would fail this check just as a
        // duplicate would.
        ASSERT_EQ(q.getColumn(0).getInt(), 1) << i;
    }
}

// A NULL neighbour gives no mean to compute. The list is numbered in its shown order first, making
// C 1 and A 2, and E then goes between them at 1.5.
TEST_F(MoveDb, ANullNeighbourIsRenumberedFirst) {
    SQLite::Statement nul(conn(), "UPDATE Songs SET Ordine = NULL WHERE ID = ?");
    nul.bind(1, 3);
    nul.exec();
    // C (Null) sorts first; the grid shows C A B D E.
    ASSERT_EQ(ListOrder(5), "CABDE");
    SongListPick pick{5, "E", 5};
    ASSERT_EQ(ReleaseInDatabase(writer(), pick, 5, Shown(5), 1), ReleaseOutcome::Moved);
    EXPECT_EQ(ListOrder(5), "CEABD");
    EXPECT_DOUBLE_EQ(OrdineOf(3), 1.0);
    EXPECT_DOUBLE_EQ(OrdineOf(5), 1.5);
}

TEST_F(MoveDb, AFailedWriteChangesNothingAndKeepsThePick) {
    // The trigger fires on updates of Ordine only, so the change of the list number still runs
    // before the refusal.
    conn().exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF Ordine ON Songs "
                "BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    // F comes from another list, so the release has to make both changes and there is something to
    // roll back.
    SongListPick pick{6, "F", 3};
    std::string why;
    EXPECT_EQ(ReleaseInDatabase(writer(), pick, 5, Shown(5), 2, &why), ReleaseOutcome::Failed);
    EXPECT_NE(why.find("read-only"), std::string::npos);
    // With the pick kept, the same release can be tried again.
    EXPECT_TRUE(pick.picked());
    // The list change, run before the refused Ordine, was rolled back too.
    EXPECT_EQ(ListOrder(3), "F");
    EXPECT_EQ(ListOrder(5), "ABCDE");
}

}  // namespace
}  // namespace zv::test::movesongs
