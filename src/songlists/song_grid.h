#pragma once
// The song grid's contents: the entries of the list shown, column by column,
// the look of a cell, and OpenSongList, the one way every key, menu and
// search opens a list. The grid's current cell and scroll position belong to
// its view, reached through ISongListWindow.

#include "songlists/songlists_state.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct App;
struct Settings;

// The main window's side of the song lists: the grid view over app.lists,
// the list frame and the two labels. Implemented by the main window's
// adapter (src/songlists/ui/song_grid_view.h); tests use a recording fake.
class ISongListWindow {
public:
    virtual ~ISongListWindow() = default;
    // The grid's shape and contents changed (a fill): the view shows them anew.
    virtual void GridReset() = 0;
    // The looks of the cells changed (played marks): the visible cells repaint.
    virtual void GridLooksChanged() = 0;
    virtual int GridRow() = 0;
    virtual int GridCol() = 0;
    virtual void SetGridCell(int col, int row) = 0;       // the current cell
    virtual void SetGridTopLeft(int leftCol, int topRow) = 0;
    virtual void SetGridRedraw(bool on) = 0;
    virtual bool GridVisible() = 0;
    virtual void SetGridVisible(bool on) = 0;
    virtual void FocusGrid() = 0;
    // The selection's back colour (0xBBGGRR); -1 for the grid's text colour.
    virtual void SetGridSelectionColor(int rgb) = 0;
    virtual bool FrameListVisible() = 0;
    virtual void SetFrameListVisible(bool on) = 0;
    // LabelSongListName; with repaintNow the label paints before the call returns.
    virtual void SetListNameCaption(const std::string& caption, bool repaintNow) = 0;
    virtual void SetLbListCaption(const std::string& caption) = 0;
    virtual void Move_barraAccordi() = 0;
    virtual bool MainWindowVisible() = 0;
    virtual void EnableGestureTimer() = 0;
    // The search panel learns the list shown (SearchCtl.SongList).
    virtual void SearchCtlSongList(int list) = 0;
    // The search panel shows that the grid search found nothing (NO_RESULT).
    virtual void SearchCtlNoResult() = 0;
    // The song grid on the karaoke monitor, laid out anew and filled.
    virtual void LayoutMonitorSongGrid() = 0;
};

// The song lists' own interface texts (UiText slots).
inline constexpr int kUiLoadingSongList = 1060;     // "Loading Song List ..."
inline constexpr int kUiInvalidDirectory = 1061;    // "Invalid directory. Choose valid directory."
inline constexpr int kUiSongListDbFailed = 1062;    // a database list could not be read: + the error

// Empties the grid and sets its bounds, columns x rows (each at least 1); the
// widget shows the whole empty bounds until the first fill.
void RecreateSongGrid(SongListsState& s, int columns, int rowsPerColumn);
// The entry of a cell; nullptr for an empty cell or one outside the bounds.
const SongEntry* GridEntryAt(const SongListsState& s, int col, int row);
// The same as a copy (an empty entry for an empty cell).
SongEntry GridCell(const SongListsState& s, int col, int row);
// Entries whose path is longer than 3 characters.
int CountGridSongs(const SongListsState& s);
// Marks the entries whose database song has been played (ID 0 never is); the
// number marked.
int MarkPlayedEntries(SongListsState& s, const std::set<std::int64_t>& played);

// Shows entries in the grid as the database fillers shape it: in the
// multi-column layout trimmed columns of RowsPerColumn rows, in the one
// column N + 1 rows; at most kMaxGridSongs (kMaxOneColumnSongs in one
// column). The played marks follow `played`.
void ShowGridEntries(SongListsState& s, std::vector<SongEntry> entries, GridFiller filler, bool oneColumn,
                     const std::set<std::int64_t>& played);
// What a database or cache fill ends with: no entries marks the list empty
// and leaves the grid as it was (false); otherwise the entries are shown and
// the grid's cursor and scroll go back to the first cell (true).
bool ShowFilledList(SongListsState& s, std::vector<SongEntry> entries, GridFiller filler, bool oneColumn,
                    const std::set<std::int64_t>& played);
// Shows the quick list: its entries and one empty cell after them, with no
// column after that cell (one row and two columns when empty in one column).
// A CD+G entry's path plays its MP3 in the grid; the quick list keeps it.
void ShowQuickListInGrid(SongListsState& s, bool oneColumn, const std::set<std::int64_t>& played);

// An entry made from a file path: the file's name without its extension as
// the title, and the path's last three characters, in their case, as type.
SongEntry EntryFromPath(const std::string& path);
// Adds a file to the quick list; false when it already holds kQuickListCap
// entries, or the path holds a control character the list files cannot keep.
bool AddToQuickList(SongListsState& s, const std::string& path);

// A type code cut or blank-padded to exactly 3 characters.
std::string ThreeCharType(std::string_view type);
// The text colour (0xBBGGRR) of a type, compared upper-cased; -1 for the
// grid's default colour.
int TypeColor(const Settings& opt, std::string_view type);
// At most n characters (code points) of a UTF-8 text.
std::string CutChars(std::string_view utf8, int n);
// The text a cell shows: the title, or for the database fillers with
// ShowInfoLine on the title and Info as GridInfoMode places them.
std::string GridCellText(const Settings& opt, GridFiller filler, const SongEntry& e);
enum class CellIcon { None, Karaoke, YouTube };
// The picture at the right of a cell (only while ShowKaraokeIcon is on).
CellIcon GridCellIcon(const Settings& opt, GridFiller filler, const SongEntry& e);

// Opens a list in the grid by its number (0-44): fills it when it is not the
// one shown (or a database list waits for a reload), shows the list frame,
// labels, marks and the monitor's copy. Returns at once while the explorer
// is shown or another open is filling.
void OpenSongList(App& app, int list);
// Refreshes the played marks of the grid while a database song is loaded.
void MarkPlayedEntries(App& app);
// LbList's text for the current cell: title " - " Info.
std::string SelectedEntryCaption(App& app);

}  // namespace zv
