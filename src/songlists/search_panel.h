#pragma once
// The search panel's logic: which list it searches, its counters, its
// buttons, and the numbers read from its text box. The panel widget
// (songlists/ui/search_ctl.h) shows this state and runs the searches.

#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// The seven search kinds, by their number.
enum class SearchKind : int { All = 0, InGrid = 1, Artist = 2, Author = 3, Title = 4, Id = 5, Tempo = 6 };

// The leading numeric part of a text after blanks ("12abc" 12, "-3.5" -3.5,
// "" or "abc" 0), in 64 bits, never failing.
double LeadingDecimal(std::string_view text);

// The ID a text searches: the floor of its leading number, clamped to 32 bits.
std::int32_t SearchId(std::string_view text);

// The tempo range a text searches: "lo-hi" (further pieces ignored) or one
// number for both; each rounded half to even and clamped to 32 bits. The
// range applies only when both bounds are at least 1.
struct TempoRange {
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    bool applies() const { return lo >= 1 && hi >= 1; }
    bool operator==(const TempoRange&) const = default;
};
TempoRange SearchTempo(std::string_view text);

// The texts the panel may hold: at most 32 characters.
inline constexpr int kSearchTextMax = 32;

struct SearchPanelState {
    int SongList = -1;        // none yet, so the first list always counts
    std::int32_t SearchTotal = 0;
    bool NoMatchShown = false;
    bool Active = false;
    std::int32_t Found = 0;   // the left-hand counter

    // "n / total".
    std::string CounterText() const;
};

// Interpreter, author and "ALL" search only the database lists (1-40, 43).
bool DatabaseFiltersEnabled(int list);

// Setting the list searched: a different list takes the grid's count as its
// total and hides the no-result label; the same list changes nothing here
// (the caption and the buttons follow the list either way).
void SetSearchList(SearchPanelState& s, int list, std::int32_t gridSongs);

}  // namespace zv
