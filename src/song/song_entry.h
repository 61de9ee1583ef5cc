#pragma once
// One entry of a song list: what the grid shows and the running order loads.

#include <cstdint>
#include <string>

namespace zv {

struct SongEntry {
    std::string Title;
    std::string File;    // the path to play; a CD+G song's MP3, a YouTube item's reference
    std::string Type;    // three-character type code ("MID", "mp3", ...), blanks for none
    int64_t ID = 0;      // database song, 0 for a plain file
    bool Karaoke = false;  // the song has karaoke lyrics ("Y" in the database)
    std::string Info = {};  // the grid's second text (artist, author, tempo, ...) as the options choose
    int ListNo = 0;      // the database list the song belongs to; 0 for a plain file
};

}  // namespace zv
