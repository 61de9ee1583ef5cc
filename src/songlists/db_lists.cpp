/*
 * Reads a song list from the library database and hands it to the grid. AggiornaFilesDaDB builds
 * the query from its own copy of the settings on the calling thread, then lets a worker open a
 * connection, run the query and turn rows into entries. The worker leaves its result in local
 * variables that are read only after it has been joined, so the list state is changed by the
 * calling thread alone.
 */
#include "songlists/db_lists.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "database/database_state.h"
#include "platform/db/connection.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <thread>

namespace zv {

namespace {

std::string TextOf(SQLite::Statement& q, int i, bool* isNull = nullptr) {
    const SQLite::Column c = q.getColumn(i);
    if (isNull) *isNull = c.isNull();
    if (c.isNull()) return {};
    return c.getString();
}

}  // namespace

SongEntry EntryFromListRow(const ListRow& r, const Settings& opt, int orderKind) {
    SongEntry e;
    e.Title = r.title.empty() ? "*" : r.title;
    e.Type = ThreeCharType(r.type);
    // The cast is needed because toupper is undefined for negative char values.
    for (char& c : e.Type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    e.File = r.file;
    // The type is upper-case by now, so "cdg" matches too; "song.cdg" becomes "song.mp3".
    if (e.Type == "CDG" && e.File.size() >= 3) e.File.replace(e.File.size() - 3, 3, "mp3");
    e.ID = r.id;
    e.ListNo = r.list;
    e.Karaoke = r.karaoke == "Y";
    if (opt.ShowInfoLine) {
        // Groups of modes share one Info source, and a mode outside 0 to 13 leaves Info empty. In
        // modes 8 to 11 the text follows the sort: mode 9 with sort kind 1 shows the ID, with kind
        // 4 the author.
        const int mode = opt.GridInfoMode;
        auto tempo = [&] { return r.tempo ? std::to_string(*r.tempo) : std::string(); };
        if (mode >= 0 && mode <= 3) e.Info = r.interpreter;
        else if (mode >= 4 && mode <= 7) e.Info = r.author;
        else if (mode >= 8 && mode <= 11) {
            if (orderKind == 1) e.Info = std::to_string(r.id);
            else if (orderKind == 4) e.Info = r.author;
            else if (orderKind >= 5 && orderKind <= 8) e.Info = e.Type;
            else e.Info = r.interpreter;
        } else if (mode == 12 || mode == 13) e.Info = tempo();
    }
    return e;
}

std::vector<SongEntry> ReadListEntries(SQLite::Database& db, const ListQuery& lq, const Settings& opt,
                                       int orderKind, size_t limit) {
    const SqlCondition sql = lq.ToSql();
    SQLite::Statement q(db, sql.sql);
    BindValues(q, sql.params);
    std::vector<SongEntry> out;
    // The limit is tested before stepping, so no row beyond it is fetched, and a limit of 0
    // returns an empty list.
    while (out.size() < limit && q.executeStep()) {
        ListRow r;
        r.title = TextOf(q, 0);
        r.file = TextOf(q, 1);
        r.type = TextOf(q, 2);
        r.id = q.getColumn(3).getInt64();
        r.karaoke = TextOf(q, 4);
        r.interpreter = TextOf(q, 5, &r.interpreterNull);
        r.author = TextOf(q, 6, &r.authorNull);
        // A Null tempo stays absent, which keeps it distinct from a stored 0.
        if (!q.getColumn(7).isNull()) r.tempo = q.getColumn(7).getInt64();
        r.list = static_cast<int>(q.getColumn(8).getInt64());
        out.push_back(EntryFromListRow(r, opt, orderKind));
    }
    return out;
}

// fn must catch its own exceptions, because one that leaves a thread function ends the program. It
// may capture the caller's locals by reference, since this call returns only after the join.
void RunOnWorker(App& app, const std::function<void()>& fn) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        fn();
        done.store(true);
    });
    while (!done.load()) {
        // Without a wait service the loop just yields until the worker is done.
        if (!app.core.services.wait) {
            std::this_thread::yield();
            continue;
        }
        BlockingWait(app.core.services, 2, false);
    }
    t.join();
}

bool AggiornaFilesDaDB(App& app, int list, const ListFilter& filter) {
    SongListsState& s = app.lists;
    s.SongListEmpty = false;
    const bool isDbList = (list >= 1 && list <= 40 && list != kQuickList) || list == kWholeDatabase;
    if (!isDbList) {
        s.SongListEmpty = true;
        return false;
    }
    const Settings opt = app.core.opt;  // the worker reads its own copy
    const ListQuery q = MakeListQuery(s, opt, list, filter, app.shell.view.DjPanelVisible);
    const int kind = s.SongListOrder[static_cast<size_t>(list)];
    const bool oneColumn = opt.GridLayout != 1;
    const size_t limit = oneColumn ? kMaxOneColumnSongs : kMaxGridSongs;
    std::vector<SongEntry> entries;
    std::string error;
    RunOnWorker(app, [&] {
        // Keeps database exceptions inside the worker and passes their text on through error.
        try {
            std::unique_ptr<platform::db::Connection> c = app.db.songDb.openWorker(false, &error);
            if (!c) return;
            entries = ReadListEntries(c->db(), q, opt, kind, limit);
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    // entries is assigned only when the whole read succeeds, so a failure halfway through never
    // shows a partial list.
    if (!error.empty()) {
        s.SongListEmpty = true;
        ShowStatus(app.core.services, Ui(app.core.lang, kUiSongListDbFailed) + error);
        return false;
    }
    // An empty result keeps the old list number, matching the grid that stays on screen.
    if (!entries.empty()) s.GridListNo = list;
    return ShowFilledList(s, std::move(entries), GridFiller::Database, oneColumn, app.seq.SongPlayed);
}

}  // namespace zv
