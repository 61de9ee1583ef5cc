#include "songlists/song_grid.h"

#include "songlists/songlists_state.h"

#include <algorithm>
#include <cctype>

namespace zv {

namespace {

size_t CellIndex(const SongListsState& s, int col, int row) {
    return static_cast<size_t>(col) * static_cast<size_t>(s.RowsPerColumn) + static_cast<size_t>(row);
}

std::string TitleOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string TypeOf(const std::string& path) {
    std::string t = path.size() >= 3 ? path.substr(path.size() - 3) : std::string("   ");
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

}  // namespace

void RecreateSongGrid(SongListsState& s, int columns, int rowsPerColumn) {
    s.Columns = std::max(1, columns);
    s.RowsPerColumn = std::max(1, rowsPerColumn);
    const size_t cells = static_cast<size_t>(s.Columns) * static_cast<size_t>(s.RowsPerColumn);
    s.SongGrid.assign(cells, SongEntry{});
    s.PlayedMark.assign(cells, false);
}

SongEntry GridCell(const SongListsState& s, int col, int row) {
    if (col < 0 || row < 0 || col >= s.Columns || row >= s.RowsPerColumn) return {};
    const size_t i = CellIndex(s, col, row);
    return i < s.SongGrid.size() ? s.SongGrid[i] : SongEntry{};
}

int CountGridSongs(const SongListsState& s) {
    return static_cast<int>(
        std::count_if(s.SongGrid.begin(), s.SongGrid.end(), [](const SongEntry& e) { return e.File.size() > 3; }));
}

int MarkPlayedEntries(SongListsState& s, const std::set<std::int64_t>& played) {
    s.PlayedMark.assign(s.SongGrid.size(), false);
    int marked = 0;
    for (size_t i = 0; i < s.SongGrid.size(); ++i)
        if (s.SongGrid[i].ID != 0 && played.count(s.SongGrid[i].ID)) {
            s.PlayedMark[i] = true;
            ++marked;
        }
    return marked;
}

bool AddToQuickList(SongListsState& s, const std::string& path) {
    if (s.QuickList.size() >= kQuickListCap) return false;
    s.QuickList.push_back(SongEntry{TitleOf(path), path, TypeOf(path), 0});
    if (s.CurrentSongList == kQuickList) OpenSongList(s, kQuickList);
    return true;
}

void OpenSongList(SongListsState& s, int list) {
    // Only the lists up to the quick list open here; the others' contents
    // come from the song-list work.
    if (list < 0 || list > kQuickList) return;
    s.CurrentSongList = list;
    if (list != kQuickList) return;
    // The grid grows by whole columns to hold the whole quick list.
    const size_t rows = static_cast<size_t>(s.RowsPerColumn);
    const size_t needed = (s.QuickList.size() + rows - 1) / rows;
    RecreateSongGrid(s, std::max(s.Columns, static_cast<int>(needed)), s.RowsPerColumn);
    std::copy(s.QuickList.begin(), s.QuickList.end(), s.SongGrid.begin());
}

}  // namespace zv
