/*
 * Lists the playable files of one folder and puts them in the song grid. The folder is read,
 * filtered by name and extension, sorted and then turned into song entries, with CD+G and MP3
 * pairs joined and .ytb items read for their texts. Filling the grid replaces the shared list
 * state in app.lists first and then makes the window start again from it. Opening a folder by
 * question runs the same fill, stores the choice in the options for the two folder lists and ends
 * by opening the list.
 */
#include "songlists/song_grid_folders.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/dialog_service.h"
#include "core/language.h"
#include "core/options.h"
#include "online/ytb.h"
#include "sequencer/sequencer_state.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderTypes[] = {"MID", "KAR", "MP3", "CDG", "WAV", "MPG", "AVI", "FLV",
                                        "MP4", "WMV", "TXT", "RTF", "GIF", "JPG", "BMP", "YTB"};

// The cast to unsigned char matters: toupper is undefined for negative values, which UTF-8 bytes
// above 127 give where char is signed.
std::string UpperAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Decoding and encoding the name again exposes bad UTF-8: Qt replaces a broken byte with U+FFFD,
// so the result differs from the name. The control test compares unsigned bytes, or accented
// letters could count as below 32.
bool ValidName(const std::string& name) {
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return false;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUtf8().toStdString() == name;
}

std::string FoldName(const std::string& name) {
    return QString::fromStdString(name).toCaseFolded().toStdString();
}

// A .ytb item's first lines (title, artist), read from at most 64 KB.
void ReadYtbLines(const fs::path& p, SongEntry& e) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return;
    std::string head(65536, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A short file gives fewer bytes than asked for; without the cut the zero filling would become
    // part of the last line.
    head.resize(static_cast<size_t>(in.gcount()));
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < 3 && start <= head.size()) {
        size_t end = head.find('\n', start);
        // With no newline left, the rest is the last line, and start then passes head.size() and
        // ends the loop: "a\nb" gives lines at 0 and 2, then start is 4.
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    // The first line is passed over. A second line of one byte or none leaves the title taken from
    // the file name.
    if (lines.size() > 1 && lines[1].size() > 1) e.Title = lines[1];
    if (lines.size() > 2) e.Info = lines[2];
}

}  // namespace

std::string FolderOfList(App& app, int list) {
    const std::string program = app.core.paths.ProgramFolder.string();
    if (list == kFolderList1) return app.core.opt.FolderListPath1.empty() ? program : app.core.opt.FolderListPath1;
    if (list == kFolderList2) return app.core.opt.FolderListPath2.empty() ? program : app.core.opt.FolderListPath2;
    return (app.core.paths.ProgramFolder / "demosongs").string();
}

bool ListFolderEntries(const std::string& folder, std::vector<SongEntry>& out) {
    out.clear();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    struct Found {
        std::string name, folded;
        fs::path path;
    };
    std::vector<Found> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        const fs::directory_entry& d = *it;
        // A linked file is listed; folders, FIFOs and devices are not.
        if (!d.is_regular_file(ec)) continue;
        const std::string name = d.path().filename().string();
        // The dot must stand fourth from the end, so "a.mp3" passes and "a.jpeg" does not; the
        // size test keeps the index from wrapping below zero.
        if (!ValidName(name) || name.size() < 4 || name[name.size() - 4] != '.') continue;
        const std::string ext = UpperAscii(name.substr(name.size() - 3));
        if (std::none_of(std::begin(kFolderTypes), std::end(kFolderTypes), [&](const char* t) { return ext == t; }))
            continue;
        files.push_back({name, FoldName(name), d.path()});
    }
    // Names equal after folding, such as "A.mp3" and "a.mp3", are ordered by their exact bytes, so
    // the result does not depend on the directory's order.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
    // A CD+G file plays its MP3 sibling, which then has no entry of its own.
    std::vector<bool> skip(files.size(), false);
    std::vector<std::string> mp3Of(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (UpperAscii(files[i].name.substr(files[i].name.size() - 3)) != "CDG") continue;
        // Matching on folded names pairs "Song.CDG" with "song.mp3"; the stored path keeps the
        // spelling on disk, which a case-sensitive file system needs.
        const std::string stem = files[i].folded.substr(0, files[i].folded.size() - 3) + "mp3";
        for (size_t j = 0; j < files.size(); ++j)
            if (files[j].folded == stem) {
                skip[j] = true;
                mp3Of[i] = files[j].path.string();
                break;
            }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (skip[i]) continue;
        SongEntry e;
        e.Title = files[i].name.substr(0, files[i].name.size() - 4);
        e.Type = files[i].name.substr(files[i].name.size() - 3);
        e.File = (fs::path(folder) / files[i].name).string();
        const std::string upper = UpperAscii(e.Type);
        if (upper == "CDG") e.File = !mp3Of[i].empty() ? mp3Of[i] : e.File.substr(0, e.File.size() - 3) + "mp3";
        if (upper == "YTB") {
            ReadYtbLines(files[i].path, e);
            // The item plays its video reference; a file whose reference is
            // not a plain video id gives none, so the item does not play.
            e.File = online::ReadYtbVideoRef(files[i].path);
        }
        out.push_back(std::move(e));
    }
    return true;
}

bool Aggiornafiles(App& app, const std::string& folder, int list) {
    SongListsState& s = app.lists;
    std::vector<SongEntry> entries;
    std::string shown = folder;
    if (!ListFolderEntries(folder, entries)) {
        ShowMessage(app.core.services, Ui(app.core.lang, 123), "'" + folder + "'" + Ui(app.core.lang, kUiInvalidDirectory),
                    MsgIcon::Information);
        // One question, never a loop: a folder that cannot be listed either
        // gives up here.
        const std::string chosen = app.core.services.dialogs ? app.core.services.dialogs->BrowseForFolder("") : "";
        // Up to here app.lists is untouched, so giving up leaves the old grid in place. A path of
        // one character counts as no choice, "/" included.
        if (chosen.size() <= 1 || !ListFolderEntries(chosen, entries)) return false;
        shown = chosen;
        if (list == kFolderList1 || list == kFolderList2) {
            (list == kFolderList1 ? app.core.opt.FolderListPath1 : app.core.opt.FolderListPath2) = chosen;
            SaveOptions(app);
        }
    }
    s.GridListNo = list;
    const GridFiller filler = list == kDemoSongs ? GridFiller::FolderIcons : GridFiller::Folder;
    if (entries.empty()) {
        // An empty folder: the grid keeps its shape with every cell empty.
        s.SongGrid.clear();
        s.PlayedMark.clear();
        s.Filler = filler;
    } else {
        ShowGridEntries(s, std::move(entries), filler, app.core.opt.GridLayout != 1, {});
    }
    // The widget is reset after SongGrid and Filler hold the new content, then put back on its
    // first cell, as the old position may lie outside the new list.
    if (s.window) {
        s.window->GridReset();
        s.window->SetGridCell(0, 0);
        s.window->SetGridTopLeft(0, 0);
    }
    return true;
}

void OpenBrws(App& app, int list) {
    SongListsState& s = app.lists;
    if (s.window) s.window->SetFrameListVisible(false);
    const std::string chosen = app.core.services.dialogs ? app.core.services.dialogs->BrowseForFolder("") : "";
    if (chosen.size() > 1) {
        Aggiornafiles(app, chosen, list);
        if (list == kFolderList1 || list == kFolderList2) {
            (list == kFolderList1 ? app.core.opt.FolderListPath1 : app.core.opt.FolderListPath2) = chosen;
            SaveOptions(app);
        }
        // The grid shows the chosen folder now.
        if (s.SongListFilling || s.CurrentSongList != list) s.CurrentSongList = list;
        if (s.window && !s.SongGrid.empty()) s.window->SetFrameListVisible(true);
    }
    // Reached after a cancelled question too. The SongListFilling test keeps OpenSongList from
    // being entered again while it is running.
    if (s.window && s.window->MainWindowVisible() && !s.SongListFilling) OpenSongList(app, list);
}

}  // namespace zv
