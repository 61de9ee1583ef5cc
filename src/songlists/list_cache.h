#pragma once
// The preloaded song lists (PreloadSongLists): a snapshot of lists 1-9 and
// 11-40 in memory, so opening a list runs no query. Each song is held once,
// as a compact row whose texts live in one arena; each list is a vector of
// row numbers in its sort order.

#include "song/song_entry.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct App;

struct SongListCache {
    struct Row {
        int64_t id = 0;
        uint32_t title = 0, titleLen = 0;  // offsets into the arena
        uint32_t file = 0, fileLen = 0;
        uint32_t info = 0, infoLen = 0;
        uint8_t list = 0;
        bool karaoke = false;
        char type[3] = {' ', ' ', ' '};
    };
    std::string arena;
    std::vector<Row> rows;
    // Row numbers of each list 0-40 in its order (at most 120,002).
    std::array<std::vector<uint32_t>, 41> lists;

    // SongListCacheCount: the songs cached for a list (0 outside 1-40).
    int Count(int list) const;
    SongEntry Entry(uint32_t row) const;
    // Appends a song to a list.
    void Add(int list, const SongEntry& e);
};

// Builds the cache from the library: one read transaction, a query per list,
// with "Pre-loading the song list n/40" shown for each. A library that cannot
// be read gives an empty cache.
void BuildSongListTable(App& app);
// Fills the grid from the cache: a list 1-40, or 43 (lists 1-9 and 11-40 in
// list order). An empty list sets SongListEmpty and leaves the grid. Returns
// whether it filled.
bool AggiornaFilesPushed(App& app, int list);

}  // namespace zv
