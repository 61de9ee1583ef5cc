#pragma once
// The folder walk's import mode: the sub-folders of the import panel's scan
// (ListFoldersForImport) and the files of one chosen folder for the folder
// import (CollectFilesForImport), both on the shared WalkFolders.
//
// A folder's listing is taken whole before any file of it is handed over,
// so a copy placed into a walked folder is never listed again. Files come
// pattern part by pattern part ("*.mid;*.kar": the MIDI files first), each
// part's files in case-folded name order; a file matching two parts comes
// once. Patterns match without regard to case.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::library {

struct CollectedFiles {
    std::vector<std::string> files;       // full paths, in hand-over order
    std::vector<std::string> unreadable;  // the folder, when it could not be read
    bool stopped = false;
};

// The files of `folder` (not of its sub-folders) matching `pattern`
// (";"-joined "*.ext" parts, "" or "*.*" for every file).
CollectedFiles CollectFilesForImport(const std::string& folder, const std::string& pattern,
                                     const std::atomic<bool>& stop);

// Every sub-folder below `folder`, depth first, each folder before its own
// sub-folders, handed to addFolder in that order (the caller has put the
// starting folder first). Hidden folders and links to folders are not
// entered; unreadable folders are skipped and returned.
std::vector<std::string> ListFoldersForImport(const std::string& folder, const std::atomic<bool>& stop,
                                              const std::function<void(const std::string& folder)>& addFolder);

// The parts of a pattern as lower-case extensions in pattern order; "*"
// for a part that takes every file. Parts of other forms are dropped.
std::vector<std::string> PatternParts(std::string_view pattern);

}  // namespace zv::library
