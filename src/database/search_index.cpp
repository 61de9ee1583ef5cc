#include "database/search_index.h"

#include "platform/db/text_fold.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv {

namespace {

using platform::db::TextFold;

constexpr size_t kSearchCut = 255;
constexpr size_t kTrigram = 3;

const char* FoldColumn(SearchField f) {
    switch (f) {
        case SearchField::Title: return "Title";
        case SearchField::Interpreter: return "Interpreter";
        case SearchField::Author: return "Author";
        case SearchField::File: return "File";
    }
    return "Title";
}

size_t CodePoints(std::string_view s) {
    size_t n = 0, pos = 0;
    while (pos < s.size()) {
        TextFold::decode(s, pos);
        ++n;
    }
    return n;
}

std::string WithoutBlanks(std::string s) {
    std::erase(s, ' ');
    return s;
}

// A trigram index serves a text it can phrase: three or more characters,
// and no NUL, which would end the phrase early.
bool IndexServes(std::string_view folded) {
    return CodePoints(folded) >= kTrigram && folded.find('\0') == std::string_view::npos;
}

}  // namespace

std::string SearchIndex::SearchFold(std::string_view text) {
    size_t pos = 0;
    for (size_t n = 0; n < kSearchCut && pos < text.size(); ++n) TextFold::decode(text, pos);
    return TextFold::fold(text.substr(0, pos));
}

std::string SearchIndex::FtsPhrase(std::string_view s) {
    std::string p = "\"";
    for (char c : s) {
        if (c == '"') p += '"';
        p += c;
    }
    p += '"';
    return p;
}

namespace {

// The IDs of the songs whose field holds the folded text, as one SELECT of
// the search index, and the order that costs it nothing.
struct MatchQuery {
    std::string select;
    std::string order;
    std::vector<DbValue> params;
};

MatchQuery FoldedMatch(SearchField field, std::string_view text) {
    const std::string folded = SearchIndex::SearchFold(text);
    const std::string col = FoldColumn(field);
    MatchQuery m;
    if (field != SearchField::File && IndexServes(folded)) {
        // The phrase of the text's trigrams matches exactly the folds that
        // contain it, blanks included, so the index alone answers, in rowid
        // order (SongContains' rowids are the songs' IDs).
        m.select = "SELECT rowid FROM SongContains WHERE " + col + " MATCH ?";
        m.order = " ORDER BY rowid";
        m.params = {SearchIndex::FtsPhrase(folded)};
    } else {
        m.select = "SELECT ID FROM SongFold WHERE instr(" + col + ", ?) > 0";
        m.order = " ORDER BY ID";
        m.params = {folded};
    }
    return m;
}

}  // namespace

SqlCondition SearchIndex::FoldedContains(SearchField field, std::string_view text) {
    MatchQuery m = FoldedMatch(field, text);
    SqlCondition c;
    c.sql = "ID IN (" + m.select + ")";
    c.params = std::move(m.params);
    return c;
}

std::vector<int64_t> SearchIndex::MatchIds(SearchField field, std::string_view text) {
    // The query reads SongFold alone: its IDs are the songs' IDs.
    const MatchQuery m = FoldedMatch(field, text);
    return QueryIds(db_, m.select + m.order, m.params);
}

std::vector<int64_t> SearchIndex::MatchTitlesNoBlanks(std::string_view text) {
    const std::string stripped = WithoutBlanks(SearchFold(text));
    if (IndexServes(stripped))
        return QueryIds(db_, "SELECT rowid FROM SongSearch WHERE Title MATCH ? ORDER BY rowid",
                        {FtsPhrase(stripped)});
    return QueryIds(db_, "SELECT ID FROM SongFold WHERE instr(replace(Title, ' ', ''), ?) > 0 ORDER BY ID",
                    {stripped});
}

}  // namespace zv
