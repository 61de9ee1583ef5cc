// Any bytes as the file chosen for open or merge: the format check, then for
// an SQLite file the outside-file check and the copies into staging that open
// (BuildStagingFromSource) and merge (BuildMergeStaging) make. Never a crash;
// each copy is refused or made (a made one passed the staging checks), the
// chosen file and the live library stay byte-identical, and nothing is left
// beside the live library but the library itself.
//
// One program folder per process in /dev/shm, the live library made once by
// our schema code with two songs; the flushes are skipped (they prove
// nothing here and cost most of the time).

#include "database/file_commands.h"
#include "database/file_format.h"
#include "database/schema.h"
#include "database/staging.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_foreign_db: %s\n", what.c_str());
    std::abort();
}

class NoSyncOps : public zv::PosixDbFileOps {
public:
    bool SyncFile(const fs::path&, std::string*) override { return true; }
    bool SyncFolder(const fs::path&, std::string*) override { return true; }
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail("cannot write the chosen file");
}

struct Program {
    fs::path folder, mainFile, chosen;
    std::string library;  // the live library's bytes
    zv::LibrarySchema schema = zv::OurLibrarySchema();
    NoSyncOps ops;

    Program() {
        folder = fs::path("/dev/shm") / ("zv_fuzz_foreign_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "Database");
        fs::create_directories(folder / "Chosen");
        mainFile = folder / "Database" / "ZV6.zv6pro";
        chosen = folder / "Chosen" / "other.zv6pro";
        {
            SQLite::Database db(mainFile.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            schema.registerFunctions(db.getHandle());
            db.exec("PRAGMA page_size = 512");
            zv::CreateSchema(db);
            std::array<std::string, 40> names;
            for (int n = 0; n < 40; ++n) names[static_cast<size_t>(n)] = "List " + std::to_string(n + 1);
            SQLite::Transaction tx(db);
            zv::FillDefaultRows(db, names);
            db.exec("INSERT INTO Songs (Title, Interpreter, File, Type) VALUES "
                    "('Perché', 'Ana', '/m/a.mid', 'MID'), ('Straße', 'Bo', '/m/b.kar', 'KAR')");
            db.exec("INSERT INTO Locatori (ID_Song, Loc1, Name1) VALUES (1, 480, 'Intro')");
            tx.commit();
        }
        library = ReadAll(mainFile);
        if (library.empty()) Fail("the live library was not made");
    }
    ~Program() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // The live library as it was, alone in its folder.
    void CheckUntouched(const char* after) const {
        if (ReadAll(mainFile) != library) Fail(std::string("the live library changed after ") + after);
        for (const auto& e : fs::directory_iterator(mainFile.parent_path())) {
            if (e.path() != mainFile) Fail(std::string("left beside the library after ") + after + ": " +
                                           e.path().filename().string());
        }
    }

    void CheckOutcome(const zv::DbFileResult& r, const fs::path& staging, const char* what) {
        if (r.cancelled) Fail(std::string(what) + " cancelled itself");
        if (!r.ok && !r.refused)
            Fail(std::string(what) + " accepted the file and then failed: #" + std::to_string(r.code) + " " +
                 r.message);
        if (r.refused && r.reason.empty()) Fail(std::string(what) + " refused without a reason");
        std::error_code ec;
        if (r.ok != fs::exists(staging, ec)) Fail(std::string(what) + ": the staging file does not match the outcome");
        if (r.ok) {
            const zv::DbFileResult again = zv::CheckStaging(staging, schema, -1);
            if (!again.ok) Fail(std::string(what) + " made a staging file that fails its checks: " + again.message);
            zv::DiscardStaging(ops, staging);
        }
        CheckUntouched(what);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program p;
    WriteAll(p.chosen, data, size);
    const std::string chosenBytes(reinterpret_cast<const char*>(data), size);

    const zv::DbFileFormat format = zv::CheckDbFileFormat(p.chosen);
    if (zv::IsMainFile(p.chosen, p.mainFile)) Fail("the chosen file counts as the live library");
    if (format.kind == zv::DbFileKind::Unreadable) Fail("a regular file read as unreadable");
    if ((format.kind == zv::DbFileKind::Unsupported) == format.reason.empty()) Fail("a refusal without a reason");
    // A Jet file goes to the old-database reader, whose walk fuzz_mdb_dump covers.
    if (format.kind == zv::DbFileKind::Sqlite) {
        const fs::path open = zv::NewStagingPath(p.mainFile, "open");
        p.CheckOutcome(zv::BuildStagingFromSource(p.chosen, p.mainFile, open, p.schema, p.ops, {}, {}), open, "open");
        const fs::path merge = zv::NewStagingPath(p.mainFile, "merge");
        p.CheckOutcome(zv::BuildMergeStaging(p.chosen, p.mainFile, merge, p.schema, p.ops, {}, {}), merge, "merge");
    }
    if (ReadAll(p.chosen) != chosenBytes) Fail("the chosen file changed");
    // A file SQLite would take as the chosen file's journal never exists.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ec;
        if (fs::exists(p.chosen.string() + suffix, ec)) Fail(std::string("the chosen file gained a ") + suffix);
    }
    return 0;
}
