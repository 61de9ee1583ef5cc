#pragma once
// COPY_IMPORT and copyCDG: how the import puts a file into the "Copy TO"
// folder, and its ".cdg" companion after it, on top of PlaceFile.
//
// A target that exists brings the overwrite question, whatever it holds,
// also when the copy folder is the file's own folder; No changes nothing
// and lists the target among the existing files. Source and target are
// told apart by device and inode, never by spelling. Nothing is deleted
// here: a move's sources are handed back, to be deleted once the row that
// names the target is committed.

#include "platform/fs/place_file.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace zv::library {

// A source to delete after the commit, as it was when placed.
struct PlacedSource {
    std::string path;
    platform::fsops::FileStamp stamp;
};

// The ".cdg" files of the folders a run reads, each folder listed once, so
// the companion of every file is found without regard to case without a
// directory scan per file. A name found here is checked on disk again.
class CompanionIndex {
public:
    // base + ".cdg", any case; several spellings: the first by name.
    std::optional<std::filesystem::path> Find(const std::string& base);

private:
    // folder -> (case-folded name -> name)
    std::unordered_map<std::string, std::map<std::string, std::string>> folders_;
};

struct CopyImportResult {
    bool placed = false;  // the file is at the target: its row may be added
    std::vector<PlacedSource> deleteAfterCommit;
    std::string invalidLines;   // path + "*  - " + reason + CR LF, each
    std::string existingLines;  // target + CR LF (a declined or lost overwrite)
};

// COPY_IMPORT(source, target): copies (move false) or moves the file, then
// its companion. askOverwrite is the Yes/No question for an existing target
// (a stop answers No).
CopyImportResult COPY_IMPORT(const std::string& source, const std::string& target, bool move,
                             const std::function<bool(const std::string& target)>& askOverwrite,
                             std::stop_token stop = {}, const platform::fsops::PlaceFaults* faults = nullptr,
                             CompanionIndex* companions = nullptr,
                             const platform::fsops::PlaceJournal& journal = {});

// copyCDG(sourceBase, targetBase, move): the ".cdg" of sourceBase (found
// without regard to case) to targetBase + ".cdg", without a question; a copy
// replaces an existing ".cdg", a move never does (listed instead). Nothing
// happens when there is no companion.
// journal: where the companion's copy is recorded (its row is the one of
// the file it follows).
void copyCDG(const std::string& sourceBase, const std::string& targetBase, bool move, CopyImportResult& into,
             std::stop_token stop = {}, CompanionIndex* companions = nullptr,
             const platform::fsops::PlaceJournal& journal = {});

}  // namespace zv::library
