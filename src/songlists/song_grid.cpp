/*
 * Turns a list number into a filled grid and decides how each cell looks. OpenSongList guards
 * against nested opens, lets FillByNumber choose the folder, quick-list or database filler, then
 * updates colours, marks, captions and focus. Entries end up in SongGrid, a flat vector read
 * column by column, with PlayedMark parallel to it and GridRows and GridCols giving the shape to
 * draw. Code that replaces SongGrid must therefore set the shape and recompute the marks as well,
 * as ShowGridEntries and ShowQuickListInGrid do.
 */
#include "songlists/song_grid.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "sequencer/sequencer_state.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"
#include "songlists/db_lists.h"
#include "songlists/list_cache.h"
#include "songlists/quick_list_ops.h"
#include "songlists/song_grid_folders.h"
#include "songlists/songlists_state.h"

#include <algorithm>
#include <cctype>

namespace zv {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character, ASCII
// included.
bool IsUtf8Lead(unsigned char c) { return (c & 0xC0) != 0x80; }

std::string UpperAscii(std::string_view s) {
    // The cast matters: std::toupper is undefined for negative values, which a signed char gives
    // for bytes above 127.
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Does no bounds check; GridEntryAt rejects negative cells before calling it. With 20 rows per
// column, column 1 and row 2 give 22.
size_t EntryIndex(const SongListsState& s, int col, int row) {
    return static_cast<size_t>(col) * static_cast<size_t>(s.RowsPerColumn) + static_cast<size_t>(row);
}

void MarkFrom(SongListsState& s, const std::set<std::int64_t>& played) { MarkPlayedEntries(s, played); }

// The quick list's number lies inside 1-40 but is not read from the database, so it is taken out
// here.
bool IsDatabaseList(int list) { return list >= 1 && list <= 40 && list != kQuickList; }

}  // namespace

void RecreateSongGrid(SongListsState& s, int columns, int rowsPerColumn) {
    s.Columns = std::max(1, columns);
    // At least 1, because the column counts computed later divide by RowsPerColumn.
    s.RowsPerColumn = std::max(1, rowsPerColumn);
    s.SongGrid.clear();
    s.PlayedMark.clear();
    s.GridRows = s.RowsPerColumn;
    s.GridCols = s.Columns;
    s.Filler = GridFiller::None;
}

const SongEntry* GridEntryAt(const SongListsState& s, int col, int row) {
    if (col < 0 || row < 0 || col >= s.Columns) return nullptr;
    // One column holds its entries in rows 0 to RowsPerColumn (the last
    // index included); columns of a multi-column grid hold RowsPerColumn.
    if (s.Columns == 1 ? row > s.RowsPerColumn : row >= s.RowsPerColumn) return nullptr;
    const size_t i = EntryIndex(s, col, row);
    // The pointer leads into SongGrid, so it must not be kept across a fill.
    return i < s.SongGrid.size() ? &s.SongGrid[i] : nullptr;
}

SongEntry GridCell(const SongListsState& s, int col, int row) {
    const SongEntry* e = GridEntryAt(s, col, row);
    return e ? *e : SongEntry{};
}

int CountGridSongs(const SongListsState& s) {
    return static_cast<int>(
        std::count_if(s.SongGrid.begin(), s.SongGrid.end(), [](const SongEntry& e) { return e.File.size() > 3; }));
}

int MarkPlayedEntries(SongListsState& s, const std::set<std::int64_t>& played) {
    // Sized anew even when nothing was played, so the marks keep one element per entry and old
    // ones do not survive a refill.
    s.PlayedMark.assign(s.SongGrid.size(), false);
    if (played.empty()) return 0;
    int marked = 0;
    for (size_t i = 0; i < s.SongGrid.size(); ++i)
        if (s.SongGrid[i].ID != 0 && played.count(s.SongGrid[i].ID)) {
            s.PlayedMark[i] = true;
            ++marked;
        }
    return marked;
}

void ShowGridEntries(SongListsState& s, std::vector<SongEntry> entries, GridFiller filler, bool oneColumn,
                     const std::set<std::int64_t>& played) {
    // The extra one matches GridEntryAt, which accepts row == RowsPerColumn in a single column:
    // with 500 rows, up to 501 entries fit.
    const size_t cap = oneColumn ? std::min(kMaxOneColumnSongs, static_cast<size_t>(s.RowsPerColumn) + 1)
                                 : std::min(kMaxGridSongs, static_cast<size_t>(s.Columns) * s.RowsPerColumn);
    if (entries.size() > cap) entries.resize(cap);
    const int n = static_cast<int>(entries.size());
    s.SongGrid = std::move(entries);
    s.Filler = filler;
    if (oneColumn) {
        s.GridRows = n + 1;
        s.GridCols = 1;
    } else {
        s.GridRows = s.RowsPerColumn;
        // Rounds up: 45 entries at 20 rows give (45 + 19) / 20 = 3 columns. No entries would give
        // 0, hence the minimum of 1.
        s.GridCols = std::max(1, (n + s.RowsPerColumn - 1) / s.RowsPerColumn);
    }
    // Has to follow the new SongGrid, since the marks are matched to its entries by index.
    MarkFrom(s, played);
}

bool ShowFilledList(SongListsState& s, std::vector<SongEntry> entries, GridFiller filler, bool oneColumn,
                    const std::set<std::int64_t>& played) {
    if (entries.empty()) {
        // FillByNumber reads this flag after a database fill and then does not show the list
        // frame.
        s.SongListEmpty = true;
        return false;
    }
    ShowGridEntries(s, std::move(entries), filler, oneColumn, played);
    if (s.window) {
        s.window->GridReset();
        s.window->SetGridCell(0, 0);
        s.window->SetGridTopLeft(0, 0);
    }
    return true;
}

void ShowQuickListInGrid(SongListsState& s, bool oneColumn, const std::set<std::int64_t>& played) {
    // Works on a copy, so the path change below stays out of QuickList. The last three characters
    // are simply swapped, without the folder lookup that MeasuredFile does.
    std::vector<SongEntry> entries = s.QuickList;
    for (SongEntry& e : entries)
        if (UpperAscii(e.Type) == "CDG" && e.File.size() >= 3) e.File.replace(e.File.size() - 3, 3, "mp3");
    const int n = static_cast<int>(entries.size());
    s.SongGrid = std::move(entries);
    s.Filler = GridFiller::QuickList;
    if (oneColumn) {
        // One row per entry and the empty one after them; an empty list keeps
        // the one row and two columns its grid was set up with.
        s.GridRows = n + 1;
        s.GridCols = n == 0 ? 2 : 1;
    } else {
        s.GridRows = s.RowsPerColumn;
        // 39 entries at 20 rows give 2 columns, the empty cell being the last of the second. 40
        // entries give 3, because the empty cell then opens a new column.
        s.GridCols = n / s.RowsPerColumn + 1;  // the column of the empty cell after the last entry
    }
    MarkFrom(s, played);
}

SongEntry EntryFromPath(const std::string& path) {
    SongEntry e;
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cuts at the last dot, so "My.Song.mp3" gets the title "My.Song". A name without a dot stays
    // whole, yet the type is still taken from the end of the path.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    e.Title = name;
    e.File = path;
    e.Type = ThreeCharType(path.size() >= 3 ? std::string_view(path).substr(path.size() - 3) : std::string_view(path));
    return e;
}

// The byte is compared as unsigned because UTF-8 bytes above 127 would be negative in a signed
// char and pass for control characters.
bool AddToQuickList(SongListsState& s, const std::string& path) {
    if (s.QuickList.size() >= kQuickListCap) return false;
    // The list files keep one entry per line: a path with a control
    // character could not be written back.
    if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return false;
    s.QuickList.push_back(EntryFromPath(path));
    return true;
}

std::string ThreeCharType(std::string_view type) {
    std::string out;
    size_t chars = 0, i = 0;
    // Three characters, not three bytes: a type is cut between characters.
    while (i < type.size() && chars < 3) {
        // Takes in the continuation bytes that follow, so out receives whole characters.
        size_t len = 1;
        while (i + len < type.size() && !IsUtf8Lead(static_cast<unsigned char>(type[i + len]))) ++len;
        out.append(type.substr(i, len));
        i += len;
        ++chars;
    }
    // Short types get blanks, so "7z" becomes "7z " and the result still has three characters.
    out.append(3 - chars, ' ');
    return out;
}

// Needs an exact match with a three-letter code after upper-casing, so a blank-padded type such as
// "7z " falls through to -1.
int TypeColor(const Settings& opt, std::string_view type) {
    const std::string t = UpperAscii(type);
    struct Row {
        const char* types[6];
        // A pointer to a member lets the static table serve any Settings object and read its
        // current colour on each call. Unused slots in types are null, which the loop tests before
        // comparing.
        int Settings::*colour;
    };
    static const Row kRows[] = {
        {{"MID", "KAR"}, &Settings::MidiSongColor},
        {{"MP3", "WAV"}, &Settings::AudioSongColor},
        {{"CDG"}, &Settings::CdgSongColor},
        {{"MPG", "AVI", "FLV", "MP4", "WMV", "YTB"}, &Settings::VideoSongColor},
        {{"TXT", "RTF"}, &Settings::TextSongColor},
        {{"JPG", "BMP", "GIF"}, &Settings::ImageSongColor},
        {{"MGV"}, &Settings::MgvSongColor},
        {{"AGV"}, &Settings::AgvSongColor},
    };
    for (const Row& r : kRows)
        for (const char* code : r.types)
            if (code && t == code) return opt.*r.colour;
    return -1;
}

std::string CutChars(std::string_view utf8, int n) {
    if (n <= 0) return {};
    int chars = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (!IsUtf8Lead(static_cast<unsigned char>(utf8[i]))) continue;
        // Cuts at the first byte of character n + 1, so the continuation bytes of character n are
        // kept. A text of n characters or fewer never gets here and is returned whole.
        if (chars == n) return std::string(utf8.substr(0, i));
        ++chars;
    }
    return std::string(utf8);
}

std::string GridCellText(const Settings& opt, GridFiller filler, const SongEntry& e) {
    const int max = opt.MaxCellChars;
    const bool database = filler == GridFiller::Database || filler == GridFiller::Cache;
    const int mode = opt.GridInfoMode;
    // Lists from folders and the quick list show the title alone, as does a mode outside 0-13.
    if (!database || !opt.ShowInfoLine || mode < 0 || mode > 13) return CutChars(e.Title, max);
    const std::string title = UpperAscii(e.Title);
    std::string info = e.Info;
    std::transform(info.begin(), info.end(), info.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    // Modes 0-11 repeat the four shapes, so mode 5 gives shape 1. Modes 12 and 13 are set apart
    // because the remainder would give 0 and 1 instead of the two-line shapes 2 and 3.
    int shape = mode <= 11 ? mode % 4 : (mode == 12 ? 2 : 3);
    switch (shape) {
    case 0: return CutChars(title + " (" + info + ")", max);
    case 1: return CutChars("(" + info + ")" + title, max);
    // In the two-line shapes max applies to each line by itself; in the one-line shapes it covers
    // title, brackets and info together.
    case 2: return CutChars(title, max) + "\r\n " + CutChars(info, max);
    default: return CutChars(info, max) + "\r\n " + CutChars(title, max);
    }
}

CellIcon GridCellIcon(const Settings& opt, GridFiller filler, const SongEntry& e) {
    if (!opt.ShowKaraokeIcon) return CellIcon::None;
    const bool ytb = UpperAscii(e.Type) == "YTB";
    switch (filler) {
    case GridFiller::Database:
    case GridFiller::QuickList:
        // YouTube is tested first, so such an entry gets that picture whether or not Karaoke is
        // set.
        if (ytb) return CellIcon::YouTube;
        return e.Karaoke ? CellIcon::Karaoke : CellIcon::None;
    case GridFiller::FolderIcons:
        // The demo songs are all karaoke songs.
        return ytb ? CellIcon::YouTube : CellIcon::Karaoke;
    case GridFiller::Folder: return ytb ? CellIcon::YouTube : CellIcon::None;
    case GridFiller::Cache:
        // The preloaded lists give the YouTube picture to karaoke songs only.
        if (!e.Karaoke) return CellIcon::None;
        return ytb ? CellIcon::YouTube : CellIcon::Karaoke;
    default: return CellIcon::None;
    }
}

std::string SelectedEntryCaption(App& app) {
    SongListsState& s = app.lists;
    if (!s.window) return {};
    const SongEntry e = GridCell(s, s.window->GridCol(), s.window->GridRow());
    // A cell without an entry gives just " - ".
    return e.Title + " - " + e.Info;
}

void MarkPlayedEntries(App& app) {
    // With no database song loaded the marks stay as the last fill set them.
    if (app.seq.peers.CurrentSongId == 0) return;
    MarkPlayedEntries(app.lists, app.seq.SongPlayed);
    if (app.lists.window) app.lists.window->GridLooksChanged();
}

namespace {

// Step 5 of OpenSongList: fills the list when it is not the one shown.
bool FillByNumber(App& app, int list) {
    SongListsState& s = app.lists;
    ISongListWindow* w = s.window.get();
    const bool changed = list != s.CurrentSongList;
    auto loading = [&] {
        // Asks for an immediate repaint because the fill that follows runs before this call chain
        // returns.
        if (w) w->SetListNameCaption(Ui(app.core.lang, kUiLoadingSongList), true);
    };
    if (list == kFolderList1 || list == kFolderList2 || list == kDemoSongs) {
        if (changed) {
            loading();
            if (w) w->SetGridVisible(false);
            const bool listed = Aggiornafiles(app, FolderOfList(app, list), list);
            if (w) w->SetGridVisible(true);
            if (!listed) {
                // The next open tries again.
                s.CurrentSongList = kNoList;
                // Returning false keeps OpenSongList from writing the list number over kNoList.
                return false;
            }
        }
        // Outside the changed test, so opening the list already shown brings back a hidden frame.
        if (w) w->SetFrameListVisible(true);
    } else if (list == kQuickList) {
        if (changed) {
            loading();
            if (w) w->SetFrameListVisible(false);
            aggiornaF10(app);
            if (w) w->SetGridVisible(true);
        }
        // After a switch to an empty quick list the frame stays hidden.
        if (w && s.F10Count() > 0) w->SetFrameListVisible(true);
    } else if (IsDatabaseList(list) || list == kWholeDatabase) {
        // The reload flag does not refill the whole-database list and is left set for the next
        // numbered one.
        const bool reload = list != kWholeDatabase && s.SongListNeedsReload;
        if (changed || reload) {
            loading();
            if (w) w->SetFrameListVisible(false);
            // Uses the preloaded lists when that option is on and the DJ panel is hidden,
            // otherwise reads the database.
            if (app.core.opt.PreloadSongLists && !app.shell.view.DjPanelVisible)
                AggiornaFilesPushed(app, list);
            else
                AggiornaFilesDaDB(app, list, {});
            if (list != kWholeDatabase) s.SongListNeedsReload = false;
            if (w) w->SetGridVisible(true);
        }
        if (w && !s.SongListEmpty) w->SetFrameListVisible(true);
    } else {
        return false;
    }
    s.SongGridCols = s.GridCols;
    return true;
}

}  // namespace

void OpenSongList(App& app, int list) {
    SongListsState& s = app.lists;
    if (app.shell.view.MediaExplorerVisible) return;
    // A timer's open during a fill would refill the grid under the fill.
    if (s.SongListFilling) return;
    ISongListWindow* w = s.window.get();
    if (w) w->SetGridRedraw(false);
    if (app.shell.view.PreListenActive) app.shell.commands.Run("PreAscolto.Discard");
    // Stays set while the message box below waits, so an open started meanwhile returns at once.
    // Any return added before the reset at the end would block later opens.
    s.SongListFilling = true;
    if (FillByNumber(app, list)) s.CurrentSongList = list;
    // Tests CurrentSongList, not list: a folder that could not be listed has left kNoList there,
    // so the question comes up for a folder that was read but gave no entries.
    if ((s.CurrentSongList == kFolderList1 || s.CurrentSongList == kFolderList2) && !GridEntryAt(s, 0, 0)) {
        if (w) w->SetFrameListVisible(false);
        const MsgAnswer a = ShowMessage(app.core.services, Ui(app.core.lang, 126), Ui(app.core.lang, 139),
                                        MsgIcon::None, MsgButtons::YesNo);
        if (a == MsgAnswer::Yes) OpenBrws(app, s.CurrentSongList);
    }
    if (w) {
        // Looked up after the fill, as the cell may now hold a different entry or none.
        const SongEntry* cur = GridEntryAt(s, w->GridCol(), w->GridRow());
        w->SetGridSelectionColor(cur ? TypeColor(app.core.opt, cur->Type) : -1);
        w->SearchCtlSongList(list);
    }
    MarkPlayedEntries(app);
    if (w) {
        w->SetLbListCaption(SelectedEntryCaption(app));
        // Pairs with the switch-off at the start, after the fill, the colour and the marks are in
        // place.
        w->SetGridRedraw(true);
        if (w->FrameListVisible()) w->FocusGrid();
        w->Move_barraAccordi();
        // Replaces the loading text; the range test guards the index into SongListNames.
        if (list >= 0 && list < kSongListCount)
            w->SetListNameCaption(s.SongListNames[static_cast<size_t>(list)] + " - " + std::to_string(list), false);
        w->EnableGestureTimer();
        if (app.core.opt.SongListOnMonitor) w->LayoutMonitorSongGrid();
    }
    s.SongListFilling = false;
}

}  // namespace zv
