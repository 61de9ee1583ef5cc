/*
 * Describes a song list's query and renders it as text. MakeListQuery gathers the list number,
 * filter and sort order, with the order taken from the list's own setting or the options. ToSql
 * then gives a statement with bound parameters, while ToJetText writes the same conditions with
 * the values inside the text. CanonicalListOrder limits the order in ToSql to a fixed set of
 * texts, and LeadingInteger reads the ID filter for both forms.
 */
#include "songlists/list_query.h"

#include "core/helpers.h"
#include "core/options.h"
#include "database/search_index.h"
#include "songlists/songlists_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zv {

namespace {

// Order number k stands at index k - 1.
constexpr const char* kOrderTexts[] = {"ID",    "TITLE",      "INTERPRETER",      "AUTHOR",
                                       "TYPE,ID", "TYPE,TITLE", "TYPE,INTERPRETER", "TYPE,AUTHOR",
                                       "INTERPRETER,TITLE", "AUTHOR,TITLE", "ORDINE", "TEMPO,TITLE"};

// The column of an order word; the schema's collation folds the texts.
const char* OrderColumn(std::string_view word) {
    // ToSql appends the result to a string, which a null pointer would break. A new word in
    // kOrderTexts therefore needs a case here too.
    if (word == "ID") return "ID";
    if (word == "TITLE") return "Title";
    if (word == "INTERPRETER") return "Interpreter";
    if (word == "AUTHOR") return "Author";
    if (word == "TYPE") return "Type";
    if (word == "ORDINE") return "Ordine";
    if (word == "TEMPO") return "Tempo";
    return nullptr;
}

}  // namespace

// Blanks are dropped wherever they stand and letters upper-cased, so " type, title" gives
// "TYPE,TITLE". A text outside the twelve gives "".
std::string CanonicalListOrder(std::string_view text) {
    std::string folded;
    for (char c : text)
        if (c != ' ' && c != '\t') folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* t : kOrderTexts)
        if (folded == t) return t;
    return {};
}

// Kind 0, or one above 12, falls back to the text from the options, and to "ID" when that is not a
// known order.
std::string OrderTextOfKind(int kind, const std::string& listOrder) {
    if (kind >= 1 && kind <= 12) return kOrderTexts[kind - 1];
    const std::string canonical = CanonicalListOrder(listOrder);
    return canonical.empty() ? "ID" : canonical;
}

// Reads the number at the start and rounds down: "12abc" gives 12, "-2.5" gives -3 and "abc" gives
// 0.
int64_t LeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::string rest(text.substr(i));
    char* end = nullptr;
    const double v = std::strtod(rest.c_str(), &end);
    // An unmoved end pointer means no number was found; a value too large for a double comes back
    // infinite and also gives 0.
    if (end == rest.c_str() || !std::isfinite(v)) return 0;
    const double f = std::floor(v);
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Clamped before the cast: "1e10" becomes 2147483647.
    return static_cast<int64_t>(std::clamp(f, lo, hi));
}

ListQuery MakeListQuery(const SongListsState& s, const Settings& opt, int list, const ListFilter& filter,
                        bool audioOnly) {
    ListQuery q;
    q.list = list;
    q.filter = filter;
    q.audioOnly = audioOnly;
    const int kind = list >= 0 && list < kSongListCount ? s.SongListOrder[static_cast<size_t>(list)] : 0;
    // The whole database has no order of its own and uses the one from the options.
    q.order = list == kWholeDatabase ? OrderTextOfKind(0, opt.ListOrder) : OrderTextOfKind(kind, opt.ListOrder);
    return q;
}

SqlCondition ListQuery::ToSql() const {
    SqlCondition out;
    out.sql = "SELECT Title, File, Type, ID, Karaoke, Interpreter, Author, Tempo, Songlist FROM Songs";
    std::vector<std::string> conds;
    // Condition and parameters are added together, because each ? is bound by position; adding
    // them in different orders would mix up the values.
    auto add = [&](const SqlCondition& c) {
        conds.push_back(c.sql);
        out.params.insert(out.params.end(), c.params.begin(), c.params.end());
    };
    if (list != kWholeDatabase) add({"Songlist = ?", {static_cast<int64_t>(list)}});
    if (!filter.interpreter.empty()) add(SearchIndex::FoldedContains(SearchField::Interpreter, filter.interpreter));
    if (!filter.author.empty()) add(SearchIndex::FoldedContains(SearchField::Author, filter.author));
    if (!filter.title.empty()) add(SearchIndex::FoldedContains(SearchField::Title, filter.title));
    // A filter without a leading number becomes ID = 0, not a dropped condition.
    if (!filter.id.empty()) add({"ID = ?", {LeadingInteger(filter.id)}});
    // Both bounds must be at least 1; with one of them unset there is no tempo condition.
    if (filter.tempoMin >= 1 && filter.tempoMax >= 1)
        add({"Tempo >= ? AND Tempo <= ?", {static_cast<int64_t>(filter.tempoMin), static_cast<int64_t>(filter.tempoMax)}});
    if (audioOnly) add({"Type IN ('MP3', 'CDG', 'WAV')", {}});
    for (size_t i = 0; i < conds.size(); ++i) out.sql += (i == 0 ? " WHERE " : " AND ") + conds[i];
    // The order's words are checked against the twelve texts; ties go by ID.
    std::string orderSql;
    const std::string canonical = CanonicalListOrder(order);
    std::string words = canonical.empty() ? "ID" : canonical;
    bool endsWithId = false;
    size_t start = 0;
    // Takes the words between commas: "TYPE,TITLE" yields TYPE, then TITLE, and ends where no
    // comma follows.
    while (start <= words.size()) {
        const size_t comma = words.find(',', start);
        const std::string word = words.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!orderSql.empty()) orderSql += ", ";
        orderSql += OrderColumn(word);
        endsWithId = word == "ID";
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // "TITLE" becomes "Title, ID", while "TYPE,ID" already ends with the ID and gets no second
    // one.
    if (!endsWithId) orderSql += ", ID";
    out.sql += " ORDER BY " + orderSql;
    return out;
}

std::string ListQuery::ToJetText() const {
    std::string t = "select Title,File,Type,ID,Karaoke,Interpreter,AUTHOR,Tempo,Songlist From Songs";
    // Tells whether the next condition opens the where clause. The list condition opens it, except
    // for the whole database, where the first call of join does.
    bool first = list == kWholeDatabase;
    if (!first) t += " where SongList = " + std::to_string(list);
    auto join = [&] {
        const char* word = first ? " where " : " and ";
        first = false;
        return std::string(word);
    };
    if (!filter.interpreter.empty()) t += join() + "INTERPRETER like '*" + SqlQuote(filter.interpreter) + "*'";
    if (!filter.author.empty()) t += join() + "AUTHOR like '*" + SqlQuote(filter.author) + "*'";
    if (!filter.title.empty()) t += join() + "TITLE like '*" + SqlQuote(filter.title) + "*'";
    if (!filter.id.empty()) t += join() + "ID = " + std::to_string(LeadingInteger(filter.id));
    if (filter.tempoMin >= 1 && filter.tempoMax >= 1)
        t += join() + "tempo >= " + std::to_string(filter.tempoMin) + " and tempo <= " + std::to_string(filter.tempoMax);
    if (audioOnly) t += join() + "TYPE IN ('MP3','CDG','WAV')";
    // The order text goes in as it stands, without the ID tie-break that ToSql adds.
    t += " ORDER BY " + order;
    return t;
}

}  // namespace zv
