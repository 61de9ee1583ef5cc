/*
 * Builds a folder's song list from the files as they lie on disk, with no state kept between
 * calls. ScanFolderList takes the listing and first pairs each .cdg with an MP3 of the same stem.
 * It then makes the entries in listing order, asking ReadYtbLines for the title and artist of a
 * .ytb. FolderListShape turns the entry count into grid columns and rows.
 */
#include "songlists/folder_lists.h"

#include "online/ytb.h"

#include "core/helpers.h"
#include "platform/list_folder_files.h"
#include "platform/text_codec.h"

#include <QString>

#include <fstream>
#include <unordered_map>

namespace zv {

namespace {

std::string LastThree(const std::string& name) { return name.size() >= 3 ? name.substr(name.size() - 3) : name; }

// The extension must be given in lower case, since the folding is applied to the name's ASCII
// letters alone.
bool EndsWithNoCase(const std::string& name, const char* ext) {
    const std::string e(ext);
    if (name.size() < e.size()) return false;
    for (std::size_t k = 0; k < e.size(); ++k) {
        char c = name[name.size() - e.size() + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != e[k]) return false;
    }
    return true;
}

// The case-folded stem of a name with a three-letter extension.
QString FoldedStem(const std::string& name) {
    // A name under four characters has no room for a dot and extension, so its stem is empty.
    const std::string stem = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
    return QString::fromUtf8(stem.data(), static_cast<qsizetype>(stem.size())).toCaseFolded();
}

}  // namespace

const std::vector<std::string>& FolderListExtensions() {
    static const std::vector<std::string> exts = {"mid", "kar", "mp3", "cdg", "wav", "mpg", "avi", "flv",
                                                  "mp4", "wmv", "txt", "rtf", "gif", "jpg", "bmp", "ytb"};
    return exts;
}

YtbLines ReadYtbLines(const std::filesystem::path& path) {
    YtbLines out;
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    // A reference file is a few lines; a huge one is read only this far.
    constexpr std::size_t kMaxYtbBytes = 64 * 1024;
    std::string bytes(kMaxYtbBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer ends the read with eof and fail set, which is normal here.
    // gcount gives the true length, and bad() alone counts as a failure.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return out;
    out.readable = true;
    const std::string text = platform::DecodeLineFileText(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Lines end at CR LF, and a lone LF does not split. The text after the last break is added
    // too, so "x\r\nSong\r\n" counts as three lines: title "Song", artist empty.
    for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    lines.push_back(text.substr(start));
    if (lines.size() >= 3) {
        out.title = lines[1];
        out.artist = lines[2];
    }
    return out;
}

FolderScan ScanFolderList(const std::filesystem::path& folder) {
    FolderScan scan;
    const auto files = platform::ListFolderFiles(folder, FolderListExtensions());
    if (!files) return scan;
    scan.listed = true;

    // Each .cdg file claims the MP3 of its stem: that file gets no entry.
    std::unordered_map<QString, std::size_t> mp3ByStem;
    // emplace keeps the first index when two MP3 names fold to the same stem.
    for (std::size_t i = 0; i < files->size(); ++i)
        if (EndsWithNoCase((*files)[i].name, ".mp3")) mp3ByStem.emplace(FoldedStem((*files)[i].name), i);
    std::vector<bool> claimed(files->size(), false);
    std::vector<std::string> cdgAudio(files->size());
    for (std::size_t i = 0; i < files->size(); ++i) {
        const platform::FolderFile& f = (*files)[i];
        if (!EndsWithNoCase(f.name, ".cdg")) continue;
        const auto it = mp3ByStem.find(FoldedStem(f.name));
        if (it != mp3ByStem.end()) {
            claimed[it->second] = true;
            cdgAudio[i] = (*files)[it->second].path;
        } else {
            // No MP3 is listed, so the path is derived: "dir/Song.cdg" gives "dir/Song.mp3",
            // whether or not that file exists.
            cdgAudio[i] = f.path.substr(0, f.path.size() - 3) + "mp3";
        }
    }

    // A pass of its own, because an MP3 may be listed before the .cdg that claims it.
    for (std::size_t i = 0; i < files->size(); ++i) {
        if (claimed[i]) continue;
        const platform::FolderFile& f = (*files)[i];
        SongEntry e;
        e.Title = FileNameFromPath(f.name, false);
        e.Type = LastThree(f.name);
        e.File = f.path;
        if (!cdgAudio[i].empty()) e.File = cdgAudio[i];
        if (EndsWithNoCase(f.name, ".ytb")) {
            const YtbLines y = ReadYtbLines(f.path);
            if (!y.readable && scan.unreadableYtb.empty()) scan.unreadableYtb = f.path;
            if (y.title.size() > 1) e.Title = y.title;
            e.Info = y.artist;
            // The item plays its video reference; a file whose reference is
            // not a plain video id gives none, so the item does not play.
            e.File = online::ReadYtbVideoRef(f.path);
        }
        scan.entries.push_back(std::move(e));
    }
    return scan;
}

ListShape FolderListShape(std::size_t entries, bool multiColumn, int rowsPerColumn) {
    const int rows = rowsPerColumn < 1 ? 1 : rowsPerColumn;
    if (!multiColumn) return {1, static_cast<int>(entries) + 1};
    // Handled apart because entries - 1 would wrap around for an unsigned zero.
    if (entries == 0) return {1, rows};
    // Division rounded up: with 20 rows, 40 entries give 39 / 20 + 1 = 2 columns and 41 give 3.
    return {static_cast<int>((entries - 1) / static_cast<std::size_t>(rows)) + 1, rows};
}

std::string DemoSongsFolder(const std::filesystem::path& programFolder) {
    return (programFolder / "demosongs").string();
}

}  // namespace zv
