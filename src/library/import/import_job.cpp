#include "library/import/import_job.h"

#include "core/helpers.h"
#include "core/language.h"
#include "library/import/import_check.h"
#include "library/import/import_rows.h"
#include "library/import/place_rules.h"
#include "platform/db/connection.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/time/monotonic_clock.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <sys/stat.h>

#include <condition_variable>
#include <optional>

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
    platform::fs::FileStamp stamp;
};

struct PendingRow {
    ImportRow row;
    std::vector<PendingDeletion> deletions;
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
            if (!platform::fs::FolderWritable(req_.copyFolder)) {
                report_.end = ImportEnd::CopyFolderUnavailable;
                report_.failure = req_.copyFolder;
                return report_;
            }
            platform::fs::RemoveLeftoverParts(req_.copyFolder);
        }
        if (!Open()) return report_;
        check_ = env_.makeCheck(conn_->db(), req_);

        const std::vector<std::string> paths = CollectPaths();
        const int total = static_cast<int>(paths.size());
        int i = 0;
        for (; i < total; ++i) {
            Point(env_, importpoints::kFileStart);
            if (Stopping()) break;
            Progress(paths[i], i, total);
            ImportOne(paths[i]);
            if (ended_) break;
            if (static_cast<int>(pending_.size()) >= kImportChunkRows && !CommitChunk()) break;
        }
        report_.handled = i;
        if (!ended_) CommitChunk();
        if (!ended_ && Stopping()) report_.end = ImportEnd::Stopped;
        Progress({}, report_.handled, total);
        return report_;
    }

private:
    bool Stopping() const { return stop_.stop_requested(); }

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
        if (std::string why = PathProblem(path); !why.empty()) {
            AddLine(report_.invalidLog, path, why);
            return;
        }
        CheckedFile cf = check_->Check(path);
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
        if (check_) check_->Added(stored);
        pending_.push_back(std::move(pending));
    }

    // COPY_IMPORT: true when the file is at target afterwards.
    bool Place(const std::string& source, const std::string& target, std::vector<PendingDeletion>& deletions) {
        CopyImportResult r =
            COPY_IMPORT(source, target, req_.moveFiles, calls_.askOverwrite, stop_, env_.faults, &companions_);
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
        Point(env_, importpoints::kAfterCommit);
        for (const PendingRow& p : pending_) {
            for (const PendingDeletion& d : p.deletions) {
                Point(env_, importpoints::kDeleting);
                std::string why;
                if (!platform::fs::DeletePlacedSource(d.source, d.stamp, &why))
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
        return InsertImportRows(db, plain, ids, error, [this] { Point(env_, importpoints::kInCommit); });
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
    bool ended_ = false;
};

}  // namespace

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
    if (!r.invalidLog.empty()) out.push_back({Ui(lang, 123), r.invalidLog, MsgIcon::Information});
    if (!r.existingLog.empty()) out.push_back({Ui(lang, 380), r.existingLog, MsgIcon::Information});
    return out;
}

}  // namespace zv::library
