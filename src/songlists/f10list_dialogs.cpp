/*
 * Connects the quick list with its files: asks for a path, then reads or writes the list, with a
 * message box when that fails. The Ask functions return an empty path for every way of not going
 * on, and the two Dialog functions then do nothing. ReadF10ListFile and WriteF10ListFile ask
 * nothing, so they also serve a path that is already known.
 */
#include "songlists/f10list_dialogs.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/dialog_service.h"
#include "core/helpers.h"
#include "core/language.h"
#include "songlists/f10list.h"
#include "shell/shell_hooks.h"
#include "shell/shell_state.h"
#include "songlists/quick_list_ops.h"
#include "songlists/songlists_state.h"

#include <filesystem>

namespace zv {

namespace {

// Numbers of the language texts that Ui looks up for the boxes below.
constexpr int kSlotErrorTitle = 123;
constexpr int kSlotWarningTitle = 126;
constexpr int kSlotInvalidFile = 171;
constexpr int kSlotOverwrite = 245;

FileDialogRequest ListFileRequest() {
    FileDialogRequest r;
    // The filter as the list windows always showed it: "caption|pattern".
    const std::string filter = kF10ListFilter;
    // The filter constant must hold a bar: without one, npos + 1 wraps to 0 and the whole text
    // would become both caption and pattern.
    const std::size_t bar = filter.find('|');
    r.filters.push_back({filter.substr(0, bar), filter.substr(bar + 1)});
    return r;
}

// The ID is narrowed to 32 bits, the range ParseF10Record accepts.
F10Record RecordOf(const SongEntry& e) {
    return {static_cast<std::int32_t>(e.ID), e.Info, e.Karaoke, e.Title, e.File, e.Type};
}

SongEntry EntryOf(const F10Record& r) {
    SongEntry e;
    e.ID = r.ID;
    e.Info = r.Info;
    e.Karaoke = r.Karaoke;
    e.Title = r.Title;
    e.File = r.File;
    e.Type = r.Type;
    return e;
}

}  // namespace

bool ReadF10ListFile(App& app, const std::string& path) {
    const auto records = ReadF10Records(path, kQuickListFileLimit);
    if (!records) {
        ShowMessage(app.core.services, Ui(app.core.lang, kSlotErrorTitle), Ui(app.core.lang, kSlotInvalidFile),
                    MsgIcon::Critical);
        return false;
    }
    // The new list is built whole before it replaces the old one; a failed read has already
    // returned, leaving the quick list untouched. An empty file is valid and empties the list.
    std::vector<SongEntry> entries;
    entries.reserve(records->size());
    for (const F10Record& r : *records) entries.push_back(EntryOf(r));
    ReplaceQuickList(app, std::move(entries));
    return true;
}

bool WriteF10ListFile(App& app, const std::string& path) {
    std::vector<F10Record> records;
    records.reserve(app.lists.QuickList.size());
    for (const SongEntry& e : app.lists.QuickList) records.push_back(RecordOf(e));
    if (WriteF10Records(path, records)) return true;
    ShowMessage(app.core.services, Ui(app.core.lang, kSlotErrorTitle),
                "File access error.\r\nCannot save : " + path, MsgIcon::Critical);
    return false;
}

std::string AskF10ListToOpen(App& app) {
    // Without a dialog service the answer is the same as for a dismissed dialog.
    if (!app.core.services.dialogs) return {};
    return app.core.services.dialogs->OpenFile(ListFileRequest());
}

std::string AskF10ListToSave(App& app) {
    if (!app.core.services.dialogs) return {};
    FileDialogRequest r = ListFileRequest();
    r.folder = (app.core.paths.ProgramFolder / "USER").string();
    r.fileName = "My_F10";
    // Only our own question is asked before a file is replaced.
    r.overwritePrompt = false;
    std::string path = app.core.services.dialogs->SaveFile(r);
    if (path.empty()) return {};
    // Added before the existence test, so the question is about the file that will really be
    // written: "My_F10" becomes "My_F10.f10list", while a name with an extension of its own stays.
    if (std::filesystem::path(path).extension().empty()) path += ".f10list";
    if (FileExists(path) &&
        ShowMessage(app.core.services, Ui(app.core.lang, kSlotWarningTitle), Ui(app.core.lang, kSlotOverwrite),
                    MsgIcon::None, MsgButtons::YesNo) != MsgAnswer::Yes)
        return {};
    return path;
}

void OpenF10ListDialog(App& app) {
    const std::string path = AskF10ListToOpen(app);
    if (path.empty()) return;
    // The result is not used: after a failed read the message has been shown, and the quick list
    // opens with its old songs.
    ReadF10ListFile(app, path);
    // Shown afresh even when the grid showed the quick list already.
    app.lists.CurrentSongList = 0;
    // The hook may be unset; the list is then replaced without being shown.
    if (app.shell.hooks.OpenSongList) app.shell.hooks.OpenSongList(kQuickList);
}

void SaveF10ListDialog(App& app) {
    const std::string path = AskF10ListToSave(app);
    if (!path.empty()) WriteF10ListFile(app, path);
}

}  // namespace zv
