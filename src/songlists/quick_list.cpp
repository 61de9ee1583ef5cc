/*
 * Does the index arithmetic, the removal and the time measuring for a hand-made song list, without
 * touching any window or keeping state between calls. MeasuredFile picks the file to time for an
 * entry, and TimedSong carries that name into MeasureTotalTime. That loop adds up the lengths and
 * reports each running total, formatted by TotalTimeText, through the step callback.
 */
#include "songlists/quick_list.h"

#include "core/helpers.h"
#include "core/rounding.h"
#include "karaoke/lyric_text.h"
#include "platform/list_folder_files.h"

#include <QString>

#include <algorithm>
#include <filesystem>

namespace zv {

namespace {

// Lowers A-Z in s but not in ext, so ext has to be passed in lower case.
bool EndsWithNoCase(const std::string& s, const char* ext) {
    const std::string e(ext);
    if (s.size() < e.size()) return false;
    for (std::size_t k = 0; k < e.size(); ++k) {
        char c = s[s.size() - e.size() + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != e[k]) return false;
    }
    return true;
}

}  // namespace

std::size_t QuickListIndex(int col, int row, bool multiColumn, int rowsPerColumn) {
    if (!multiColumn) return static_cast<std::size_t>(std::max(row, 0));
    // With 20 rows per column, column 2 and row 3 give 2 * 20 + 3 = 43. Negative values become 0
    // first, since the unsigned cast would turn them into huge indexes.
    return static_cast<std::size_t>(std::max(col, 0)) * static_cast<std::size_t>(std::max(rowsPerColumn, 1)) +
           static_cast<std::size_t>(std::max(row, 0));
}

bool RemoveQuickListAt(std::vector<SongEntry>& list, std::size_t index) {
    if (index >= list.size()) return false;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::string MeasuredFile(const SongEntry& e) {
    if (e.File.empty() || EndsWithNoCase(e.Type, "ytb")) return {};
    if (!EndsWithNoCase(e.File, ".cdg")) return e.File;
    const std::string fallback = e.File.substr(0, e.File.size() - 3) + "mp3";
    const std::filesystem::path cdg(e.File);
    const std::string stem = cdg.stem().string();
    const auto files = platform::ListFolderFiles(cdg.parent_path(), {"mp3"});
    if (!files) return fallback;
    // Case folding by Qt also matches names that differ in the case of non-ASCII letters.
    const QString want = QString::fromStdString(stem + ".mp3").toCaseFolded();
    for (const platform::FolderFile& f : *files)
        if (QString::fromStdString(f.name).toCaseFolded() == want) return f.path;
    return fallback;
}

std::string TotalTimeText(std::int64_t totalMs) {
    // 2500 ms gives 2 seconds, 3500 ms gives 4.
    const std::int64_t seconds = roundHalfEven(static_cast<double>(totalMs) / 1000.0);
    return FormatTime(static_cast<std::int32_t>(std::min<std::int64_t>(seconds, INT32_MAX)), false, true);
}

void MeasureTotalTime(const std::vector<TimedSong>& songs, TotalTimeCounter counter, int denominator,
                      const std::function<std::int32_t(const std::string&)>& lengthMs,
                      const std::function<bool()>& cancelled, const std::function<void(const TotalTimeStep&)>& step) {
    std::int64_t total = 0;
    int before = 0;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (cancelled()) return;
        if (!songs[i].file.empty()) total += std::max<std::int32_t>(0, lengthMs(songs[i].file));
        // before rises after the step, so three counted songs show 0, 1, 2 here, against 1, 2, 3
        // for Position.
        const int shown = counter == TotalTimeCounter::Position ? static_cast<int>(i) + 1 : before;
        step({std::string(kTotalTimeTitle) + " " + std::to_string(shown) + "/" + std::to_string(denominator),
              TotalTimeText(total)});
        if (songs[i].counted) ++before;
    }
}

}  // namespace zv
