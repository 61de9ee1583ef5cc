// The SQL of the whole test run, as the connections' trace saw it, holds no
// value: no title, path or search text of the fixtures as a quoted literal,
// and no song ID written into a condition. Every statement of every suite in
// this binary is collected; the check runs when the run ends.

#include "platform/db/connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace zv::test {
inline namespace db_core_trace_test {

// What a test's data could leak into SQL if a caller spliced it in.
const std::vector<std::string>& SensitiveTexts() {
    static const std::vector<std::string> texts = {
        // fixture A
        "My Way", "MYWAY", "Perché no", "perche NO", "Don't Stop", "Don’t Cry", "50% Off_Road", "Straße", "Œuvre",
        "Rock 'n' Roll", "Frank Sinatra", "Lucio Dalla", "Édith Piaf", "Rockers", "/m/MyWay.kar", "/m/myway.KAR",
        "/m/Perché.mid", "/m/Perche.mid", "/m/dont.mp3", "/m/cry.cdg", "/m/50.mid", "/m/rock.mid",
        // search texts
        "don't", "dont", "perché no", "strasse", "édith", "myway", "my way", "perche", "yesterday",
        "lucio dalla", "rank sin", "From a worker", "Only a title"};
    return texts;
}

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += '\'';
        q += c;
    }
    return q + "'";
}

class SqlTraceGuard : public ::testing::Environment {
public:
    void SetUp() override {
        platform::db::SetStatementTrace([this](std::string_view sql) {
            if (sql.rfind("--", 0) == 0) return;  // a trigger's program
            std::lock_guard lock(m_);
            seen_.emplace(sql);
        });
    }
    void TearDown() override {
        platform::db::SetStatementTrace({});
        std::lock_guard lock(m_);
        if (seen_.empty()) return;  // no database test ran in this selection
        const std::regex idLiteral(R"(\b(ID|ID_Song|ID_SONG|rowid)\s*(=|<>|IN\s*\()\s*\d)");
        for (const std::string& sql : seen_) {
            EXPECT_FALSE(std::regex_search(sql, idLiteral)) << "an ID literal in: " << sql;
            for (const std::string& t : SensitiveTexts())
                EXPECT_EQ(sql.find(Quoted(t)), std::string::npos) << "a value in: " << sql;
            EXPECT_EQ(sql.find("'/m"), std::string::npos) << "a path in: " << sql;
            EXPECT_EQ(sql.find("'/music"), std::string::npos) << "a path in: " << sql;
        }
    }

private:
    std::mutex m_;
    std::set<std::string> seen_;
};

[[maybe_unused]] ::testing::Environment* const kSqlTraceGuard =
    ::testing::AddGlobalTestEnvironment(new SqlTraceGuard);

// The guard itself: a statement with a spliced ID is what it catches.
TEST(SqlTraceGuard, TheTraceSeesTheUnexpandedTextOfEveryStatement) {
    std::vector<std::string> seen;
    platform::db::Connection c(":memory:", platform::db::OpenMode::WorkerWrite);
    c.setTrace([&seen](std::string_view s) { seen.emplace_back(s); });
    c.db().exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, x)");
    SQLite::Statement q(c.db(), "SELECT x FROM t WHERE ID = ?");
    q.bind(1, 12345);
    q.executeStep();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "SELECT x FROM t WHERE ID = ?");
    const std::regex idLiteral(R"(\b(ID|ID_Song|ID_SONG|rowid)\s*(=|<>|IN\s*\()\s*\d)");
    EXPECT_FALSE(std::regex_search(seen[1], idLiteral));
    EXPECT_TRUE(std::regex_search(std::string("SELECT x FROM t WHERE ID =12"), idLiteral));
    EXPECT_TRUE(std::regex_search(std::string("DELETE FROM Songs WHERE ID IN (3,4)"), idLiteral));
}

}  // namespace db_core_trace_test
}  // namespace zv::test
