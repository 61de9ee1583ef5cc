// Two byte strings (valid UTF-8 or not) through the text folds and the SQL
// collations built on them. Never a crash, and:
//   - each fold is idempotent: a folded text folds to itself, so a stored
//     fold compares the same way as the text it came from;
//   - a fold is valid UTF-8 without U+FFFD unless the input had a bad byte
//     or U+FFFD itself;
//   - CompareFolded / CompareCaseFolded are 0 exactly when the folds are
//     equal, and antisymmetric; their order is the folds' code point order;
//   - ZVFOLD, ZVCASE and zvfold() on a connection give the same answers;
//   - a LIKE pattern without wildcards matches exactly the equal folds.

#include "platform/db/text_fold.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using zv::platform::db::CompareCaseFolded;
using zv::platform::db::CompareFolded;
using zv::platform::db::FoldedLike;
using zv::platform::db::TextFold;

[[noreturn]] void Fail(const char* what, std::string_view a, std::string_view b) {
    std::fprintf(stderr, "fuzz_fold: %s (a %zu bytes, b %zu bytes)\n", what, a.size(), b.size());
    std::abort();
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The code points of valid UTF-8, or false.
bool DecodeStrict(std::string_view s, std::u32string& out) {
    out.clear();
    for (size_t pos = 0; pos < s.size();) {
        const size_t before = pos;
        const char32_t c = TextFold::decode(s, pos);
        if (c == 0xFFFD && pos - before != 3) return false;
        out.push_back(c);
    }
    return true;
}

// The order of two folds as code point sequences.
int CodePointOrder(std::string_view a, std::string_view b) {
    std::u32string x, y;
    if (!DecodeStrict(a, x) || !DecodeStrict(b, y)) return 2;
    return x < y ? -1 : (x == y ? 0 : 1);
}

struct Sql {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    Sql() {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) std::abort();
        if (zv::platform::db::RegisterTextFold(db) != SQLITE_OK) std::abort();
        const char* sql =
            "SELECT zvfold(?1), zvfold(?2), "
            "CASE WHEN ?1 < ?2 COLLATE ZVFOLD THEN -1 WHEN ?1 = ?2 COLLATE ZVFOLD THEN 0 ELSE 1 END, "
            "CASE WHEN ?1 < ?2 COLLATE ZVCASE THEN -1 WHEN ?1 = ?2 COLLATE ZVCASE THEN 0 ELSE 1 END";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
    }
};

std::string Column(sqlite3_stmt* st, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))) : std::string();
}

void CheckFold(std::string_view a, std::string_view b) {
    const std::string fa = TextFold::fold(a), fb = TextFold::fold(b);
    const std::string ca = TextFold::foldCase(a), cb = TextFold::foldCase(b);
    if (TextFold::fold(fa) != fa) Fail("fold is not idempotent", a, b);
    if (TextFold::foldCase(ca) != ca) Fail("foldCase is not idempotent", a, b);

    const int human = CompareFolded(a, b);
    const int cased = CompareCaseFolded(a, b);
    if ((human == 0) != (fa == fb)) Fail("CompareFolded is 0 other than when the folds are equal", a, b);
    if ((cased == 0) != (ca == cb)) Fail("CompareCaseFolded is 0 other than when the folds are equal", a, b);
    if (Sign(human) != -Sign(CompareFolded(b, a))) Fail("CompareFolded is not antisymmetric", a, b);
    if (Sign(cased) != -Sign(CompareCaseFolded(b, a))) Fail("CompareCaseFolded is not antisymmetric", a, b);
    if (Sign(human) != CodePointOrder(fa, fb)) Fail("CompareFolded orders otherwise than the folds", a, b);
    if (Sign(cased) != CodePointOrder(ca, cb)) Fail("CompareCaseFolded orders otherwise than the folds", a, b);
    // A text compares equal to its own fold.
    if (CompareFolded(a, fa) != 0) Fail("a text and its fold compare unequal", a, b);
    if (CompareCaseFolded(a, ca) != 0) Fail("a path and its case fold compare unequal", a, b);

    if (a.find_first_of("%_") == std::string_view::npos && FoldedLike(a, b, 0) != (fa == fb))
        Fail("a LIKE pattern without wildcards matches otherwise than the folds", a, b);
    if (!FoldedLike("%", b, 0)) Fail("'%' does not match everything", a, b);

    static Sql sql;
    sqlite3_reset(sql.st);
    sqlite3_bind_text(sql.st, 1, a.data(), static_cast<int>(a.size()), SQLITE_STATIC);
    sqlite3_bind_text(sql.st, 2, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
    if (sqlite3_step(sql.st) != SQLITE_ROW) Fail("the SQL row is missing", a, b);
    if (Column(sql.st, 0) != fa || Column(sql.st, 1) != fb) Fail("zvfold() differs from TextFold::fold", a, b);
    if (sqlite3_column_int(sql.st, 2) != Sign(human)) Fail("ZVFOLD orders otherwise than CompareFolded", a, b);
    if (sqlite3_column_int(sql.st, 3) != Sign(cased)) Fail("ZVCASE orders otherwise than CompareCaseFolded", a, b);
    sqlite3_reset(sql.st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string a = in.ConsumeRandomLengthString(256);
    const std::string b = in.ConsumeRemainingBytesAsString();
    CheckFold(a, b);
    // Each against a changed copy of itself: the ASCII fast path of the
    // collations meets the folded rest at every cut.
    std::string upper = a;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    CheckFold(a, upper);
    CheckFold(a + b, a);
    return 0;
}
