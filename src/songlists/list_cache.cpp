/*
 * Keeps the songs of the lists in memory and fills the grid from there. BuildSongListTable reads
 * the library list by list under one read transaction and appends the songs with Add, then puts
 * the finished cache into the app's list state. AggiornaFilesPushed later turns the stored rows
 * back into entries with Entry and hands them to ShowFilledList. The cache does not follow later
 * library changes; it has to be built again.
 */
#include "songlists/list_cache.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "database/database_state.h"
#include "platform/db/connection.h"
#include "sequencer/sequencer_state.h"
#include "songlists/db_lists.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace zv {

int SongListCache::Count(int list) const {
    return list >= 1 && list <= 40 ? static_cast<int>(lists[static_cast<size_t>(list)].size()) : 0;
}

// The row number is not checked and must come from one of the lists. The texts are copied out of
// the arena, so the entry stays valid without the cache.
SongEntry SongListCache::Entry(uint32_t row) const {
    const Row& r = rows[row];
    SongEntry e;
    e.ID = r.id;
    e.Title.assign(arena, r.title, r.titleLen);
    e.File.assign(arena, r.file, r.fileLen);
    e.Info.assign(arena, r.info, r.infoLen);
    e.ListNo = r.list;
    e.Karaoke = r.karaoke;
    e.Type.assign(r.type, 3);
    return e;
}

void SongListCache::Add(int list, const SongEntry& e) {
    Row r;
    r.id = e.ID;
    auto put = [this](const std::string& s, uint32_t& at, uint32_t& len) {
        // Offsets are stored, not pointers, because the arena may move as it grows. In an empty
        // arena the title "Abc" gets offset 0 and length 3, and the file text then starts at 3.
        at = static_cast<uint32_t>(arena.size());
        len = static_cast<uint32_t>(s.size());
        arena += s;
    };
    put(e.Title, r.title, r.titleLen);
    put(e.File, r.file, r.fileLen);
    put(e.Info, r.info, r.infoLen);
    r.list = static_cast<uint8_t>(e.ListNo);
    r.karaoke = e.Karaoke;
    // Shorter types are padded with blanks and longer ones cut, so Entry can read back three
    // characters.
    for (size_t i = 0; i < 3; ++i) r.type[i] = i < e.Type.size() ? e.Type[i] : ' ';
    // The new row's number is the size before the push, so this has to come before rows.push_back.
    lists[static_cast<size_t>(list)].push_back(static_cast<uint32_t>(rows.size()));
    rows.push_back(r);
}

void BuildSongListTable(App& app) {
    auto cache = std::make_shared<SongListCache>();
    const Settings opt = app.core.opt;
    std::string error;
    std::unique_ptr<platform::db::Connection> c;
    if (app.db.songDb.isBound()) {
        c = app.db.songDb.openWorker(false, &error);
    } else {
        // The window's first layout comes before the library is bound: the
        // library file is read where it lies, when it is there.
        const std::filesystem::path file = app.core.paths.ProgramFolder / kDatabaseFolderName / kLibraryFileName;
        std::error_code ec;
        if (!app.core.paths.ProgramFolder.empty() && std::filesystem::exists(file, ec))
            c = platform::db::OpenConnection(file, platform::db::OpenMode::WorkerRead, &error);
    }
    std::unique_ptr<SQLite::Transaction> snapshot;
    if (c) {
        try {
            // One snapshot for every list: a change between two lists'
            // queries cannot make them disagree.
            snapshot = std::make_unique<SQLite::Transaction>(c->db(), SQLite::TransactionBehavior::DEFERRED);
        } catch (const std::exception&) {
            // Without a snapshot the connection is dropped, and the lists stay empty.
            c.reset();
        }
    }
    for (int list = 1; list <= 40; ++list) {
        ShowStatus(app.core.services, Ui(app.core.lang, 451) + std::to_string(list) + "/40");
        if (!c || list == kQuickList) continue;
        const ListQuery q = MakeListQuery(app.lists, opt, list, {}, false);
        const int kind = app.lists.SongListOrder[static_cast<size_t>(list)];
        std::vector<SongEntry> entries;
        // The lambda fills the local entries by reference, and they are read right after, so the
        // work must be done when RunOnWorker returns.
        RunOnWorker(app, [&] {
            try {
                entries = ReadListEntries(c->db(), q, opt, kind, kMaxGridSongs);
            } catch (const std::exception&) {
                // A failed query empties this list alone; the loop goes on with the next.
                entries.clear();
            }
        });
        for (const SongEntry& e : entries) cache->Add(list, e);
    }
    // The transaction refers to the connection's database, so it must end before the connection
    // closes.
    snapshot.reset();  // a read transaction: nothing to keep
    c.reset();
    // Replaced at the end, so the former cache stays in place during the build.
    app.lists.cache = std::move(cache);
}

bool AggiornaFilesPushed(App& app, int list) {
    SongListsState& s = app.lists;
    s.SongListEmpty = false;
    const SongListCache* cache = s.cache.get();
    std::vector<SongEntry> entries;
    if (cache && list >= 1 && list <= 40) {
        for (uint32_t row : cache->lists[static_cast<size_t>(list)]) entries.push_back(cache->Entry(row));
    } else if (cache && list == kWholeDatabase) {
        // The size limit is tested in both loops: the inner test stops within a list, the outer
        // one stops further lists from being opened.
        for (int l = 1; l <= 40 && entries.size() < kMaxGridSongs; ++l)
            for (uint32_t row : cache->lists[static_cast<size_t>(l)]) {
                if (entries.size() >= kMaxGridSongs) break;
                entries.push_back(cache->Entry(row));
            }
    }
    // With no cache, or a list number outside both cases, the entries passed on are empty.
    return ShowFilledList(s, std::move(entries), GridFiller::Cache, app.core.opt.GridLayout != 1, app.seq.SongPlayed);
}

}  // namespace zv
