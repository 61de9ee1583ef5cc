/*
 * Carries the song-list settings between the program's state and an editable form. LoadManagerForm
 * copies lists and group names into the form, ResetGroupColumn edits the form alone, and
 * SaveManagerForm cleans the values and writes them back. The save goes through the lists in
 * memory first, then the database, then the options, and a database failure puts the lists back.
 */
#include "songlists/list_manager.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "database/song_list_names.h"
#include "songlists/songlists_state.h"

namespace zv {

// An item's index is the order number stored for a list, so the sequence must stay in step with
// the twelve texts OrderTextOfKind uses: index 5 is "TYPE,ID" in both.
const std::array<const char*, kListOrderItems>& ListOrderItems() {
    // Item 0's caption is a text of the language table; the others are fixed.
    static const std::array<const char*, kListOrderItems> items = {
        "",          "ID",          "TITLE",       "INTERPRETER", "AUTHOR", "TYPE,ID",    "TYPE,TITLE",
        "TYPE,INTERPRETER", "TYPE,AUTHOR", "INTERPRETER,TITLE", "AUTHOR,TITLE", "ORDINE", "TEMPO,TITLE"};
    return items;
}

ManagerForm LoadManagerForm(const SongListsState& lists, const Settings& opt) {
    ManagerForm f;
    for (int r = 0; r < kManagedLists; ++r) {
        const int n = r + 1;
        ManagerRow& row = f.rows[static_cast<std::size_t>(r)];
        row.name = lists.SongListNames[static_cast<std::size_t>(n)];
        row.stop = lists.SongListStop[static_cast<std::size_t>(n)];
        row.melody = lists.SongListMelody[static_cast<std::size_t>(n)];
        const int order = lists.SongListOrder[static_cast<std::size_t>(n)];
        row.order = order < kListOrderItems ? order : 0;
    }
    // SaveManagerForm reads the groups back by these same positions.
    f.groups = {opt.GroupNameF, opt.GroupNameShiftF, opt.GroupNameCtrlF, opt.GroupNameShiftCtrlF};
    return f;
}

std::string CleanListName(std::string_view name) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    // Cut at 255 characters, never inside one.
    std::size_t chars = 0, k = 0;
    for (; k < name.size(); ++k) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte "é"
        // is one character. The loop stops at the first byte of character 256, which leaves k as a
        // whole-character byte length.
        if ((static_cast<unsigned char>(name[k]) & 0xC0) != 0x80) {
            if (chars == kListNameMax) break;
            ++chars;
        }
    }
    return std::string(name.substr(0, k));
}

std::string CleanGroupName(std::string_view name) {
    std::string out;
    // For example, Rock, "Pop" becomes Rock- Pop.
    for (char c : name) {
        if (c == ',') out += '-';
        else if (c != '"') out += c;
    }
    return out;
}

void ResetGroupColumn(ManagerForm& form, int group, GroupColumn column) {
    if (group < 0 || group > 3) return;
    // Group 2 covers rows 20 to 29, which are lists 21 to 30.
    for (int r = group * 10; r < group * 10 + 10; ++r) {
        ManagerRow& row = form.rows[static_cast<std::size_t>(r)];
        switch (column) {
            case GroupColumn::Stop: row.stop = false; break;
            case GroupColumn::Melody: row.melody = false; break;
            case GroupColumn::Order: row.order = 0; break;
        }
    }
}

std::string SaveManagerForm(App& app, const ManagerForm& form) {
    SongListsState& lists = app.lists;
    // SaveSongListName gets the app and not the form, so the new values must be in memory before
    // the call. These copies undo that if it fails.
    const auto oldNames = lists.SongListNames;
    const auto oldStop = lists.SongListStop;
    const auto oldMelody = lists.SongListMelody;
    const auto oldOrder = lists.SongListOrder;
    for (int r = 0; r < kManagedLists; ++r) {
        const std::size_t n = static_cast<std::size_t>(r + 1);
        const ManagerRow& row = form.rows[static_cast<std::size_t>(r)];
        lists.SongListNames[n] = CleanListName(row.name);
        lists.SongListStop[n] = row.stop;
        lists.SongListMelody[n] = row.melody;
        // An order outside 0 to 12 is stored as 0, which also keeps the cast to eight bits exact.
        lists.SongListOrder[n] = static_cast<std::uint8_t>(row.order >= 0 && row.order < kListOrderItems ? row.order : 0);
    }
    const std::string failure = db::SaveSongListName(app);
    if (!failure.empty()) {
        lists.SongListNames = oldNames;
        lists.SongListStop = oldStop;
        lists.SongListMelody = oldMelody;
        lists.SongListOrder = oldOrder;
        return failure;
    }
    // Reached after the database accepted the lists, so a failure there leaves the group names and
    // options untouched.
    Settings& opt = app.core.opt;
    opt.GroupNameF = CleanGroupName(form.groups[0]);
    opt.GroupNameShiftF = CleanGroupName(form.groups[1]);
    opt.GroupNameCtrlF = CleanGroupName(form.groups[2]);
    opt.GroupNameShiftCtrlF = CleanGroupName(form.groups[3]);
    SaveOptions(app);
    return {};
}

}  // namespace zv
