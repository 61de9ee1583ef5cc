/*
 * Runs the library's open, save, new, backup, restore and merge commands, one at a time. A command
 * asks its questions on the calling thread, hands the file work to env_.runner and finishes in a
 * done callback. Open, new, restore and merge go through RunReplacement, which builds a staging
 * file while the library is busy, then closes, swaps and reopens in SwapIn; save and backup write
 * a copy and leave the live file in place. Begin sets running_, and each path after a successful
 * Begin has to reach End, or later commands stay refused. The done callbacks capture this, so the
 * object must outlive a running job.
 */
#include "database/file_commands.h"
#include "database/view_options.h"

#include "core/dialog_service.h"
#include "core/helpers.h"
#include "core/hook_check.h"
#include "core/language.h"
#include "core/services.h"
#include "database/file_format.h"
#include "database/schema.h"
#include "database/song_db.h"
#include "platform/db/text_fold.h"
#include "platform/legacydb/legacy_table_reader.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <sys/stat.h>

namespace zv {

namespace fs = std::filesystem;

namespace {

// Slots that Text() hands to Ui(), so each number has to match the language table. The first three
// serve as box titles, the rest as questions and messages.
constexpr int kUiError = 123;
constexpr int kUiWarning = 126;
constexpr int kUiInfo = 128;
constexpr int kUiAlreadyExists = 157;
constexpr int kUiBackupRecommended = 172;
constexpr int kUiSaveNow = 173;
constexpr int kUiCreateNew = 174;
constexpr int kUiOverwrite = 245;
constexpr int kUiSaved = 247;
constexpr int kUiSaveFailed = 276;
constexpr int kUiBackupNow = 318;
constexpr int kUiBackupDone = 320;
constexpr int kUiRestoreQuestion = 321;
constexpr int kUiRestored = 322;
constexpr int kUiNoBackup = 323;

// Captions of the dialog's filter entry only; the pattern that selects files is set in
// LibraryDialog, so changing the extension here alone changes nothing but the wording.
const char* const kOpenFilter = "Zavora Database  (*.zv6pro)";
const char* const kMergeFilter = "Zavora  Database  (*.zv6pro)";

// The folder is taken from fileName's parent, while r.fileName keeps the full path. Open and merge
// pass the live file here, save passes its suggested name.
FileDialogRequest LibraryDialog(const char* caption, const fs::path& fileName) {
    FileDialogRequest r;
    r.filters.push_back({caption, "*.zv6pro"});
    r.folder = fileName.parent_path().string();
    r.fileName = fileName.string();
    return r;
}

// A chosen name is there when anything answers to it, a dangling or looping
// symlink included (which is then refused as unreadable, not ignored).
bool Present(const fs::path& p) {
    // symlink_status looks at the link itself, not its target. When the status can't be read at
    // all, the result counts as not there and no exception leaves the function.
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

// Pairs each callback with its qualified name for the checker. A hook added to the struct needs
// its own line here, since nothing else ties the two lists together.
void FileCommandHooks::Check(HookCheck& c) const {
    c("FileCommandHooks.CloseLibrary", CloseLibrary);
    c("FileCommandHooks.ReopenLibrary", ReopenLibrary);
    c("FileCommandHooks.SetLibraryBusy", SetLibraryBusy);
    c("FileCommandHooks.LibraryReplaced", LibraryReplaced);
    c("FileCommandHooks.MousePause", MousePause);
    c("FileCommandHooks.MouseReady", MouseReady);
    c("FileCommandHooks.LabelInfoWait", LabelInfoWait);
    c("FileCommandHooks.LockDatabaseWindow", LockDatabaseWindow);
    c("FileCommandHooks.SetGridVisible", SetGridVisible);
    c("FileCommandHooks.SuspendGridDrawing", SuspendGridDrawing);
    c("FileCommandHooks.RefreshList", RefreshList);
    c("FileCommandHooks.AddSongListName", AddSongListName);
    c("FileCommandHooks.ShowDatabaseStats", ShowDatabaseStats);
    c("FileCommandHooks.ClearGridSelection", ClearGridSelection);
    c("FileCommandHooks.SetSelectionViewMode", SetSelectionViewMode);
    c("FileCommandHooks.ShowDbName", ShowDbName);
    c("FileCommandHooks.CurrentDbName", CurrentDbName);
    c("FileCommandHooks.SetCurrentDbName", SetCurrentDbName);
    c("FileCommandHooks.SaveViewOptions", SaveViewOptions);
}

// The app object is the context of the queued call, so done runs in the thread app lives in, after
// work has returned. The calling command therefore returns to its caller while its job is still
// going.
DbJobRunner ThreadDbJobRunner() {
    return [](std::function<void()> work, std::function<void()> done) {
        QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done)] {
            work();
            QCoreApplication* app = QCoreApplication::instance();
            if (app) QMetaObject::invokeMethod(app, done, Qt::QueuedConnection);
        });
    };
}

// Here done has finished before the runner returns, so a command is completely over, End included,
// when its method returns.
DbJobRunner InlineDbJobRunner() {
    return [](std::function<void()> work, std::function<void()> done) {
        work();
        done();
    };
}

// --- the library's schema code and SongDb ------------------------------------------

namespace {

// A step of the schema code as the copies take it: false with the reason
// instead of an exception.
template <class Step>
bool Guarded(std::string* error, Step&& step) {
    // Catches what derives from std::exception and turns its text into the reason. error may be
    // null, in which case only the false result tells of the failure.
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace

// Wraps the schema functions so that creating and changing upkeep report through a bool and a
// reason, as Guarded does. check has another form: an empty string means the schema passed, any
// other text is the reason it did not.
LibrarySchema OurLibrarySchema() {
    LibrarySchema s;
    s.create = [](SQLite::Database& db, std::string* error) { return Guarded(error, [&] { CreateSchema(db); }); };
    s.check = [](SQLite::Database& db) -> std::string {
        const SchemaCheck c = CheckSchema(db);
        return c.ok ? std::string() : c.reason;
    };
    s.registerFunctions = [](sqlite3* db) { platform::db::RegisterTextFold(db); };
    s.suspendUpkeep = [](SQLite::Database& db, std::string* error) {
        return Guarded(error, [&] { SuspendBulkUpkeep(db); });
    };
    s.restoreUpkeep = [](SQLite::Database& db, long long afterId, std::string* error) {
        return Guarded(error, [&] { RestoreBulkUpkeep(db, afterId); });
    };
    return s;
}

// Fills the four library hooks and leaves the window's hooks as they are. The lambdas keep a
// pointer to db, so db must outlive them, while mainFile is copied into the reopen hook.
void InstallSongDbHooks(SongDb& db, const fs::path& mainFile, FileCommandHooks& hooks) {
    SongDb* songDb = &db;
    // close() gives no result to pass on, so this hook reports success each time and leaves the
    // error text untouched.
    hooks.CloseLibrary = [songDb](std::string*) {
        songDb->close();
        return true;
    };
    hooks.ReopenLibrary = [songDb, mainFile](std::string* error) { return songDb->bind(mainFile, error); };
    hooks.SetLibraryBusy = [songDb](bool busy) { songDb->setBusy(busy); };
    hooks.LibraryReplaced = [songDb] { songDb->runReplacedHooks(); };
}

// Missing ops and runner get working defaults, so later code calls them unchecked. The default
// runner works in the caller's thread, which would block a window during a long copy. services has
// no default, and the message boxes dereference it.
FileCommands::FileCommands(FileCommandsEnv env, FileCommandHooks hooks)
    : env_(std::move(env)), hooks_(std::move(hooks)) {
    if (!env_.ops) env_.ops = std::make_shared<PosixDbFileOps>();
    if (!env_.runner) env_.runner = InlineDbJobRunner();
}

// Without a language state the boxes still appear, with empty text in place of the translations.
std::string FileCommands::Text(int slot) const {
    static const std::string kNone;
    return env_.lang ? Ui(*env_.lang, slot) : kNone;
}

fs::path FileCommands::BackupPath() const { return env_.programFolder / kBackupFileName; }

// Gate for the commands. A refusal shows the box and changes nothing, so the caller must not call
// End after it: that would free the gate while the other command is still working.
bool FileCommands::Begin() {
    if (running_) {
        ShowMessage(*env_.services, Text(kUiInfo), Text(kUiTextDbCommandRunning), MsgIcon::Information);
        return false;
    }
    running_ = true;
    // Clears a cancel left from before, so CancelMerge pressed after a merge has ended does not
    // stop the next one. The flag is atomic because the worker reads it through progress.cancel.
    cancel_.store(false);
    return true;
}

void FileCommands::End() { running_ = false; }

// Takes the gate first and marks the library busy second. After false neither has changed, and
// EndReplacement must not be called.
bool FileCommands::BeginReplacement() {
    if (!Begin()) return false;
    hooks_.SetLibraryBusy(true);
    return true;
}

void FileCommands::EndReplacement() {
    hooks_.SetLibraryBusy(false);
    End();
}

// Leaves the busy mark alone; the caller holds it through BeginReplacement and EndReplacement. The
// replaced-database hooks run only after a successful reopen.
DbFileResult FileCommands::SwapInReplacement(const fs::path& staging) {
    DbFileResult r = SwapIn(staging);
    if (r.ok) hooks_.LibraryReplaced();
    return r;
}

// Copies the label hook and shares one counter among copies of the returned function, so the
// ten-a-second limit holds across them all.
std::function<void(const std::string&, bool)> FileCommands::ProgressCaption() const {
    auto label = hooks_.LabelInfoWait;
    auto lastShown = std::make_shared<std::atomic<long long>>(-1);
    return [label, lastShown](const std::string& text, bool last) {
        // Cuts time into slots of 100 ms. Calls at 12,340 and 12,390 ms both give 123, so the
        // second is dropped; one at 12,400 gives 124 and is shown. The exchange runs before last
        // is tested, so a forced caption also uses up its slot.
        const long long tenth = QDateTime::currentMSecsSinceEpoch() / 100;
        if (lastShown->exchange(tenth) == tenth && !last) return;
        QCoreApplication* app = QCoreApplication::instance();
        // A caller already on the application's thread, as with the inline runner, gets its label
        // at once. Elsewhere the text is copied into a queued call, because the caller's string
        // may be gone when it runs.
        if (app && QThread::currentThread() != app->thread())
            QMetaObject::invokeMethod(app, [label, text] { label(text); }, Qt::QueuedConnection);
        else
            label(text);
    };
}

// Success and a cancel by the user stay silent. A refusal names the file and the reason it was not
// accepted; a failure shows the code and message instead.
void FileCommands::ShowOutcomeBox(const DbFileResult& r, const std::string& path) {
    if (r.ok || r.cancelled) return;
    const std::string text = r.refused ? RefusedFileText(path, r.reason) : FailedText(r.code, r.message);
    ShowMessage(*env_.services, Text(kUiError), text, MsgIcon::Critical);
}

DbFileResult FileCommands::SwapIn(const fs::path& staging) {
    std::string error;
    // The connections have to be closed before the file is exchanged, since an open SQLite
    // connection would go on working with the old file.
    if (!hooks_.CloseLibrary(&error)) {
        DiscardStaging(*env_.ops, staging);
        // The reopen gets a string of its own, so that its message cannot overwrite the error that
        // caused the failure and is about to be returned.
        std::string ignored;
        hooks_.ReopenLibrary(&ignored);
        return DbFileResult::Failed(5, error);  // SQLITE_BUSY: something still holds the library
    }
    if (env_.point) env_.point(dbpoints::kLiveClosed);
    // Until this succeeds the way back is to drop the staging file and bind the main file again,
    // as after a failed close.
    if (!SwapInStaging(*env_.ops, staging, env_.mainFile, env_.point, &error)) {
        DiscardStaging(*env_.ops, staging);
        std::string ignored;
        hooks_.ReopenLibrary(&ignored);
        return DbFileResult::Failed(10, error);  // SQLITE_IOERR
    }
    // The swap has already succeeded here, so there is no staging file to discard. A failed reopen
    // is returned as a failure, and the callers then skip LibraryReplaced.
    if (!hooks_.ReopenLibrary(&error)) return DbFileResult::Failed(14, error);  // SQLITE_CANTOPEN
    if (env_.point) env_.point(dbpoints::kReopened);
    return DbFileResult::Ok();
}

// Undoes just the grid suspension and the running mark. It fits exits before MousePause and
// LockDatabaseWindow, which it does not reverse. With an empty refusal it ends silently, as after
// Cancel.
void FileCommands::StopUnchanged(const std::string& path, const std::string& refusal) {
    if (!refusal.empty()) ShowOutcomeBox(DbFileResult::Refused(refusal), path);
    hooks_.SuspendGridDrawing(false);
    End();
}

// Returns the build step for RunReplacement without doing any work yet. The returned function
// holds its own copies of chosen, schema, ops and build, so the worker does not read env_.
std::function<DbFileResult(const fs::path& staging)> FileCommands::FromChosenFile(const std::string& chosen,
                                                                                 DbFileKind kind,
                                                                                 const DbCopyProgress& progress,
                                                                                 SourceBuild build) const {
    if (kind == DbFileKind::Sqlite) return [=](const fs::path& staging) { return build(chosen, staging, progress); };
    // An old Jet library is first read into a plain SQLite copy beside the
    // staging file (hidden like it, so a crash leaves nothing the start-up
    // does not clear), then copied as any chosen file; the copy goes after.
    auto makeReader = env_.makeLegacyReader;
    LibrarySchema schema = env_.schema;
    auto ops = env_.ops;
    return [=](const fs::path& staging) {
        // Without a reader factory an old library is refused before any file is created.
        if (!makeReader) return DbFileResult::Refused(kReasonUnreadable);
        const fs::path copy = NewStagingPath(staging, "jet");
        DbFileResult r;
        {
            // The inner block ends the reader's life before the second copy starts and before the
            // intermediate file is discarded.
            const auto reader = makeReader();
            r = CopyJetLibrary(*reader, chosen, copy, schema, progress);
        }
        if (r.ok) {
            DbCopyProgress quiet;  // the rows were shown as they were read
            // The cancel flag is carried over, so a merge can still be stopped during this second
            // pass although it shows no captions.
            quiet.cancel = progress.cancel;
            r = build(copy, staging, quiet);
        }
        // Reached after success, failure and cancel alike, so the intermediate copy does not
        // outlive the build.
        DiscardStaging(*ops, copy);
        return r;
    };
}

// Shared path of the commands that replace the library. build runs in the runner and must touch no
// window; after runs last, whatever the outcome, and has to restore the window and call End.
void FileCommands::RunReplacement(const std::string& op,
                                  std::function<DbFileResult(const fs::path& staging)> build,
                                  std::function<void(const DbFileResult&, const std::string&)> after,
                                  const std::string& sourcePath) {
    const fs::path staging = NewStagingPath(env_.mainFile, op);
    // Set before the worker starts: a row written to the live file after it had been copied would
    // be missing from the new file and lost at the swap.
    hooks_.SetLibraryBusy(true);
    // Shared by both callbacks: the worker fills it, and done reads it after the worker has
    // finished, so it needs no lock.
    auto result = std::make_shared<DbFileResult>();
    env_.runner([result, build, staging] { *result = build(staging); },
                [this, result, staging, after, sourcePath] {
                    DbFileResult r = *result;
                    if (r.ok) {
                        // SwapIn returns a fresh result, so the count from the build is kept and
                        // put back. A build of 1,200 rows still reports 1,200 after the swap.
                        const long long rows = r.rows;
                        r = SwapIn(staging);
                        r.rows = rows;
                    }
                    // Live writes are allowed again before after runs, because its
                    // replaced-database hooks work on the reopened library.
                    hooks_.SetLibraryBusy(false);
                    after(r, sourcePath);
                });
}

// --- open ---------------------------------------------------------------------

void FileCommands::cambiaDB() {
    if (!Begin()) return;
    // The grid is suspended before the dialog opens, so each early exit below goes through
    // StopUnchanged to draw it again.
    hooks_.SuspendGridDrawing(true);
    const std::string chosen =
        env_.services->dialogs ? env_.services->dialogs->OpenFile(LibraryDialog(kOpenFilter, env_.mainFile)) : "";
    // Cancel, a missing dialog service, the live library itself and a name that is not there all
    // end without a box.
    if (chosen.empty() || IsMainFile(chosen, env_.mainFile) || !Present(chosen)) return StopUnchanged();
    // The format is checked before the window is locked, so a refusal has only the grid and the
    // running mark to undo.
    const DbFileFormat format = CheckDbFileFormat(chosen);
    if (format.kind != DbFileKind::Sqlite && format.kind != DbFileKind::Jet)
        return StopUnchanged(chosen, format.reason);
    hooks_.MousePause();
    hooks_.LockDatabaseWindow(true);
    // Local copies for the worker's lambda, which then captures values and not this.
    const fs::path live = env_.mainFile;
    LibrarySchema schema = env_.schema;
    auto ops = env_.ops;
    DbPointFn point = env_.point;
    RunReplacement(
        "open",
        FromChosenFile(chosen, format.kind, DbCopyProgress{},
                       [=](const fs::path& source, const fs::path& staging, const DbCopyProgress& progress) {
                           return BuildStagingFromSource(source, live, staging, schema, *ops, point, progress);
                       }),
        [this](const DbFileResult& r, const std::string& path) {
            hooks_.LockDatabaseWindow(false);
            hooks_.MouseReady();
            // On success the box comes first and the grid is drawn last, after the hooks have run.
            // On failure the name and the list stay as they were.
            if (r.ok) {
                ShowMessage(*env_.services, Text(kUiInfo), "Loaded: " + path, MsgIcon::Information);
                hooks_.SetCurrentDbName(FileNameFromPath(path, true));
                hooks_.LibraryReplaced();
            } else {
                ShowOutcomeBox(r, path);
            }
            hooks_.SuspendGridDrawing(false);
            End();
        },
        chosen);
}

// --- save a copy ----------------------------------------------------------------

void FileCommands::salvaDB(std::function<void()> then) {
    // StopUnchanged clears running_ before then runs. The order matters for CMD_SVUOTA_Click,
    // whose continuation starts another command and would be refused by Begin otherwise.
    auto finish = [this, then] {
        StopUnchanged();
        if (then) then();
    };
    // finish can't be used here: it would end the command that is already running and resume its
    // grid. The continuation still gets its call.
    if (!Begin()) {
        if (then) then();
        return;
    }
    hooks_.SuspendGridDrawing(true);
    const fs::path preset = env_.programFolder / "Database" / SafeFileName(hooks_.CurrentDbName());
    const std::string chosen =
        env_.services->dialogs ? env_.services->dialogs->SaveFile(LibraryDialog(kOpenFilter, preset)) : "";
    if (chosen.empty()) return finish();  // Cancel: nothing to report
    // The live file can't be its own copy's target, so this choice gets a box and no question
    // about overwriting.
    if (IsMainFile(chosen, env_.mainFile)) {
        ShowMessage(*env_.services, Text(kUiInfo), Text(kUiAlreadyExists), MsgIcon::Information);
        return finish();
    }
    std::error_code ec;
    if (fs::exists(chosen, ec) &&
        ShowMessage(*env_.services, Text(kUiWarning), Text(kUiOverwrite), MsgIcon::Question, MsgButtons::YesNo) !=
            MsgAnswer::Yes)
        return finish();
    const fs::path live = env_.mainFile;
    LibrarySchema schema = env_.schema;
    auto ops = env_.ops;
    DbPointFn point = env_.point;
    auto result = std::make_shared<DbFileResult>();
    // Goes directly to the runner: the live library is read but not replaced, so there is no swap
    // and no busy mark.
    env_.runner([=] { *result = WriteCompactCopy(live, chosen, schema, *ops, point); },
                [this, result, chosen, finish] {
                    if (result->ok) {
                        ShowMessage(*env_.services, Text(kUiInfo), Text(kUiSaved), MsgIcon::Information);
                        hooks_.RefreshList();
                        // The saved copy's name becomes the current name before the view options
                        // are saved. The live file stays the one in use.
                        const std::string name = FileNameFromPath(chosen, true);
                        hooks_.SetCurrentDbName(name);
                        hooks_.ShowDbName(name);
                        hooks_.SaveViewOptions();
                    } else {
                        ShowMessage(*env_.services, Text(kUiWarning), Text(kUiSaveFailed), MsgIcon::Information);
                    }
                    finish();
                });
}

void FileCommands::CommandSAVECOPY_Click() {
    // Tested before the selection and view mode are reset, so a refused click leaves the window as
    // it is.
    if (running_) {
        Begin();  // shows the refusal
        return;
    }
    hooks_.ClearGridSelection();
    hooks_.RefreshList();
    hooks_.SetSelectionViewMode(0);
    salvaDB();
}

// --- new database -----------------------------------------------------------------

void FileCommands::CMD_SVUOTA_Click() {
    if (running_) {
        Begin();
        return;
    }
    const MsgAnswer save = ShowMessage(*env_.services, Text(kUiInfo),
                                       Text(kUiBackupRecommended) + "\r\n" + Text(kUiSaveNow), MsgIcon::Question,
                                       MsgButtons::YesNo);
    // The question about clearing follows a declined, cancelled or failed save as well as a good
    // one; only Yes here empties the library. After a save it runs from salvaDB's continuation,
    // perhaps long after this method has returned.
    auto second = [this] {
        if (ShowMessage(*env_.services, Text(kUiWarning), Text(kUiCreateNew), MsgIcon::Question,
                        MsgButtons::YesNo) == MsgAnswer::Yes)
            ClearAndCompactDatabase();
    };
    if (save == MsgAnswer::Yes) {
        salvaDB(second);
    } else {
        second();
    }
}

// then runs once on each path: at once when refused, otherwise after End, so it may start a
// further command.
void FileCommands::ClearAndCompactDatabase(std::function<void()> then) {
    if (!Begin()) {
        if (then) then();
        return;
    }
    hooks_.SuspendGridDrawing(true);
    const fs::path live = env_.mainFile;
    LibrarySchema schema = env_.schema;
    auto ops = env_.ops;
    DbPointFn point = env_.point;
    RunReplacement(
        "new", [=](const fs::path& staging) { return BuildEmptyStaging(live, staging, schema, *ops, point); },
        [this, then](const DbFileResult& r, const std::string&) {
            if (r.ok) {
                // Date and locale come from the environment when given, so a test can fix the
                // generated name; otherwise the system's are used.
                const QDate date = env_.today ? env_.today() : QDate::currentDate();
                const QLocale locale = env_.locale ? env_.locale() : QLocale::system();
                hooks_.LibraryReplaced();
                hooks_.SetCurrentDbName(DefaultDbName(date, locale));
                hooks_.ShowDatabaseStats();
            } else {
                ShowOutcomeBox(r, env_.mainFile.string());
            }
            hooks_.SuspendGridDrawing(false);
            End();
            if (then) then();
        },
        env_.mainFile.string());
}

// --- backup and restore -------------------------------------------------------------

void FileCommands::BackUpDB() {
    if (running_) {
        Begin();
        return;
    }
    if (ShowMessage(*env_.services, Text(kUiWarning), Text(kUiBackupNow), MsgIcon::Question, MsgButtons::YesNo) !=
        MsgAnswer::Yes)
        return;
    // Begin waits until the question is answered, so a No leaves nothing to undo.
    Begin();
    hooks_.MousePause();
    hooks_.LockDatabaseWindow(true);
    hooks_.SetGridVisible(false);
    const fs::path live = env_.mainFile;
    const fs::path backup = BackupPath();
    LibrarySchema schema = env_.schema;
    auto ops = env_.ops;
    DbPointFn point = env_.point;
    auto result = std::make_shared<DbFileResult>();
    // Writes to the fixed backup path without an overwrite question, unlike salvaDB, and like it
    // leaves the library in place.
    env_.runner([=] { *result = WriteCompactCopy(live, backup, schema, *ops, point); },
                [this, result, backup] {
                    if (result->ok) {
                        ShowMessage(*env_.services, Text(kUiInfo), Text(kUiBackupDone), MsgIcon::Information);
                    } else {
                        ShowOutcomeBox(*result, backup.string());
                    }
                    // The list is refreshed while the grid is still hidden, then the window is
                    // released in the reverse order of its locking.
                    hooks_.RefreshList();
                    hooks_.SetGridVisible(true);
                    hooks_.LockDatabaseWindow(false);
                    hooks_.MouseReady();
                    End();
                });
}

void FileCommands::CmdRestore_Click() {
    if (running_) {
        Begin();
        return;
    }
    const fs::path backup = BackupPath();
    std::error_code ec;
    // A missing backup, or a folder of that name, ends here before any question is asked.
    if (!fs::is_regular_file(backup, ec)) {
        ShowMessage(*env_.services, Text(kUiInfo), Text(kUiNoBackup), MsgIcon::Information);
        return;
    }
    const QDateTime changed = QFileInfo(QString::fromStdString(backup.string())).lastModified();
    const QLocale locale = env_.locale ? env_.locale() : QLocale::system();
    // The file's modification time in the locale's short format is joined directly to the
    // question, so the user sees how old the backup is.
    const std::string when = locale.toString(changed, QLocale::ShortFormat).toStdString();
    if (ShowMessage(*env_.services, Text(kUiWarning), Text(kUiRestoreQuestion) + when, MsgIcon::Question,
                    MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    Begin();
    hooks_.MousePause();
    hooks_.LockDatabaseWindow(true);
    const fs::path live = env_.mainFile;
    LibrarySchema schema = env_.schema;
    auto ops = env_.ops;
    DbPointFn point = env_.point;
    // Uses the same builder as open, with an empty progress: no captions and no way to cancel. The
    // backup is read as SQLite, without the Jet step.
    RunReplacement(
        "restore",
        [=](const fs::path& staging) {
            return BuildStagingFromSource(backup, live, staging, schema, *ops, point, DbCopyProgress{});
        },
        [this](const DbFileResult& r, const std::string& path) {
            hooks_.LockDatabaseWindow(false);
            hooks_.MouseReady();
            if (r.ok) {
                ShowMessage(*env_.services, Text(kUiInfo), Text(kUiRestored), MsgIcon::Information);
                hooks_.LibraryReplaced();
            } else {
                ShowOutcomeBox(r, path);
            }
            End();
        },
        backup.string());
}

// --- merge --------------------------------------------------------------------------

void FileCommands::PopDBadd_Click() {
    if (running_) {
        Begin();
        return;
    }
    const std::string chosen =
        env_.services->dialogs ? env_.services->dialogs->OpenFile(LibraryDialog(kMergeFilter, env_.mainFile)) : "";
    // Cancel and choosing the live library share one box. A name that is not there ends silently
    // below.
    if (chosen.empty() || IsMainFile(chosen, env_.mainFile)) {
        ShowMessage(*env_.services, "", kMergeCancelledText, MsgIcon::None);
        return;
    }
    if (!Present(chosen)) return;
    MergeDatabase(chosen);
}

void FileCommands::MergeDatabase(const std::string& path) {
    // Repeated here because this method is public and can be called with a path that did not come
    // through the dialog.
    if (IsMainFile(path, env_.mainFile)) {
        ShowMessage(*env_.services, "", kMergeCancelledText, MsgIcon::None);
        return;
    }
    // Checked before Begin and before the window is locked, so a refusal needs no clean-up.
    const DbFileFormat format = CheckDbFileFormat(path);
    if (format.kind != DbFileKind::Sqlite && format.kind != DbFileKind::Jet) {
        ShowOutcomeBox(DbFileResult::Refused(format.reason), path);
        return;
    }
    if (!Begin()) return;
    hooks_.MousePause();
    hooks_.LockDatabaseWindow(true);
    hooks_.SetGridVisible(false);
    const fs::path live = env_.mainFile;
    LibrarySchema schema = env_.schema;
    auto ops = env_.ops;
    DbPointFn point = env_.point;
    auto caption = ProgressCaption();
    DbCopyProgress progress;
    // Points at the member, not at a copy, so CancelMerge reaches the running worker.
    progress.cancel = &cancel_;
    progress.step = [caption](long long n, long long total, const std::string& file) {
        // Gives captions such as "12 / 300 : name". At 300 / 300 the last argument is true, so the
        // final count is shown even within a used slot.
        caption(std::to_string(n) + " / " + std::to_string(total) + " : " + file, n == total);
    };
    RunReplacement(
        "merge",
        FromChosenFile(path, format.kind, progress,
                       [=](const fs::path& source, const fs::path& staging, const DbCopyProgress& shown) {
                           // For an old Jet file, shown is the quiet progress of the second pass;
                           // its captions came while the rows were read.
                           return BuildMergeStaging(source, live, staging, schema, *ops, point, shown);
                       }),
        [this](const DbFileResult& r, const std::string& source) {
            // The replaced-database hooks re-run the grid's query; without a
            // replacement the grid still shows again with its query re-run.
            if (r.ok) {
                hooks_.LibraryReplaced();
            } else {
                ShowOutcomeBox(r, source);
                hooks_.RefreshList();
            }
            hooks_.SetGridVisible(true);
            hooks_.LockDatabaseWindow(false);
            hooks_.MouseReady();
            End();
        },
        path);
}

}  // namespace zv
