#pragma once
// The query of a database song list: the list, its filters in their fixed
// order and its sort order, run as SQL with every value bound, and rendered
// as the older engine's text for logs and tests.

#include "database/statements.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

struct Settings;
struct SongListsState;

// The filters of a fill; empty texts and tempo bounds below 1 filter nothing.
struct ListFilter {
    std::string interpreter;  // "contains", folded, as the performer typed it
    std::string author;
    std::string title;
    std::string id;           // a song ID as text
    int tempoMin = 0;
    int tempoMax = 0;
};

struct ListQuery {
    int list = 0;             // 1-9, 11-40, or 43 for the whole database
    ListFilter filter;
    bool audioOnly = false;   // the DJ view: MP3, CDG and WAV only
    std::string order = "ID"; // one of the twelve order texts

    // The statement and its values: Title, File, Type, ID, Karaoke,
    // Interpreter, Author, Tempo, Songlist of the matching rows, in order,
    // ties by ID.
    SqlCondition ToSql() const;
    // The same query as the older engine's text (values quoted in place).
    std::string ToJetText() const;
};

// The order text of a sort kind (0-12; any other kind as 0, which takes
// listOrder).
std::string OrderTextOfKind(int kind, const std::string& listOrder);
// The query OpenSongList and the search panel run for a list.
ListQuery MakeListQuery(const SongListsState& s, const Settings& opt, int list, const ListFilter& filter,
                        bool audioOnly);
// One of the twelve order texts, matched without regard to case and blanks,
// in its canonical form; "" for any other text.
std::string CanonicalListOrder(std::string_view text);
// A number typed as text: its leading numeric part after blanks, floored, and
// clamped to 32 bits; 0 when there is none.
int64_t LeadingInteger(std::string_view text);

}  // namespace zv
