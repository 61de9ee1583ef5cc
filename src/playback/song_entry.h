#pragma once
// One entry of a song list: what the grid shows and the running order loads.

#include <cstdint>
#include <string>

namespace zv {

struct SongEntry {
    std::string Title;
    std::string File;
    std::string Type;    // three-letter type code ("MID", "MP3", ...), blanks for none
    int64_t ID = 0;      // database song, 0 for a plain file
};

}  // namespace zv
