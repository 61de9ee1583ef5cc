/*
 * Finds songs whose file is gone, traces them to the missing folders that explain the loss, and
 * deletes the selected songs or points them to another folder. ScanOrphans checks the shown songs
 * page by page; its rows feed OrphanIdList and GroupByMissingFolder, whose groups decide on the
 * warning and fill its text. The two edits start from the window's selection instead and change
 * the database through songDb.write, whose result they pass on as Done, Busy or Failed. Disk
 * checks come in as callbacks.
 */
#include "library/import/orphans.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/db_window_hooks.h"
#include "database/grid_controller.h"
#include "database/statements.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace zv::library {

namespace {

constexpr int kUiWarning = 126, kUiDeleteSelected = 169;
constexpr int kUiMissingHeading = 1123, kUiMissingSongs = 1124, kUiMissingQuestion = 1125;

// Rows read per page statement.
constexpr std::size_t kOrphanPage = 500;

std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// SQLite columns can hold any type, so a file name stored as the integer 1999 comes back as "1999"
// and a blob as its bytes. NULL and other types give "".
std::string TextOf(SQLite::Statement& q, int column) {
    const DbValue v = ColumnValue(q, column);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<DbBytes>(&v)) return b->bytes;
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    return {};
}

// Packs a page of IDs into one text parameter, so the same statement serves pages of any size. The
// range excludes to: IDs 7, 9, 12 from 0 to 2 give "[7,9]".
std::string IdArray(const std::vector<std::int64_t>& ids, std::size_t from, std::size_t to) {
    std::string s = "[";
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) s += ',';
        s += std::to_string(ids[i]);
    }
    return s + "]";
}

// The parent folders of a path, deepest first ("/a/b/c.mp3" gives "/a/b",
// "/a"); both separators count.
std::vector<std::string> ParentFolders(const std::string& path) {
    std::vector<std::string> out;
    std::size_t end = path.find_last_of("/\\");
    // Stopping at position 0 leaves out the root, so "/c.mp3" has no parent folders. A bare file
    // name has none either.
    while (end != std::string::npos && end > 0) {
        std::string folder = path.substr(0, end);
        // "C:" alone is a drive, not a folder of ours to test.
        if (folder.size() == 2 && folder[1] == ':') break;
        out.push_back(folder);
        end = path.find_last_of("/\\", end - 1);
    }
    return out;
}

}  // namespace

bool IsOrphan(std::string_view type, const std::string& file,
              const std::function<bool(const std::string&)>& fileExists) {
    // A YTB row holds a reference, not a path on disk, so it never counts as an orphan. For other
    // types an empty file name counts without asking the disk.
    if (UpperAscii(type) == "YTB") return false;
    return file.empty() || !fileExists(file);
}

OrphanScan ScanOrphans(SQLite::Database& db, const std::vector<std::int64_t>& shownIds,
                       const std::atomic<bool>& stop, const OrphanScanCalls& calls) {
    OrphanScan r;
    r.shown = static_cast<int>(shownIds.size());
    try {
        SQLite::Statement page(db, SongDbStatements::kPage);
        for (std::size_t from = 0; from < shownIds.size(); from += kOrphanPage) {
            const std::size_t to = std::min(shownIds.size(), from + kOrphanPage);
            // The page statement answers in its own order: the grid's comes
            // from the IDs.
            std::unordered_map<std::int64_t, std::pair<std::string, std::string>> rows;
            // A statement that has been stepped must be reset before it can take the next page's
            // parameter.
            page.reset();
            page.clearBindings();
            page.bind(1, IdArray(shownIds, from, to));
            while (page.executeStep()) rows[page.getColumn(0).getInt64()] = {TextOf(page, 5), TextOf(page, 6)};
            for (std::size_t i = from; i < to; ++i) {
                // Checked before every song, as each one may cost a disk access. The orphans found
                // so far are kept in the result.
                if (stop.load()) {
                    r.stopped = true;
                    return r;
                }
                auto it = rows.find(shownIds[i]);
                // A row deleted since the grid was filled is not shown any more.
                if (it == rows.end()) continue;
                if (!IsOrphan(it->second.second, it->second.first, calls.fileExists)) continue;
                // Tested only when another orphan turns up, so a list that ends exactly at the cap
                // is not marked as capped.
                if (static_cast<int>(r.orphans.size()) >= kOrphanListCap) {
                    r.capped = true;
                    calls.progress(static_cast<int>(i + 1), r.shown);
                    return r;
                }
                r.orphans.push_back({shownIds[i], it->second.first});
            }
            // Reported once per page: 1200 shown songs give 500, 1000 and 1200.
            calls.progress(static_cast<int>(to), r.shown);
        }
    } catch (const std::exception& e) {
        // The orphans found before the failure stay in the result, so a caller has to look at
        // error as well as at the list.
        r.error = e.what();
    }
    return r;
}

std::string OrphanIdList(const std::vector<OrphanRow>& orphans) {
    std::string s;
    s.reserve(orphans.size() * 8);
    // Every ID is followed by a comma, the last one too: 7 and 9 give "7,9,".
    for (const OrphanRow& o : orphans) {
        s += std::to_string(o.id);
        s += ',';
    }
    return s;
}

std::vector<MissingFolder> GroupByMissingFolder(const std::vector<OrphanRow>& orphans,
                                                const std::function<bool(const std::string&)>& folderExists) {
    // Folder existence is asked once per folder, however many songs share it.
    std::unordered_map<std::string, bool> known;
    auto exists = [&](const std::string& f) {
        auto it = known.find(f);
        if (it != known.end()) return it->second;
        const bool e = folderExists(f);
        known.emplace(f, e);
        return e;
    };
    // The map keeps folders in name order, and the stable sort below preserves that order among
    // folders with equal counts.
    std::map<std::string, int> counts;
    for (const OrphanRow& o : orphans) {
        const std::vector<std::string> parents = ParentFolders(o.file);
        // Skips songs whose own folder is still there, since only the file is missing, and songs
        // without a folder in their path.
        if (parents.empty() || exists(parents.front())) continue;
        // Climb while the parent is missing too: the last missing one is the
        // folder whose absence explains the others.
        std::string top = parents.front();
        // If /a exists but /a/b and /a/b/c do not, a song in /a/b/c is counted under /a/b. The
        // climb stops at the first existing folder or when the parents run out.
        for (std::size_t i = 1; i < parents.size() && !exists(parents[i]); ++i) top = parents[i];
        ++counts[top];
    }
    std::vector<MissingFolder> groups;
    for (const auto& [folder, n] : counts) groups.push_back({folder, n});
    std::stable_sort(groups.begin(), groups.end(),
                     [](const MissingFolder& a, const MissingFolder& b) { return a.songs > b.songs; });
    return groups;
}

bool NeedsMissingFolderWarning(const std::vector<MissingFolder>& groups) {
    return std::any_of(groups.begin(), groups.end(),
                       [](const MissingFolder& g) { return g.songs >= kMissingFolderWarnAt; });
}

std::string MissingFolderWarningText(const LanguageState& lang, const std::vector<MissingFolder>& groups) {
    std::string t = Ui(lang, kUiMissingHeading);
    for (const MissingFolder& g : groups) {
        std::string line = Ui(lang, kUiMissingSongs);
        const std::string n = std::to_string(g.songs);
        // The count goes in before the folder name. The other way round, a folder with "%2" in its
        // name could have that part replaced by the number.
        if (auto p = line.find("%2"); p != std::string::npos) line.replace(p, 2, n);
        if (auto p = line.find("%1"); p != std::string::npos) line.replace(p, 2, g.folder);
        t += "\r\n" + line;
    }
    return t + "\r\n\r\n" + Ui(lang, kUiMissingQuestion);
}

std::string RelocatedPath(const std::string& folder, const std::string& oldFile) {
    const std::size_t cut = oldFile.find_last_of("/\\");
    // Both separators count, so "C:\old\x.mp3" moved to "/music/" gives "/music/x.mp3".
    const std::string name = cut == std::string::npos ? oldFile : oldFile.substr(cut + 1);
    std::string f = folder;
    while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
    // After the trimming only a lone separator can still be at the end. For the folder "/" this
    // gives "/x.mp3" and not "//x.mp3".
    if (!f.empty() && (f.back() == '/' || f.back() == '\\')) return f + name;
    return f + "/" + name;
}

OrphanEdit DeleteSelectedSongs(App& app, db::DbWindowHooks& window, db::DbGridController& grid, std::string* error) {
    const std::vector<std::int64_t> ids = window.SelectedIds();
    // Stays Declined when nothing is selected as well as when the question is not answered with
    // Yes.
    OrphanEdit outcome = OrphanEdit::Declined;
    window.SetGridRedraw(false);
    if (!ids.empty()) {
        const MsgAnswer a = ShowMessage(app.core.services, Ui(app.core.lang, kUiWarning),
                                        Ui(app.core.lang, kUiDeleteSelected), MsgIcon::None, MsgButtons::YesNo);
        if (a == MsgAnswer::Yes) {
            std::string why;
            const DbResult r = app.db.songDb.write(
                [&](SQLite::Database& db) {
                    // The selection is filled on the connection that write hands over, just before
                    // the two deletes that depend on it.
                    FillSelection(db, ids);
                    db.exec(SongDbStatements::kDeleteSelectedSongs);
                    db.exec(SongDbStatements::kDeleteSelectedLocators);
                },
                &why);
            outcome = r == DbResult::Ok ? OrphanEdit::Done : r == DbResult::Busy ? OrphanEdit::Busy : OrphanEdit::Failed;
            // On success this clears the caller's text, since why is then empty. When nothing was
            // attempted, error is left untouched.
            if (error) *error = why;
            // The listed songs are gone: the re-query shows the others.
            if (outcome == OrphanEdit::Done) window.ClearSelectionList();
            // Runs after a busy or failed write too, so the grid shows what the database really
            // holds.
            grid.RefreshList();
        }
    }
    // Reached on every normal path, so the selection is dropped even when the user declines, and
    // the redraw switched off at the start comes back on.
    window.SetAllSelected(false);
    window.SetCtrlSelecting(false);
    window.ShowSelectionCount();
    window.SetGridRedraw(true);
    return outcome;
}

OrphanEdit RelocateSelectedSongs(App& app, db::DbWindowHooks& window, const std::string& folder, bool showOnly,
                                 std::string* error) {
    const std::vector<std::int64_t> ids = window.SelectedIds();
    std::vector<std::int64_t> chosen;
    try {
        SQLite::Database& db = app.db.songDb.ui().db();
        FillSelection(db, ids);
        // The query's result, not the window's list, decides which songs are shown and changed,
        // and in which order.
        chosen = QueryIds(db, SongDbStatements::GridIds(std::string(" WHERE ") + SongDbStatements::kInSelection, {{1, false}}));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return OrphanEdit::Failed;
    }
    // The grid is narrowed to the chosen songs before anything is written. With showOnly that is
    // the whole job, and neither folder nor the File column plays a part.
    window.SetGridRows(chosen);
    if (showOnly) return OrphanEdit::Done;
    window.SetGridRedraw(false);
    std::string why;
    const DbResult r = app.db.songDb.write(
        [&](SQLite::Database& db) {
            SQLite::Statement read(db, SongDbStatements::kPage);
            SQLite::Statement update(db, SongDbStatements::UpdateCell(SongsColumn::File));
            for (std::size_t from = 0; from < chosen.size(); from += kOrphanPage) {
                const std::size_t to = std::min(chosen.size(), from + kOrphanPage);
                // The page is read to its end before the first update, so the reading statement is
                // not stepping through Songs while its rows change.
                std::vector<std::pair<std::int64_t, std::string>> rows;
                read.reset();
                read.clearBindings();
                read.bind(1, IdArray(chosen, from, to));
                while (read.executeStep()) rows.emplace_back(read.getColumn(0).getInt64(), TextOf(read, 5));
                for (const auto& [id, file] : rows) {
                    update.reset();
                    update.clearBindings();
                    // Only the folder part changes; the file name is kept. Whether the new file
                    // exists is not checked here.
                    update.bind(1, RelocatedPath(folder, file));
                    update.bind(2, static_cast<int64_t>(id));
                    update.exec();
                }
            }
        },
        &why);
    if (error) *error = why;
    window.SetGridRedraw(true);
    // The IDs are the same as before, but the paths stored under them may have changed since the
    // first call.
    window.SetGridRows(chosen);
    return r == DbResult::Ok ? OrphanEdit::Done : r == DbResult::Busy ? OrphanEdit::Busy : OrphanEdit::Failed;
}

}  // namespace zv::library
