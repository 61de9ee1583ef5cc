#include "library/import/import_job.h"

#include "core/helpers.h"
#include "core/language.h"
#include "library/import/import_check.h"
#include "library/import/import_rows.h"
#include "library/import/place_rules.h"
#include "database/schema.h"
#include "platform/db/connection.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/time/monotonic_clock.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <thread>

namespace zv::library {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCrLf = "\r\n";
constexpr const char* kReasonSep = "*  - ";

void Point(const ImportEnv& env, const char* name) {
    if (env.point) env.point(name);
}

void AddLine(std::string& log, const std::string& path, const std::string& reason) {
    log += path;
    log += kReasonSep;
    log += reason;
    log += kCrLf;
}

// A name handed over beside its folder must be a plain name.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// A source to delete once the chunk naming its target is committed.
struct PendingDeletion {
    std::string source;
    platform::fsops::FileStamp stamp;
};

struct PendingRow {
    ImportRow row;
    std::vector<PendingDeletion> deletions;
};

// The check of a run's files on worker threads, each with its own check
// (its own reading state), handed back in file order. Workers run at most
// a window of files ahead of the writer, so the results held stay small;
// a stop ends them before their next file.
class CheckPool {
public:
    struct Checked {
        std::string problem;  // the path checks' refusal, "" when checked
        CheckedFile file;
    };

    CheckPool(const std::vector<std::string>& paths, int workers, const ImportEnv& env, const ImportRequest& req,
              SQLite::Database& db, std::stop_token stop)
        : paths_(paths), slots_(kWindow), stop_(std::move(stop)),
          onStop_(stop_, [this] {
              std::lock_guard lock(mutex_);
              cv_.notify_all();
          }) {
        // The checks are made here, on the run's thread: making one may read
        // the library through the run's connection.
        for (int w = 0; w < workers; ++w) checks_.push_back(env.makeCheck(db, req));
        for (int w = 0; w < workers; ++w)
            threads_.emplace_back([this, w] { Work(*checks_[static_cast<std::size_t>(w)]); });
    }

    ~CheckPool() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            cv_.notify_all();
        }
        for (std::thread& t : threads_) t.join();
    }

    // File i's check, once done; none when the run stops first.
    std::optional<Checked> Take(std::size_t i) {
        std::unique_lock lock(mutex_);
        Slot& s = slots_[i % kWindow];
        cv_.wait(lock, [&] { return (s.ready && s.index == i) || stop_.stop_requested(); });
        if (!(s.ready && s.index == i)) return std::nullopt;
        Checked out = std::move(s.checked);
        s.ready = false;
        taken_ = i + 1;
        cv_.notify_all();
        return out;
    }

private:
    static constexpr std::size_t kWindow = 2048;

    struct Slot {
        std::size_t index = 0;
        bool ready = false;
        Checked checked;
    };

    void Work(IImportCheck& check) {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(mutex_);
                if (next_ >= paths_.size()) return;
                i = next_++;
                // Not further ahead of the writer than the window.
                cv_.wait(lock, [&] { return i < taken_ + kWindow || closing_ || stop_.stop_requested(); });
                if (closing_ || stop_.stop_requested()) return;
            }
            Checked c;
            c.problem = PathProblem(paths_[i]);
            if (c.problem.empty()) c.file = check.Check(paths_[i]);
            std::lock_guard lock(mutex_);
            Slot& s = slots_[i % kWindow];
            s.index = i;
            s.checked = std::move(c);
            s.ready = true;
            cv_.notify_all();
        }
    }

    const std::vector<std::string>& paths_;
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<IImportCheck>> checks_;
    std::stop_token stop_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::stop_callback<std::function<void()>> onStop_;
    std::size_t next_ = 0;   // the next file a worker takes
    std::size_t taken_ = 0;  // files handed to the writer
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

class Runner {
public:
    Runner(const ImportRequest& req, const ImportEnv& env, const ImportCalls& calls, std::stop_token stop)
        : req_(req), env_(env), calls_(calls), stop_(std::move(stop)) {
        report_.kind = req.kind;
        report_.targetList = req.targetList;
    }

    ImportReport Run() {
        if (req_.kind == ImportKind::YouTube) return RunYouTube();
        if (req_.copyTo) {
            if (!platform::fsops::FolderWritable(req_.copyFolder)) {
                report_.end = ImportEnd::CopyFolderUnavailable;
                report_.failure = req_.copyFolder;
                return report_;
            }
            platform::fsops::RemoveLeftoverParts(req_.copyFolder);
        }
        if (!Open()) return report_;
        check_ = env_.makeCheck(conn_->db(), req_);

        const std::vector<std::string> paths = CollectPaths();
        const int total = static_cast<int>(paths.size());
        if (total > 0 && !BeginBulk(total)) return report_;
        std::unique_ptr<CheckPool> pool;
        const int workers = req_.skipExisting        ? 1
                            : env_.checkWorkers > 0 ? env_.checkWorkers
                                                    : CheckWorkersFor(req_, total);
        if (workers > 1)
            pool = std::make_unique<CheckPool>(paths, workers, env_, req_, conn_->db(), stop_);
        int i = 0;
        for (; i < total; ++i) {
            Point(env_, importpoints::kFileStart);
            if (Stopping()) break;
            Progress(paths[i], i, total);
            if (pool) {
                std::optional<CheckPool::Checked> c = pool->Take(static_cast<std::size_t>(i));
                if (!c) break;  // stopped while the file was still being checked
                ImportChecked(paths[i], c->problem, std::move(c->file));
            } else {
                ImportOne(paths[i]);
            }
            if (ended_) break;
            if (static_cast<int>(pending_.size()) >= kImportChunkRows && !CommitChunk()) break;
        }
        pool.reset();
        report_.handled = i;
        if (!ended_) CommitChunk();
        if (!ended_ && Stopping()) report_.end = ImportEnd::Stopped;
        EndBulk();
        Progress({}, report_.handled, total);
        return report_;
    }

private:
    bool Stopping() const { return stop_.stop_requested(); }

    // A large import, or any into an empty library, writes its chunks with
    // the upkeep of Songs' indexes and of the search index suspended, and
    // builds both once at its end: kept row by row, they were most of the
    // write time. A library found suspended (a run that did not reach its
    // end) is taken over the same way, so its songs are indexed with this
    // run's. A kill in between leaves the chunks committed so far, and the
    // next open of the library restores the upkeep (UpgradeSchema). False
    // (the run ends) when the upkeep could not be suspended.
    bool BeginBulk(int total) {
        try {
            SQLite::Database& db = conn_->db();
            const bool suspended = BulkUpkeepSuspended(db);
            // No statement of this connection may still be running when the
            // upkeep's objects are dropped.
            const bool empty = db.execAndGet("SELECT NOT EXISTS (SELECT 1 FROM Songs)").getInt() != 0;
            if (!suspended && !empty && total < kImportBulkRows) return true;
            foldAfter_ = LastFoldedSongId(db);
            if (!suspended) platform::db::InTransaction(db, [&db] { SuspendBulkUpkeep(db); });
            bulk_ = true;
            return true;
        } catch (const std::exception& e) {
            report_.end = ImportEnd::CommitFailed;
            report_.failure = e.what();
            ended_ = true;
            return false;
        }
    }

    // Every index built once, the songs of the run (and any left unfolded)
    // indexed for the search, the triggers back, in one transaction. A
    // failure leaves the upkeep suspended for the next open to restore.
    void EndBulk() {
        if (!bulk_) return;
        bulk_ = false;
        try {
            SQLite::Database& db = conn_->db();
            platform::db::InTransaction(db, [&] { RestoreBulkUpkeep(db, foldAfter_); });
        } catch (const std::exception& e) {
            if (report_.end == ImportEnd::Completed || report_.end == ImportEnd::Stopped) {
                report_.end = ImportEnd::CommitFailed;
                report_.failure = e.what();
            }
        }
    }

    bool Open() {
        std::string error;
        conn_ = platform::db::OpenConnection(env_.libraryFile, platform::db::OpenMode::WorkerWrite, &error);
        if (!conn_) {
            report_.end = ImportEnd::LibraryUnavailable;
            report_.failure = error;
            return false;
        }
        return true;
    }

    void Progress(const std::string& path, int value, int maximum) {
        if (calls_.progress) calls_.progress({path, value, maximum});
    }

    // The paths of the run in the order they are handled. A folder import
    // lists every chosen folder first, so nothing it places is listed again.
    std::vector<std::string> CollectPaths() {
        std::vector<std::string> out;
        if (req_.kind == ImportKind::Files) {
            report_.singlePath = req_.paths.size() == 1;
            return FileImportPaths(req_.paths, report_.invalidLog);
        }
        std::atomic<bool> stopFlag{false};
        std::stop_callback onStop(stop_, [&stopFlag] { stopFlag.store(true); });
        for (const std::string& folder : req_.folders) {
            if (Stopping()) break;
            Progress(folder, 0, 0);
            if (!env_.collectFiles) break;
            CollectedFiles found = env_.collectFiles(folder, req_.pattern, stopFlag);
            for (const std::string& f : found.unreadable) AddLine(report_.invalidLog, f, "Cannot read the folder");
            out.insert(out.end(), std::make_move_iterator(found.files.begin()),
                       std::make_move_iterator(found.files.end()));
        }
        return out;
    }

    void ImportOne(const std::string& path) {
        std::string why = PathProblem(path);
        CheckedFile cf;
        if (why.empty()) cf = check_->Check(path);
        ImportChecked(path, why, std::move(cf));
        // The duplicate test sees the rows of its own run (a sequential run
        // only: see CheckWorkersFor).
        if (!addedNow_.empty()) check_->Added(addedNow_);
        addedNow_.clear();
    }

    // The rest of a file's import once its check is known (problem: what
    // the path checks refused, "" when the check ran).
    void ImportChecked(const std::string& path, const std::string& problem, CheckedFile cf) {
        if (!problem.empty()) {
            AddLine(report_.invalidLog, path, problem);
            return;
        }
        report_.invalidLog += cf.invalidLine;
        report_.existingLog += cf.existingLine;
        if (cf.result[kFileCheckStatus] != "ok") return;

        const std::string name = FileNameFromPath(path, true);
        PendingRow pending;
        std::string videoRef, ytbKey;
        const bool ytb = cf.result[kFileCheckType] == "YTB";
        if (ytb) {
            // The row stores the reference the file holds, never a path.
            videoRef = Trim(cf.ytbReference);
            if (!env_.validVideoReference || !env_.validVideoReference(videoRef)) {
                AddLine(report_.invalidLog, path, "Not a valid YouTube reference");
                return;
            }
            ytbKey = cf.ytbKey;
        }
        std::string stored = path;
        if (req_.copyTo) {
            const std::string target = CopyTarget(req_.copyFolder, path);
            if (target.empty()) {
                AddLine(report_.invalidLog, path, "Not a regular file");
                return;
            }
            if (!Place(path, target, pending.deletions)) return;
            stored = target;
        }
        pending.row = BuildFileRow(req_, cf, stored, name, ytb ? &videoRef : nullptr, ytbKey);
        addedNow_ = stored;
        pending_.push_back(std::move(pending));
    }

    // COPY_IMPORT: true when the file is at target afterwards.
    bool Place(const std::string& source, const std::string& target, std::vector<PendingDeletion>& deletions) {
        // Each copy is in the run's journal before it is made: a kill before
        // its chunk commits leaves a copy that the next start removes.
        const platform::fsops::PlaceJournal journal{&journal_, env_.libraryFile.string(), {}};
        CopyImportResult r = COPY_IMPORT(source, target, req_.moveFiles, calls_.askOverwrite, stop_, env_.faults,
                                         &companions_, journal);
        report_.invalidLog += r.invalidLines;
        report_.existingLog += r.existingLines;
        for (PlacedSource& d : r.deleteAfterCommit) deletions.push_back({std::move(d.path), d.stamp});
        return r.placed;
    }

    // Writes the chunk in one transaction, then deletes the moved sources it
    // names. False when the commit failed (the run ends).
    bool CommitChunk() {
        if (pending_.empty()) return true;
        Point(env_, importpoints::kBeforeCommit);
        std::vector<std::int64_t> ids;
        std::string error;
        if (!WriteRows(conn_->db(), pending_, ids, &error)) {
            report_.end = ImportEnd::CommitFailed;
            report_.failure = error;
            ended_ = true;
            pending_.clear();
            return false;
        }
        report_.imported += static_cast<int>(ids.size());
        report_.ids.insert(report_.ids.end(), ids.begin(), ids.end());
        // Every copy placed so far has its row now.
        journal_.Settled();
        Point(env_, importpoints::kAfterCommit);
        for (const PendingRow& p : pending_) {
            for (const PendingDeletion& d : p.deletions) {
                Point(env_, importpoints::kDeleting);
                std::string why;
                if (!platform::fsops::DeletePlacedSource(d.source, d.stamp, &why))
                    AddLine(report_.invalidLog, d.source, "Source not deleted: " + why);
            }
        }
        pending_.clear();
        return true;
    }

    bool WriteRows(SQLite::Database& db, const std::vector<PendingRow>& rows, std::vector<std::int64_t>& ids,
                   std::string* error) {
        std::vector<ImportRow> plain;
        plain.reserve(rows.size());
        for (const PendingRow& p : rows) plain.push_back(p.row);
        return InsertImportRows(db, plain, ids, error, [this] { Point(env_, importpoints::kInCommit); }, !bulk_);
    }

    ImportReport RunYouTube() {
        report_.singlePath = true;
        const YouTubeItem& item = req_.item;
        const std::string reference = Trim(item.reference);
        report_.handled = 1;
        if (!env_.validVideoReference || !env_.validVideoReference(reference)) {
            AddLine(report_.invalidLog, reference, "Not a valid YouTube reference");
            return report_;
        }
        if (!Open()) return report_;
        Progress(reference, 0, 1);
        PendingRow p;
        p.row = BuildYouTubeRow(req_.targetList, reference, item);
        pending_.push_back(std::move(p));
        CommitChunk();
        return report_;
    }

    const ImportRequest& req_;
    const ImportEnv& env_;
    const ImportCalls& calls_;
    std::stop_token stop_;
    ImportReport report_;
    std::unique_ptr<platform::db::Connection> conn_;
    std::unique_ptr<IImportCheck> check_;
    std::vector<PendingRow> pending_;
    CompanionIndex companions_;
    platform::fsops::WriteJournal journal_;
    std::string addedNow_;  // the stored file of the row the last file added
    bool bulk_ = false;       // the upkeep is suspended for this run
    long long foldAfter_ = 0;  // the songs above this ID are not yet folded
    bool ended_ = false;
};

}  // namespace

// How many threads check a run's files. The check of one file (reading its
// header, a MIDI file's events, a probe) is independent of every other, so
// a large run checks on a pool; the rows still go in in file order on the
// one write connection. A small run gains nothing from threads and keeps
// its files checked one after the other, and so does a run with the
// duplicate test, which must see the rows its own earlier files added.
int CheckWorkersFor(const ImportRequest& req, int total) {
    if (req.kind != ImportKind::Folders && req.kind != ImportKind::Files) return 1;
    if (req.skipExisting || total < kImportPoolMinFiles) return 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min<unsigned>(cores, kImportMaxCheckWorkers));
}

std::vector<std::string> FileImportPaths(const std::vector<std::string>& paths, std::string& invalidLog) {
    std::vector<std::string> out;
    if (paths.size() == 1) {
        out.push_back(paths[0]);
        return out;
    }
    if (paths.empty()) return out;
    const std::string& folder = paths[0];
    for (std::size_t k = 1; k < paths.size(); ++k) {
        const std::string& name = paths[k];
        if (!PlainName(name)) {
            AddLine(invalidLog, JoinPath(folder, name), "File not found");
            continue;
        }
        out.push_back(JoinPath(folder, name));
    }
    return out;
}

std::string CopyTarget(const std::string& copyFolder, const std::string& source) {
    const std::string name = FileNameFromPath(source, true);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
    return JoinPath(copyFolder, name);
}

ImportReport RunImport(const ImportRequest& request, const ImportEnv& env, const ImportCalls& calls,
                       std::stop_token stop) {
    Runner runner(request, env, calls, std::move(stop));
    return runner.Run();
}

// ---- ImportJob ----------------------------------------------------------------

struct ImportJob::Shared {
    std::mutex mutex;
    std::condition_variable cv;
    // The overwrite question in flight: its answer, or withdrawn by a stop.
    bool asking = false;
    bool answered = false;
    bool answer = false;
    std::uint64_t question = 0;
    // Progress throttle (worker side).
    std::int64_t lastProgressMs = -1000000;
    // The report: kept until delivered on the UI thread.
    bool finished = false;
    bool delivered = false;
    bool alive = true;  // the job still exists (queued calls check it)
    ImportReport report;
};

UiPoster QtUiPoster() {
    return [](std::function<void()> fn) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            fn();
            return;
        }
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    };
}

ImportJob::ImportJob(ImportRequest request, ImportEnv env, IImportUi& ui, UiPoster post,
                     const platform::MonotonicClock& clock)
    : request_(std::move(request)),
      env_(std::move(env)),
      ui_(ui),
      post_(std::move(post)),
      clock_(clock),
      shared_(std::make_shared<Shared>()) {}

ImportJob::~ImportJob() {
    RequestStop();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(shared_->mutex);
    shared_->alive = false;
}

void ImportJob::Start() {
    running_.store(true);
    thread_ = std::jthread([this](std::stop_token stop) {
        ImportCalls calls;
        calls.progress = [this](const ImportProgress& p) { Progress(p, p.path.empty()); };
        calls.askOverwrite = [this, stop](const std::string& target) { return Ask(target, stop); };
        ImportReport report = RunImport(request_, env_, calls, stop);
        {
            std::lock_guard lock(shared_->mutex);
            shared_->report = std::move(report);
            shared_->finished = true;
        }
        std::shared_ptr<Shared> shared = shared_;
        IImportUi* ui = &ui_;
        // Not running any more once the end is on its way to the window.
        struct Ended {
            std::atomic<bool>& running;
            ~Ended() { running.store(false); }
        } ended{running_};
        post_([shared, ui] {
            ImportReport r;
            {
                std::lock_guard lock(shared->mutex);
                if (!shared->alive || shared->delivered) return;
                shared->delivered = true;
                r = shared->report;
            }
            ui->ImportFinished(r);
        });
    });
}

void ImportJob::RequestStop() {
    if (thread_.joinable()) thread_.request_stop();
    std::lock_guard lock(shared_->mutex);
    shared_->cv.notify_all();
}

void ImportJob::StopAndWait() {
    RequestStop();
    if (thread_.joinable()) thread_.join();
    ImportReport r;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->finished || shared_->delivered) return;
        shared_->delivered = true;
        r = shared_->report;
    }
    ui_.ImportFinished(r);
}

bool ImportJob::Delivered() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->delivered;
}

void ImportJob::Progress(const ImportProgress& p, bool force) {
    const std::int64_t now = clock_.NowMs();
    {
        std::lock_guard lock(shared_->mutex);
        if (!force && now - shared_->lastProgressMs < 1000 / kImportProgressPerSecond) return;
        shared_->lastProgressMs = now;
    }
    std::shared_ptr<Shared> shared = shared_;
    IImportUi* ui = &ui_;
    post_([shared, ui, p] {
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->alive || shared->delivered) return;
        }
        ui->ShowImportProgress(p);
    });
}

bool ImportJob::Ask(const std::string& target, std::stop_token stop) {
    std::uint64_t id;
    {
        std::lock_guard lock(shared_->mutex);
        id = ++shared_->question;
        shared_->asking = true;
        shared_->answered = false;
    }
    std::shared_ptr<Shared> shared = shared_;
    IImportUi* ui = &ui_;
    post_([shared, ui, target, id] {
        {
            std::lock_guard lock(shared->mutex);
            // Withdrawn by a stop before it reached the window.
            if (!shared->alive || !shared->asking || shared->question != id) return;
        }
        const bool yes = ui->AskOverwrite(target);
        std::lock_guard lock(shared->mutex);
        if (shared->question != id || !shared->asking) return;
        shared->answer = yes;
        shared->answered = true;
        shared->cv.notify_all();
    });
    std::unique_lock lock(shared_->mutex);
    shared_->cv.wait(lock, [&] { return shared_->answered || stop.stop_requested(); });
    const bool yes = shared_->answered && shared_->answer && !stop.stop_requested();
    shared_->asking = false;
    return yes;
}

// ---- Messages ------------------------------------------------------------------

std::string OverwriteQuestion(const LanguageState& lang, const std::string& target) {
    return Ui(lang, 245) + kCrLf + "'" + target + "'";
}

std::vector<ImportMessage> ImportEndMessages(const ImportReport& r, const LanguageState& lang) {
    std::vector<ImportMessage> out;
    const std::string list = std::to_string(r.targetList);
    switch (r.end) {
    case ImportEnd::CopyFolderUnavailable:
        out.push_back({Ui(lang, 123), Ui(lang, kUiCopyFolderNotAvailable) + r.failure, MsgIcon::Critical});
        return out;
    case ImportEnd::LibraryUnavailable:
        out.push_back({Ui(lang, 123), Ui(lang, kUiDatabaseWriteFailed) + r.failure, MsgIcon::Critical});
        return out;
    case ImportEnd::CommitFailed:
        out.push_back({Ui(lang, 123),
                       Ui(lang, kUiDatabaseWriteFailed) + r.failure + kCrLf + Ui(lang, kUiSongsBeforeFailure) +
                           std::to_string(r.imported),
                       MsgIcon::Critical});
        break;
    case ImportEnd::Completed:
        if (r.singlePath) {
            // One file: the message only when it was added.
            if (r.imported > 0) out.push_back({"", Ui(lang, 184) + "song list " + list, MsgIcon::None});
        } else {
            out.push_back({"", Ui(lang, 185) + std::to_string(r.imported) + " songs in song list " + list,
                           MsgIcon::None});
        }
        break;
    case ImportEnd::Stopped:
        break;
    }
    if (!r.invalidLog.empty()) out.push_back({Ui(lang, 123), r.invalidLog, MsgIcon::Information, true});
    if (!r.existingLog.empty()) out.push_back({Ui(lang, 380), r.existingLog, MsgIcon::Information, true});
    return out;
}

}  // namespace zv::library
