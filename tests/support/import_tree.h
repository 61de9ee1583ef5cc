#pragma once
// make_import_tree: a folder tree of every kind of file the import takes,
// with a manifest of what each file holds (its track name, tags, lyrics,
// companion, .ytb lines), so a test or the benchmark can work out every row
// on its own. Files come from the media fixture writers (SMF bytes, WAV
// headers, MP3 frames with ID3v2.3 tags).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zv::test {

struct ImportTreeFile {
    std::string path;        // full path
    std::string extension;   // upper case, as the check's kind table reads it ("MID", "YTB")
    std::string trackName;   // MID/KAR: the first track name ("" none)
    int bpm = 0;             // MID/KAR: the tempo the file holds
    bool lyrics = false;     // MID/KAR: lyric events; MP3: none are written
    std::string tagTitle, tagArtist, tagComposer;  // MP3: ID3v2.3 tags
    bool cdg = false;        // MP3: a ".cdg" companion beside it
    std::vector<std::string> ytbLines;  // YTB: lines 1..4 (title, artist, author, key)
    std::string ytbReference;           // YTB: the video reference (line 0 unscrambled)
};

struct ImportTreeShape {
    int files = 160;
    std::uint64_t seed = 1;
    int perFolder = 100;
    // The test mix: every kind in turn with awkward names (blanks, "'",
    // accents, a path over 300 characters, a four-character ".mid"). Off:
    // the benchmark's mix (30 % MIDI a third with lyrics, 5 % KAR, 45 % MP3 a
    // tenth with a .cdg, 5 % WAV, 15 % the other kinds).
    bool everyKind = true;
};

// Writes the tree under root (three folder levels, perFolder files a
// folder) and returns the manifest in creation order.
std::vector<ImportTreeFile> MakeImportTree(const std::filesystem::path& root, const ImportTreeShape& shape);

}  // namespace zv::test
