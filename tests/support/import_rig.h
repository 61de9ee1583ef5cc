#pragma once
// What the import run's tests share: a recording import window with
// scripted overwrite answers, a UI-thread queue the test drains by hand, and
// the rows of the library read back column by column.

#include "library/import/import_job.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cctype>
#include <deque>
#include <memory>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {

// The import window's side of a run: every progress call, every question
// with the answer given, and the reports.
class RecordingImportUi : public library::IImportUi {
public:
    // Answers in order; "no answer left" answers No. A per-target answer wins.
    std::deque<bool> answers;
    std::map<std::string, bool> answerFor;
    // Runs inside AskOverwrite, before the answer (a stop click, ...).
    std::function<void(const std::string& target)> onAsk;

    std::vector<library::ImportProgress> progress;
    std::vector<std::string> questions;
    std::vector<library::ImportReport> reports;

    void ShowImportProgress(const library::ImportProgress& p) override { progress.push_back(p); }
    bool AskOverwrite(const std::string& target) override {
        questions.push_back(target);
        if (onAsk) onAsk(target);
        if (auto it = answerFor.find(target); it != answerFor.end()) return it->second;
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void ImportFinished(const library::ImportReport& r) override { reports.push_back(r); }
};

// The UI thread as a queue: the worker posts, the test runs what arrived.
class ManualUiQueue {
public:
    library::UiPoster Poster() {
        return [this](std::function<void()> fn) {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(fn));
        };
    }
    // Runs what is queued now; returns how many calls ran.
    int Drain() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(queue_);
        }
        for (auto& fn : batch) fn();
        return static_cast<int>(batch.size());
    }
    std::size_t Pending() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

// A per-file check the test scripts: by default "ok" with the type taken
// from the extension (".mid" MID, ".kar" KAR, ".mp3" MP3, ".ytb" YTB, else
// TXT), title and artist empty; `script` may answer any path otherwise.
// Shared by the checks a run makes, so the test sees every call.
struct ScriptedCheckLog {
    std::mutex mutex;
    std::vector<std::string> checked;  // paths in check order
    std::vector<std::string> added;    // stored files the run reported added
    std::function<library::CheckedFile(const std::string& path)> script;
    std::function<void(const std::string& path)> onCheck;  // runs first (may block)

    static library::CheckedFile ByExtension(const std::string& path) {
        library::CheckedFile f;
        f.result[library::kFileCheckStatus] = "ok";
        f.result[library::kFileCheckKaraoke] = "N";
        std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        f.result[library::kFileCheckType] = ext == ".mid"   ? "MID"
                                            : ext == ".kar" ? "KAR"
                                            : ext == ".mp3" ? "MP3"
                                            : ext == ".ytb" ? "YTB"
                                                            : "TXT";
        return f;
    }
};

class ScriptedImportCheck : public library::IImportCheck {
public:
    explicit ScriptedImportCheck(std::shared_ptr<ScriptedCheckLog> log) : log_(std::move(log)) {}
    library::CheckedFile Check(const std::string& path) override {
        if (log_->onCheck) log_->onCheck(path);
        std::function<library::CheckedFile(const std::string&)> script;
        {
            std::lock_guard lock(log_->mutex);
            log_->checked.push_back(path);
            script = log_->script;
        }
        return script ? script(path) : ScriptedCheckLog::ByExtension(path);
    }
    void Added(const std::string& storedFile) override {
        std::lock_guard lock(log_->mutex);
        log_->added.push_back(storedFile);
    }

private:
    std::shared_ptr<ScriptedCheckLog> log_;
};

inline std::function<std::unique_ptr<library::IImportCheck>(SQLite::Database&, const library::ImportRequest&)>
ScriptedCheckMaker(std::shared_ptr<ScriptedCheckLog> log) {
    return [log](SQLite::Database&, const library::ImportRequest&) {
        return std::unique_ptr<library::IImportCheck>(std::make_unique<ScriptedImportCheck>(log));
    };
}

// One Songs row as stored: each column's storage class and value as text
// (BLOBs in hex, NULL as "NULL").
using StoredRow = std::map<std::string, std::string>;

inline std::string CellText(const SQLite::Column& c) {
    if (c.isNull()) return "NULL";
    if (c.isBlob()) {
        static const char* kHex = "0123456789ABCDEF";
        const auto* p = static_cast<const unsigned char*>(c.getBlob());
        std::string s = "x'";
        for (int i = 0; i < c.getBytes(); ++i) {
            s += kHex[p[i] >> 4];
            s += kHex[p[i] & 15];
        }
        return s + "'";
    }
    if (c.isInteger()) return std::to_string(c.getInt64());
    if (c.isFloat()) return std::to_string(c.getDouble());
    return c.getString();
}

// Every Songs row in ID order.
inline std::vector<StoredRow> ReadSongsRows(SQLite::Database& db) {
    std::vector<StoredRow> rows;
    SQLite::Statement q(db, "SELECT * FROM Songs ORDER BY ID");
    while (q.executeStep()) {
        StoredRow r;
        for (int i = 0; i < q.getColumnCount(); ++i) r[q.getColumnName(i)] = CellText(q.getColumn(i));
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace zv::test
