// The import's crash driver: runs one folder import from a JSON request and
// sends itself SIGKILL at a named point, so the kill test can check what a
// crash there leaves on disk and in the library.
//
//   zv_import_driver <request.json>
//
// The request: {"library": file, "folder": source folder, "copyFolder":
// folder, "move": bool, "skipExisting": bool, "overwrite": bool (the answer
// to every overwrite question), "linksRefused": bool (moves copy, as on
// vfat), "killAt": point name or "", "killCount": n (the n-th time killAt
// is reached), "killAfterPoints": n (the n-th point of any name; 0 none),
// "journal": the journal folder, as the start sets it ("" none)}.
// Exit 0: the run ended (its report as JSON on stdout); 2: a bad request.
//
// The kill tests of the other journalled writes use it too; each loops
// until it is killed, so a kill at any moment falls inside one write:
//   zv_import_driver --write-atomic <journal folder> <target>
//       rewrites target through the atomic writer, each time a whole file
//       (lines "n <i>" of one length, closed by "end").
//   zv_import_driver --save-copy <journal folder> <library> <target>
//       saves a copy of the library at target, as the file menu does.

#include "database/file_commands.h"
#include "database/staging.h"
#include "library/import/import_check.h"
#include "library/import/import_job.h"
#include "library/import/import_walk.h"
#include "library/import/program_check.h"
#include "online/ytb.h"
#include "platform/atomic_file.h"
#include "platform/fs/place_file.h"
#include "platform/fs/write_journal.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

int WriteAtomicLoop(const char* journal, const char* target) {
    zv::platform::fsops::SetJournalFolder(journal);
    for (unsigned i = 0;; ++i) {
        std::string bytes;
        for (int k = 0; k < 2000; ++k) bytes += "n " + std::to_string(i % 10) + "\n";
        bytes += "end\n";
        if (!zv::platform::WriteFileAtomic(target, bytes)) return 1;
    }
}

int SaveCopyLoop(const char* journal, const char* library, const char* target) {
    zv::platform::fsops::SetJournalFolder(journal);
    zv::PosixDbFileOps ops;
    const zv::LibrarySchema schema = zv::OurLibrarySchema();
    for (;;) {
        const zv::DbFileResult r = zv::WriteCompactCopy(library, target, schema, ops, {});
        if (!r.ok) return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zv;
    if (argc == 4 && std::string(argv[1]) == "--write-atomic") return WriteAtomicLoop(argv[2], argv[3]);
    if (argc == 5 && std::string(argv[1]) == "--save-copy") return SaveCopyLoop(argv[2], argv[3], argv[4]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zv_import_driver <request.json>\n");
        return 2;
    }
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::ReadOnly)) return 2;
    const QJsonObject j = QJsonDocument::fromJson(f.readAll()).object();
    if (j.isEmpty()) return 2;

    const std::string journal = j["journal"].toString().toStdString();
    if (!journal.empty()) platform::fsops::SetJournalFolder(journal);

    library::ImportRequest req;
    req.kind = library::ImportKind::Folders;
    req.folders = {j["folder"].toString().toStdString()};
    req.targetList = 1;
    req.copyTo = true;
    req.copyFolder = j["copyFolder"].toString().toStdString();
    req.moveFiles = j["move"].toBool();
    req.skipExisting = j["skipExisting"].toBool();
    req.quickCheck = true;
    const bool overwrite = j["overwrite"].toBool();
    const std::string killAt = j["killAt"].toString().toStdString();
    const int killCount = j["killCount"].toInt(1);
    const long long killAfter = j["killAfterPoints"].toInteger(0);

    int seen = 0;
    long long all = 0;
    auto point = [&](std::string_view p) {
        ++all;
        if (!killAt.empty() && p == killAt && ++seen == killCount) std::raise(SIGKILL);
        if (killAfter > 0 && all == killAfter) std::raise(SIGKILL);
    };
    platform::fsops::PlaceFaults faults;
    faults.epermOnLink = j["linksRefused"].toBool();
    faults.pause = point;

    library::CheckOptions options;
    options.quickCheck = true;
    options.skipExisting = req.skipExisting;
    library::ImportEnv env;
    env.libraryFile = j["library"].toString().toStdString();
    env.makeCheck = library::MakeProgramCheck(options);
    env.collectFiles = [](const std::string& folder, const std::string& pattern, const std::atomic<bool>& stop) {
        return library::CollectFilesForImport(folder, pattern, stop);
    };
    env.validVideoReference = [](const std::string& r) { return online::IsValidVideoReference(r); };
    env.faults = &faults;
    env.point = point;

    library::ImportCalls calls;
    calls.askOverwrite = [overwrite](const std::string&) { return overwrite; };
    const library::ImportReport r = library::RunImport(req, env, calls, {});

    QJsonObject out;
    out["end"] = static_cast<int>(r.end);
    out["imported"] = r.imported;
    out["points"] = static_cast<qint64>(all);
    out["invalid"] = QString::fromStdString(r.invalidLog);
    out["existing"] = QString::fromStdString(r.existingLog);
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
