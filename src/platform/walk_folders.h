#pragma once
// The recursive half of the file-system listing, shared by the media explorer
// and the library import: a walk below one folder that hands the matching
// files (and, on request, the folders it enters) to a sink in batches.
//
// What is listed:
//   - depth first: a folder's own entries come before its sub-folders, and the
//     sub-folders go in case-folded name order (the exact name breaks ties);
//     a folder's files are in the same order among themselves;
//   - regular files and links to regular files whose extension is in the set,
//     compared without regard to case; each file once; nothing is ever opened;
//   - FIFOs, sockets and devices are never listed;
//   - links to folders are not followed, a folder already seen (same device
//     and inode, as through a bind mount) is not entered twice, and pseudo file
//     systems (proc, sysfs, devtmpfs, devpts, cgroup, debugfs, tracefs, ...)
//     are not entered;
//   - dot folders are not entered, dot files are files like any other; names
//     that are not valid UTF-8 or hold control characters are skipped, since
//     nothing downstream can show or store them;
//   - a folder that cannot be read is skipped and named in the summary;
//   - at `cap` reported entries the walk ends as if stopped.
//
// The stop flag belongs to the caller; the walk tests it before every
// directory entry, so a stop is honoured at once even inside one huge folder.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace zv::platform {

// The extensions a walk lists, built from a pattern text such as
// "*.mid;*.kar;". Extensions are kept in ASCII lower case without the dot.
struct ExtensionSet {
    bool all = false;                     // "*.*", "*" or an empty pattern: every file
    std::vector<std::string> extensions;  // unique, in the pattern's order

    bool Matches(std::string_view fileName) const;
    bool Empty() const { return !all && extensions.empty(); }
};

// Splits at ";" and takes each part of the form "*.ext" (blanks around a part
// are ignored, the case of ext is not kept). "*.*" and "*" mean every file, as
// does a pattern with no part at all ("" or ";;"). Parts of any other form
// ("a*.mid", "*.m?d", "*.", "mid") are ignored, so a pattern made only of them
// matches nothing.
ExtensionSet ParseExtensionPattern(std::string_view pattern);

// One entry the walk reports: name and full path, both UTF-8.
struct WalkRow {
    std::string name;
    std::string path;
    bool isFolder = false;  // only with WalkOptions::listFolders
};

enum class WalkEnd {
    Completed,  // every reachable folder was walked
    Stopped,    // the stop flag (or the thread's stop request) ended it
    Capped,     // `cap` entries were reported
};

struct WalkSummary {
    WalkEnd end = WalkEnd::Completed;
    std::size_t rows = 0;     // entries reported
    std::size_t folders = 0;  // folders opened and read (the root included)
    std::vector<std::string> unreadable;  // folders that could not be read (the root included)
};

// Receives what a walk finds. Called on the walking thread: a sink for a
// window posts each call to its thread (see PostingWalkSink in
// walk_folders_qt.h). Progress names the folder being walked, at most once
// per WalkOptions::progressInterval. Finished is called exactly once, last.
class IWalkSink {
public:
    virtual ~IWalkSink() = default;
    virtual void Rows(std::vector<WalkRow> batch) = 0;
    virtual void Progress(const std::string& folder) = 0;
    virtual void Finished(const WalkSummary& summary) = 0;
};

// Opens one folder for reading. The real one builds a directory iterator;
// tests replace it to fail a folder with "permission denied" (they may run as
// root, where permission bits deny nothing) and to see which folders open.
using DirectoryOpener =
    std::function<std::error_code(const std::filesystem::path& folder, std::filesystem::directory_iterator& out)>;
DirectoryOpener RealDirectoryOpener();

// Called with every directory entry before the walk looks at it (and before
// its test of the stop flag), so a test can stop the walk at a chosen entry.
using WalkEntryVisitor = std::function<void(const std::filesystem::path& entry)>;

inline constexpr std::size_t kWalkRowCap = 1'000'000;

struct WalkOptions {
    bool recursive = true;       // false: the root folder alone
    bool listFiles = true;       // report matching files
    bool listFolders = false;    // report each sub-folder as it is entered
    std::size_t minNameChars = 0;  // files whose names have fewer characters are skipped
    std::size_t cap = kWalkRowCap;
    std::size_t batchSize = 512;
    // Progress and a pending batch go out at least this often while the walk
    // runs; zero reports every folder.
    std::chrono::milliseconds progressInterval{100};
    DirectoryOpener opener;       // empty: RealDirectoryOpener()
    WalkEntryVisitor visitEntry;  // empty: none
};

// Walks on the calling thread and returns when the walk ends; the summary is
// the one given to sink.Finished. A stop request on `token` acts as `stop`.
WalkSummary WalkFoldersHere(const std::filesystem::path& root, const ExtensionSet& extensions, IWalkSink& sink,
                            const std::atomic<bool>& stop, const WalkOptions& options = {},
                            std::stop_token token = {});

// Starts the walk on its own thread. The sink and the stop flag must outlive
// the returned thread; destroying the thread (or request_stop on it) stops the
// walk and waits for it, so a caller that drops the thread before starting the
// next walk runs one walk at a time.
std::jthread WalkFolders(std::filesystem::path root, ExtensionSet extensions, IWalkSink& sink,
                         const std::atomic<bool>& stop, WalkOptions options = {});

}  // namespace zv::platform
