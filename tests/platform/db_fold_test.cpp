// The text folds and the SQL collations and functions built on them.

#include "platform/db/connection.h"
#include "platform/db/text_fold.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zv::test {
inline namespace db_fold_test {

using platform::db::CompareCaseFolded;
using platform::db::CompareFolded;
using platform::db::Connection;
using platform::db::FoldedLike;
using platform::db::OpenMode;
using platform::db::TextFold;

TEST(TextFold, HumanTextFoldsCaseAccentsLigaturesAndQuotes) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Perché", "PERCHE", true},
        {"Straße", "STRASSE", true},
        {"STRAẞE", "strasse", true},
        {"Œuvre", "oeuvre", true},
        {"Æsop", "aesop", true},
        {"Ñandú", "nandu", true},
        {"don’t", "don't", true},
        {"donʼt", "don't", true},
        {"“live”", "\"live\"", true},
        {"a\u00A0b", "a b", true},
        {"\u0149", "'n", true},  // its case fold holds the typographic apostrophe
        {"\u0149", "\u02BCn", true},
        {"e\u0301", "é", true},  // a decomposed accent folds like the composed one
        {"don't", "dont", false},
        {"a b", "ab", false},
        {"perche", "perché no", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextFold::fold(c.a) == TextFold::fold(c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(CompareFolded(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
    }
    EXPECT_EQ(TextFold::fold("Straße"), "strasse");
    EXPECT_EQ(TextFold::fold("\u0149"), "'n");
    EXPECT_EQ(TextFold::fold("Œuvre d’Édith"), "oeuvre d'edith");
}

TEST(TextFold, PathsFoldCaseOnlyAndInvalidBytesBecomeTheReplacementCharacter) {
    EXPECT_EQ(CompareCaseFolded("/m/Perché.mid", "/M/PERCHÉ.MID"), 0);
    EXPECT_NE(CompareCaseFolded("/m/Perché.mid", "/m/Perche.mid"), 0);
    EXPECT_EQ(TextFold::foldCase("/M/Straße.MID"), "/m/strasse.mid");
    // Each bad byte is one U+FFFD; the rest of the text still folds.
    EXPECT_EQ(TextFold::fold(std::string("A\xFF" "B\xC3", 4)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // An overlong encoding is three bad bytes, not a hidden NUL.
    EXPECT_EQ(TextFold::fold(std::string("\xE0\x80\x80", 3)), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Random UTF-8-ish text: ASCII, Latin accents, ligatures, quotes, combining
// marks, other scripts and invalid bytes.
std::string RandomText(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {
        "a", "A", "e", "E", "é", "É", "e\u0301", "ß", "ẞ", "ss", "SS", "œ", "Œ", "oe", "æ", "ae", "’", "'",
        " ", "\u00A0", "ñ", "n", "Ж", "ж", "İ", "i", "ﬁ", "fi", "\xFF", "\xC3", "\xE2\x82", "Σ", "ς", "σ", "z"};
    std::string s;
    const int n = static_cast<int>(rng() % 6);
    for (int i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
    return s;
}

TEST(TextFold, TheCollationIsZeroExactlyWhenTheFoldsAreEqualAndIsAntisymmetric) {
    std::mt19937 rng(20);
    int equalPairs = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::string a = RandomText(rng), b = RandomText(rng);
        const std::string fa = TextFold::fold(a), fb = TextFold::fold(b);
        const int ab = CompareFolded(a, b), ba = CompareFolded(b, a);
        ASSERT_EQ(ab == 0, fa == fb) << a << " / " << b;
        ASSERT_EQ((ab > 0) - (ab < 0), -((ba > 0) - (ba < 0))) << a << " / " << b;
        equalPairs += ab == 0;
        const std::string ca = TextFold::foldCase(a), cb = TextFold::foldCase(b);
        const int cab = CompareCaseFolded(a, b), cba = CompareCaseFolded(b, a);
        ASSERT_EQ(cab == 0, ca == cb) << a << " / " << b;
        ASSERT_EQ((cab > 0) - (cab < 0), -((cba > 0) - (cba < 0)));
    }
    // The pairs are short enough that some fold alike: the test exercises both sides.
    EXPECT_GT(equalPairs, 100);
}

TEST(TextFold, AFoldedTextFoldsToItself) {
    // Among them the one code point whose case fold brings out a character
    // the quote mapping changes (U+0149 to U+02BC and "n").
    const char* const texts[] = {"\u0149", "Don\u0149t", "\u02BC", "Straße", "İ", "ﬁ", "Œuvre", "\u1F80", "\xFF"};
    for (const char* t : texts) {
        const std::string f = TextFold::fold(t), c = TextFold::foldCase(t);
        EXPECT_EQ(TextFold::fold(f), f) << t;
        EXPECT_EQ(TextFold::foldCase(c), c) << t;
        EXPECT_EQ(CompareFolded(t, f), 0) << t;
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        const std::string a = RandomText(rng);
        const std::string f = TextFold::fold(a);
        ASSERT_EQ(TextFold::fold(f), f) << a;
    }
}

TEST(TextFold, TheConnectionRegistersTheCollationsTheFunctionAndAFoldedLike) {
    Connection c(":memory:", OpenMode::WorkerWrite);
    SQLite::Database& db = c.db();
    auto one = [&db](const char* sql, const std::string& a, const std::string& b) {
        SQLite::Statement q(db, sql);
        q.bind(1, a);
        q.bind(2, b);
        q.executeStep();
        return q.getColumn(0).getInt();
    };
    EXPECT_EQ(one("SELECT ? = ? COLLATE ZVFOLD", "Perché", "PERCHE"), 1);
    EXPECT_EQ(one("SELECT ? = ? COLLATE ZVCASE", "/m/Perché.mid", "/M/PERCHÉ.MID"), 1);
    EXPECT_EQ(one("SELECT ? = ? COLLATE ZVCASE", "/m/Perché.mid", "/m/Perche.mid"), 0);
    EXPECT_EQ(db.execAndGet("SELECT zvfold('Ñandú')").getString(), "nandu");
    EXPECT_TRUE(db.execAndGet("SELECT zvfold(NULL)").isNull());
    struct Like {
        const char* text;
        const char* pattern;
        bool match;
    };
    const Like likes[] = {
        {"Perché no", "%PERCHE%", true},  {"Straße", "stra_e", false}, {"Straße", "stra__e", true},
        {"50% Off", "50\\%%", true},      {"500 Off", "50\\%%", false}, {"Don’t", "don't", true},
        {"abc", "a%c", true},             {"abc", "a%b", false},        {"", "%", true},
    };
    for (const Like& l : likes) {
        SQLite::Statement q(db, "SELECT ? LIKE ? ESCAPE '\\'");
        q.bind(1, l.text);
        q.bind(2, l.pattern);
        q.executeStep();
        EXPECT_EQ(q.getColumn(0).getInt(), l.match ? 1 : 0) << l.text << " LIKE " << l.pattern;
        EXPECT_EQ(FoldedLike(l.pattern, l.text, U'\\'), l.match) << l.text << " LIKE " << l.pattern;
    }
    // Without ESCAPE the two-argument form folds too.
    EXPECT_EQ(one("SELECT ? LIKE ?", "ŒUVRE", "oeu%"), 1);
    // Sorting under ZVFOLD puts accented and plain letters together.
    db.exec("CREATE TABLE t (x TEXT COLLATE ZVFOLD)");
    for (const char* v : {"Zorro", "édith", "Frank", "Eva"}) {
        SQLite::Statement ins(db, "INSERT INTO t VALUES (?)");
        ins.bind(1, v);
        ins.exec();
    }
    std::vector<std::string> order;
    SQLite::Statement q(db, "SELECT x FROM t ORDER BY x");
    while (q.executeStep()) order.push_back(q.getColumn(0).getString());
    EXPECT_EQ(order, (std::vector<std::string>{"édith", "Eva", "Frank", "Zorro"}));
}

TEST(TextFold, ExtensionLoadingIsOffOnEveryConnection) {
    Connection c(":memory:", OpenMode::WorkerWrite);
    EXPECT_THROW(c.db().execAndGet("SELECT load_extension('/nonexistent/ext.so')"), SQLite::Exception);
    // Installing a tokenizer by pointer is the FTS3 door to arbitrary code.
    EXPECT_THROW(c.db().execAndGet("SELECT fts3_tokenizer('mine', x'0000000000000000')"), SQLite::Exception);
}

}  // namespace db_fold_test
}  // namespace zv::test
