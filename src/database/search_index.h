#pragma once
// Searching the library for a piece of text.
//
// A row matches when the fold of its field contains the fold of the text
// (instr on the folds SongFold keeps). For titles, artists and authors a
// text whose fold has 3 or more characters is answered by the FTS5 trigram
// index of the folds (SongContains): the phrase of its trigrams matches
// exactly the folds that contain it. Shorter texts, and every search on
// File, scan SongFold. Finding a title without regard to blanks asks
// SongSearch, the trigrams of the folds with every blank removed. The text is cut at 255
// characters, every character is literal (quotes, '%', '_', '*', '[' and the
// FTS5 operators included), and it is only ever bound: the FTS5 phrase is a
// quoted string passed as a parameter.

#include "database/statements.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv {

enum class SearchField { Title, Interpreter, Author, File };

class SearchIndex {
public:
    explicit SearchIndex(SQLite::Database& db) : db_(db) {}

    // The IDs of the rows whose field contains text, in ID order.
    std::vector<int64_t> MatchIds(SearchField field, std::string_view text);

    // The IDs of the rows whose title, with every blank removed, contains the
    // text with every blank removed (both folded), in ID order.
    std::vector<int64_t> MatchTitlesNoBlanks(std::string_view text);

    // The same folded contains as MatchIds, as a condition on Songs.ID for
    // queries that add their own filters and order.
    static SqlCondition FoldedContains(SearchField field, std::string_view text);

    // The text as searched: cut at 255 characters, then folded.
    static std::string SearchFold(std::string_view text);
    // An FTS5 phrase matching exactly s ("..." with '"' doubled).
    static std::string FtsPhrase(std::string_view s);

private:
    SQLite::Database& db_;
};

}  // namespace zv
