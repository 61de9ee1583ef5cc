#pragma once
// The import run: files, folders or one YouTube item into the song library.
//
// A run is one ImportRequest, a snapshot of everything the import window and
// the options hold when Import is pressed, executed by RunImport. ImportJob
// runs it on a worker thread (std::jthread) with its own write connection;
// the worker never touches a widget or another subsystem's state. What the
// window sees comes through IImportUi on the UI thread: progress as queued
// calls at most 20 a second, the overwrite question as a blocking round trip
// for the worker only (a stop withdraws it and counts as No), and the end
// with its ImportReport.
//
// Rows are added in chunks of 1,000: the worker checks, places and collects
// a chunk's rows, then writes them in one BEGIN IMMEDIATE transaction, so
// the library's write lock is held only for the inserts. A moved file's
// source is deleted only after the chunk holding its row is committed, and
// only when it is still the file that was placed. A stop commits the chunk
// in progress; a failed commit rolls back that chunk and ends the run.

#include "core/services.h"
#include "library/file_check.h"
#include "library/import/import_walk.h"
#include "platform/fs/place_file.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv {
struct App;
struct LanguageState;
namespace platform {
class MonotonicClock;
}
}  // namespace zv

namespace zv::library {

inline constexpr int kImportChunkRows = 1000;
// A run of at least this many files checks them on a pool of threads, one
// per core and at most kImportMaxCheckWorkers (not with the duplicate test).
inline constexpr int kImportPoolMinFiles = 256;
inline constexpr unsigned kImportMaxCheckWorkers = 8;
// A run of at least this many files (or any into an empty library) writes
// with the index upkeep suspended and builds the indexes once at its end.
inline constexpr int kImportBulkRows = 5000;
inline constexpr int kImportProgressPerSecond = 20;
// Title, Interpreter and Author are cut at this many code points.
inline constexpr int kImportTextLimit = 255;

// UiText slots of the run's own boxes (this subsystem's range).
inline constexpr int kUiCopyFolderNotAvailable = 1114;  // "Copy folder not available: "
inline constexpr int kUiDatabaseWriteFailed = 1115;     // "Database write failed: "
inline constexpr int kUiSongsBeforeFailure = 1116;      // "Songs imported before the failure: "

enum class ImportKind {
    Files,    // the chosen paths: one path, or a folder followed by file names
    Folders,  // every file matching the pattern in each chosen folder
    YouTube,  // one YouTube item handed over by its opener
};

// A YouTube item as its opener hands it over.
struct YouTubeItem {
    std::string reference;  // the video reference
    std::string title, artist, author, key;
};

// Everything a run needs, taken on the UI thread when Import is pressed.
struct ImportRequest {
    ImportKind kind = ImportKind::Files;
    // ImportPathList: one element (a file's full path), or a folder followed
    // by plain file names (the multi-select dialog's shape).
    std::vector<std::string> paths;
    // Folder import: the chosen folders in list order, and the type pattern
    // ("*.mid;*.kar", "" for every file).
    std::vector<std::string> folders;
    std::string pattern;
    YouTubeItem item;

    int targetList = 1;           // 1 to 9 or 11 to 40
    bool copyTo = false;          // CopyIn "Copy TO"
    bool moveFiles = false;       // AndDel "..and delete (MOVE)"
    std::string copyFolder;       // LabelCopyPath
    bool nameAsTitle = false;     // CheckNomeTitolo
    bool singerFromFolder = false;  // CheckFolderInt
    bool quickCheck = true;       // CheckCheck
    bool skipExisting = false;    // CheckDuplicato
    bool groove = false;          // the import panel's groove box (MGV, AGV)
    std::string muteList;         // labelCH, "2,10": ChOff of MID and KAR rows
};

// What the per-file check found for one path (the shared result record).
struct CheckedFile {
    FileCheckResult result;     // status, title, artist, karaoke, tempo, author, type
    std::string key = "-   ";   // FileCheckKey: 4 characters
    std::string invalidLine;    // the file's line in ImportLogInvalid, "" for none
    std::string existingLine;   // the file's line in ImportLogExisting, "" for none
    // A ".ytb" file: the video reference it holds (unscrambled, trimmed) and
    // its line 4 (the key), "" when it has none.
    std::string ytbReference;
    std::string ytbKey;
};

// The per-file check as the run uses it, one per run and worker.
class IImportCheck {
public:
    virtual ~IImportCheck() = default;
    virtual CheckedFile Check(const std::string& path) = 0;
    // A row naming storedFile was added in this run (the duplicate test sees
    // rows of its own run).
    virtual void Added(const std::string& storedFile) = 0;
};

// How a run ended.
enum class ImportEnd {
    Completed,              // every path handled
    Stopped,                // a stop: the rows done are committed, no count message
    CopyFolderUnavailable,  // the copy folder is missing or not writable: nothing ran
    CommitFailed,           // a chunk could not be written: the chunks before it stay
    LibraryUnavailable,     // the library could not be opened for writing: nothing ran
};

struct ImportReport {
    ImportEnd end = ImportEnd::Completed;
    ImportKind kind = ImportKind::Files;
    int targetList = 1;
    int imported = 0;          // ImportedCount: rows committed by this run
    int handled = 0;           // paths looked at (progress value at the end)
    bool singlePath = false;   // a file import of one path (its own message)
    std::string invalidLog;    // ImportLogInvalid: path + "*  - " + reason, CR LF each
    std::string existingLog;   // ImportLogExisting: path + CR LF each
    std::string failure;       // the database's message, or the unavailable folder
    std::vector<std::int64_t> ids;  // the IDs of the committed rows, in order
};

// The window's side of a run, called on the UI thread only.
struct ImportProgress {
    std::string path;  // LabelInfoWait: the file being handled
    int value = 0;     // ProgressBarImport
    int maximum = 0;   // 0 while a folder import is still listing
};

class IImportUi {
public:
    virtual ~IImportUi() = default;
    virtual void ShowImportProgress(const ImportProgress& progress) = 0;
    // "Existing file, overwrite?" for target; true for Yes.
    virtual bool AskOverwrite(const std::string& target) = 0;
    virtual void ImportFinished(const ImportReport& report) = 0;
};

// The run's side of the outside world; RunImport calls these on its own
// thread. ImportJob supplies them from IImportUi.
struct ImportCalls {
    std::function<void(const ImportProgress&)> progress;  // already throttled by the caller
    std::function<bool(const std::string& target)> askOverwrite;
};

// The run's named points, for the kill driver and the stop tests.
namespace importpoints {
inline constexpr const char* kFileStart = "import.file-start";        // before each path
inline constexpr const char* kBeforeCommit = "import.before-commit";  // chunk placed, BEGIN not yet run
inline constexpr const char* kInCommit = "import.in-commit";          // rows inserted, COMMIT not yet run
inline constexpr const char* kAfterCommit = "import.after-commit";    // committed, no source deleted yet
inline constexpr const char* kDeleting = "import.deleting";           // before each source deletion
}  // namespace importpoints

// What a run reads besides its request.
struct ImportEnv {
    std::filesystem::path libraryFile;
    // The per-file check of this run, given the run's own connection.
    std::function<std::unique_ptr<IImportCheck>(SQLite::Database& db, const ImportRequest& request)> makeCheck;
    // The rule a stored video reference passes.
    std::function<bool(const std::string& reference)> validVideoReference;
    // The folder import's listing of one folder: the matching files' full
    // paths in hand-over order (the walk's import mode).
    std::function<CollectedFiles(const std::string& folder, const std::string& pattern,
                                 const std::atomic<bool>& stop)>
        collectFiles;
    const platform::fsops::PlaceFaults* faults = nullptr;
    std::function<void(std::string_view point)> point;
    // Threads that check the files: 0 as the run's size calls for
    // (CheckWorkersFor), 1 one after the other, more a pool of that size
    // (never with the duplicate test).
    int checkWorkers = 0;
};

// The threads a run of `total` files checks them on when nothing is asked:
// one per core, at most kImportMaxCheckWorkers, for a run of at least
// kImportPoolMinFiles files without the duplicate test; else 1.
int CheckWorkersFor(const ImportRequest& request, int total);

// The paths a file import handles, in order: the one path, or the folder
// joined with each handed-over name. Names that are not plain (empty, "."
// "..", or holding a separator) get a line in invalidLog and are dropped.
std::vector<std::string> FileImportPaths(const std::vector<std::string>& paths, std::string& invalidLog);

// Where "Copy TO" puts source: the copy folder, "/" and the source's own
// name. "" when the name could leave the folder (empty, "." or "..").
std::string CopyTarget(const std::string& copyFolder, const std::string& source);

// Runs one import in the calling thread (the worker's body; the tests and
// the kill driver call it directly).
ImportReport RunImport(const ImportRequest& request, const ImportEnv& env, const ImportCalls& calls,
                       std::stop_token stop);

// Posts a call to the UI thread.
using UiPoster = std::function<void(std::function<void()>)>;
// The production poster: a queued call on the Qt application object.
UiPoster QtUiPoster();

// One run on a worker thread.
class ImportJob {
public:
    ImportJob(ImportRequest request, ImportEnv env, IImportUi& ui, UiPoster post,
              const platform::MonotonicClock& clock);
    // Stops and joins; the report is dropped when it was not delivered.
    ~ImportJob();
    ImportJob(const ImportJob&) = delete;
    ImportJob& operator=(const ImportJob&) = delete;

    void Start();
    // CMDSTOP: the worker stops before the next file, within 1 MiB of a copy.
    void RequestStop();
    // Stops, waits for the worker (its rows committed) and delivers the
    // report at once when it was not delivered yet.
    void StopAndWait();
    bool Running() const { return running_.load(); }
    // The run is over and its report was given to the window.
    bool Delivered() const;

private:
    void Deliver(const ImportReport& report);
    void Progress(const ImportProgress& p, bool force);
    bool Ask(const std::string& target, std::stop_token stop);

    struct Shared;
    ImportRequest request_;
    ImportEnv env_;
    IImportUi& ui_;
    UiPoster post_;
    const platform::MonotonicClock& clock_;
    std::shared_ptr<Shared> shared_;
    std::atomic<bool> running_{false};
    std::jthread thread_;
};

// ---- The running program ---------------------------------------------------

// What the tests and the kill driver change in the running program's runs
// (app.imp.overrides); production leaves it empty.
struct ImportEnvOverrides {
    std::function<std::unique_ptr<IImportCheck>(SQLite::Database& db, const ImportRequest& request)> makeCheck;
    std::function<CollectedFiles(const std::string& folder, const std::string& pattern,
                                 const std::atomic<bool>& stop)>
        collectFiles;
    platform::fsops::PlaceFaults faults;
    bool injectFaults = false;
    std::function<void(std::string_view point)> point;
    UiPoster post;  // empty: QtUiPoster()
};

// The environment of a run in the running program: its library file, the
// program's check (with a snapshot of the options taken now), the walk, and
// the overrides of app.imp.
ImportEnv AppImportEnv(App& app, const ImportRequest& request);

// Starts a run on the library of app with the program's check and walk;
// false (nothing started) while another run is in progress or the library
// is being replaced.
bool StartImport(App& app, ImportRequest request, IImportUi& ui);
// A run is in progress.
bool ImportInProgress(const App& app);
// CMDSTOP.
void RequestImportStop(App& app);
// Closing the database window, replacing the library, leaving the program:
// stop, commit the rows done, then return.
void StopImportAndWait(App& app);

// The boxes at the end of a run, in order: the count message (a completed
// run), then "Error!" with the invalid files, then the existing files; or the
// copy folder's or the failed commit's box.
struct ImportMessage {
    std::string title;
    std::string text;
    MsgIcon icon = MsgIcon::None;
    bool fileList = false;  // text is a list of files, one a line
};
std::vector<ImportMessage> ImportEndMessages(const ImportReport& report, const LanguageState& lang);

// "Existing file, overwrite?" CR LF 'target'.
std::string OverwriteQuestion(const LanguageState& lang, const std::string& target);

}  // namespace zv::library
