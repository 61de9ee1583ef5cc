#pragma once
// PlaceFile: the safe copy and move of one song file (or its ".cdg"
// companion) into a folder.
//
// A copy is written to a hidden temporary part in the target folder
// (".<name>.<random>.zvpart", created with O_EXCL), in chunks of at most
// 1 MiB with the stop token tested before each chunk, flushed with fsync and
// renamed to its final name; the folder is flushed after the rename. The
// rename never replaces an existing file unless the caller confirmed the
// overwrite. A move on one file system first tries a hard link (the data is
// never copied then) and falls back to a copy where the file system refuses
// links; a move across devices is a copy that is read back and compared with
// the source.
//
// PlaceFile never deletes a source: the caller deletes it once the row that
// names the target is committed (DeletePlacedSource), and only when the
// source is still the file that was placed. A crash at any moment leaves the
// source whole and, at the final name, either nothing new or the complete
// file; a temporary part left behind is removed by the next start through
// the journal the request names, or by the next placement into that folder
// (RemoveLeftoverParts).

#include "platform/fs/write_journal.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace zv::platform::fsops {

inline constexpr std::size_t kPlaceChunkBytes = 1u << 20;  // 1 MiB
inline constexpr const char* kPartSuffix = ".zvpart";

// The identity and state of a source when it was placed: what the deletion
// after the commit compares, so a file changed or replaced since is kept.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    bool valid = false;
};

// Faults and pauses for the tests and the kill driver; production passes
// none. Each fault acts once on the placement it is given to.
struct PlaceFaults {
    // The copy's write fails with ENOSPC once this many bytes were written
    // (negative: never).
    std::int64_t enospcAfterBytes = -1;
    // The copy's write fails with EIO once this many bytes were written.
    std::int64_t eioAfterBytes = -1;
    // Opening the temporary part fails with EACCES.
    bool eaccesOnCreate = false;
    // The hard link of a move fails with EXDEV, as across devices.
    bool exdevOnLink = false;
    // The hard link of a move fails with EPERM, as on vfat or exfat.
    bool epermOnLink = false;
    // The final rename finds the name taken (EEXIST), as when another
    // program created the target meanwhile.
    bool eexistOnRename = false;
    // Called at every named point (kPoint...) with its name; a test may
    // block there, stop the token or kill the process.
    std::function<void(std::string_view point)> pause;
};

// The named points, in the order a copy passes them.
inline constexpr const char* kPointPartCreated = "place.part-created";
inline constexpr const char* kPointChunkWritten = "place.chunk-written";  // after every chunk
inline constexpr const char* kPointPartSynced = "place.part-synced";
inline constexpr const char* kPointRenamed = "place.renamed";  // final name in place, folder not yet flushed
inline constexpr const char* kPointFolderSynced = "place.folder-synced";
inline constexpr const char* kPointLinked = "place.linked";  // a move's hard link made

enum class PlaceMode { Copy, Move };

enum class PlaceStatus {
    Placed,        // the file is complete at the target
    SameFile,      // the target is the source (or another name of it): nothing was written
    TargetExists,  // a file is at the target and no overwrite was confirmed: nothing was written
    Stopped,       // the stop token ended a copy: no part left, target unchanged
    SourceChanged, // the source changed while it was copied: refused, target unchanged
    Failed,        // an error (errorCode, message): no part left, target unchanged
};

// Where a placement records its part and its copy before it makes either
// (write_journal.h), so the next start removes them when a kill leaves them
// without the row they were made for.
struct PlaceJournal {
    WriteJournal* journal = nullptr;  // none: nothing recorded
    std::string library;              // the library the row goes into
    std::string rowFile;              // the File of that row
};

struct PlaceRequest {
    std::filesystem::path source;
    std::filesystem::path target;
    PlaceMode mode = PlaceMode::Copy;
    bool overwrite = false;  // the caller confirmed replacing an existing target
    std::stop_token stop;
    const PlaceFaults* faults = nullptr;
    PlaceJournal journal;
};

struct PlaceResult {
    PlaceStatus status = PlaceStatus::Failed;
    int errorCode = 0;     // errno of the failure
    std::string message;   // the system's message for errorCode ("" otherwise)
    bool linked = false;   // a move made by a hard link (same inode at the target)
    bool verified = false; // a cross-device copy read back and compared
    bool sameEntry = false;  // SameFile: source and target are one directory entry
    FileStamp source;      // the source as it was placed (for DeletePlacedSource)
    bool ok() const { return status == PlaceStatus::Placed || status == PlaceStatus::SameFile; }
};

// True when a file (anything but a folder) is at path; symlinks followed.
bool TargetExists(const std::filesystem::path& path);

// The stamp of a regular file; .valid false when it cannot be read.
FileStamp StampOf(const std::filesystem::path& path);

// Places one file. Never deletes the source (see above).
PlaceResult PlaceFile(const PlaceRequest& request);

// Deletes a moved source after its target is registered, only when it is
// still the file that was placed (same device, inode, size and modification
// time). False with the reason when it was not deleted; the file then stays.
bool DeletePlacedSource(const std::filesystem::path& source, const FileStamp& stamp,
                        std::string* reason = nullptr);

// Removes the temporary parts a crash left in folder (hidden names ending
// kPartSuffix). Returns how many were removed.
int RemoveLeftoverParts(const std::filesystem::path& folder);

// True when folder exists, is a folder and a file can be created in it.
bool FolderWritable(const std::filesystem::path& folder);

}  // namespace zv::platform::fsops
