/*
 * Supplies an import run with its per-file check, its folder listing and its test of video
 * references. AddProgramCheck takes a snapshot of the options and stores factories and callbacks
 * in the ImportEnv; the check itself is built later, when the run calls makeCheck with its own
 * connection. From then on one checker serves the whole run, and its duplicate table grows through
 * Added as songs are stored.
 */
#include "library/import/program_check.h"

#include "core/app.h"
#include "library/import/import_check.h"
#include "library/import/import_job.h"
#include "library/import/import_walk.h"
#include "online/ytb.h"

#include <memory>

namespace zv::library {

namespace {

// The program's check for one run: its own FileChecker (its own MIDI reader)
// over the slot-free header probe, the duplicate table read once.
class ProgramImportCheck final : public IImportCheck {
public:
    ProgramImportCheck(CheckOptions options, SQLite::Database& db, std::shared_ptr<IMediaProbe> probe)
        : probe_(probe ? std::move(probe) : std::make_shared<PlatformMediaProbe>()),
          checker_(std::move(options), *probe_) {
        // The table is loaded only when existing songs are to be skipped; otherwise the database
        // is not read here.
        if (checker_.options().skipExisting) checker_.duplicates().Load(db);
    }
    CheckedFile Check(const std::string& path) override {
        checker_.Check(path);
        CheckedFile out;
        out.result = checker_.result();
        out.key = checker_.FileCheckKey();
        // Swapping with the fresh, empty strings of out also empties the checker's logs, so the
        // next file does not report this one's lines again.
        out.invalidLine.swap(checker_.invalidLog);
        out.existingLine.swap(checker_.existingLog);
        out.ytbReference = checker_.ytbReference();
        out.ytbKey = checker_.ytbKey();
        return out;
    }
    // Without this a second copy of a song later in the same run would not be found, as the table
    // was read before the run added anything.
    void Added(const std::string& storedFile) override { checker_.duplicates().Add(storedFile); }

private:
    // Must stay declared before checker_: members are built in this order and the checker is given
    // a reference to *probe_. Destruction runs the other way, so the probe outlives the checker.
    std::shared_ptr<IMediaProbe> probe_;
    FileChecker checker_;
};

}  // namespace

std::function<std::unique_ptr<IImportCheck>(SQLite::Database& db, const ImportRequest& request)> MakeProgramCheck(
    const CheckOptions& options, std::shared_ptr<IMediaProbe> probe) {
    // Options and probe are captured by value, so the factory can be called after the caller's own
    // copies are gone.
    return [options, probe](SQLite::Database& db, const ImportRequest&) {
        return std::unique_ptr<IImportCheck>(std::make_unique<ProgramImportCheck>(options, db, probe));
    };
}

void AddProgramCheck(App& app, const ImportRequest& request, ImportEnv& env) {
    // Taken now, on the UI thread: the worker reads only this snapshot.
    env.makeCheck =
        MakeProgramCheck(SnapshotCheckOptions(app, request.groove, request.quickCheck, request.skipExisting));
    env.collectFiles = [](const std::string& folder, const std::string& pattern, const std::atomic<bool>& stop) {
        return CollectFilesForImport(folder, pattern, stop);
    };
    env.validVideoReference = [](const std::string& ref) { return online::IsValidVideoReference(ref); };
}

}  // namespace zv::library
