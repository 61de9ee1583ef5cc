#pragma once
// Finding songs in the grid: the type-ahead's scanners, the search panel's
// ricercaInlista, and the move of the selection to a found cell. A scan
// starts at the cell after the selected one, runs to the end of the list
// (up to SongGridCols), then once more from the top.

#include <string>
#include <string_view>

namespace zv {

struct App;
struct Settings;
struct SongListsState;

// The rows per column a scan uses: the grid's rows in the one-column
// layouts, else RowsSlist's rows per column.
int ScanRows(const SongListsState& s, bool oneColumn);

// Each returns the cell found as "c,r", or "" when no cell matches.
// The first character of the title or of Info + title (as GridInfoMode and
// the pass choose) equals the typed character, without regard to case.
std::string FindGridCellByInitial(const SongListsState& s, const Settings& opt, int key, int col, int row);
// The title contains the text (blanks removed from both, Unicode case folded).
std::string FindGridCellByText(const SongListsState& s, const Settings& opt, std::string_view text, int col, int row);
std::string FindGridCellFrom(const SongListsState& s, const Settings& opt, std::string_view text, int col, int row);
// The title begins with the text (blanks removed, without regard to case).
std::string FindGridCellMatching(const SongListsState& s, const Settings& opt, std::string_view text, int col,
                                 int row);

// Moves the selection to a found cell ("c,r"), which becomes the top-left
// visible cell; the selection takes the cell's type colour. False for "".
bool MoveGridSelectionTo(App& app, const std::string& cell);
// The search panel's grid search: the next title holding the text (in any
// case, with or without blanks); the list frame shows with it. False when
// nothing matches.
bool ricercaInlista(App& app, std::string_view text);

}  // namespace zv
