#pragma once
// The quick list (list 10, F10): songs gathered by hand during a show, kept in
// memory only, saved and loaded through ".f10list" files. Its entries are
// copies made when added; they do not follow later changes.

#include "song/song_entry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv {

// The list index of a grid cell.
std::size_t QuickListIndex(int col, int row, bool multiColumn, int rowsPerColumn);

// Removes the entry at index; false (nothing changed) past the last entry.
bool RemoveQuickListAt(std::vector<SongEntry>& list, std::size_t index);

// --- total playing time ---------------------------------------------------------

// The file whose length counts for an entry: a ".cdg" path is measured
// through its MP3 sibling (found without regard to case, else the path with
// "mp3" for its last three characters); an entry with no local file (a
// YouTube reference, an empty cell) counts 0 and gives "".
std::string MeasuredFile(const SongEntry& e);

// "01h2:05": the total in whole seconds (rounded half to even) in the
// hours form of the time formatter.
std::string TotalTimeText(std::int64_t totalMs);

inline constexpr const char* kTotalTimeTitle = "Analize total list time";

// One song of a total-time computation, snapshot when it starts.
struct TimedSong {
    std::string file;      // the file measured (MeasuredFile); "" counts 0
    bool counted = false;  // the grid variant's counter counts it (its File is not empty)
};

enum class TotalTimeCounter {
    Position,     // the quick list: "i + 1 / F10Count"
    SongsBefore,  // the grid: the songs before this cell, "k / N"
};

struct TotalTimeStep {
    std::string title;     // "Analize total list time 3/3"
    std::string subtitle;  // "01h2:05"
};

// Measures the songs one after another (on the caller's thread: a worker),
// giving a step after each. Stops before the next song once cancelled()
// holds, with no further step. lengthMs reads a file's length (0 when
// unknown).
void MeasureTotalTime(const std::vector<TimedSong>& songs, TotalTimeCounter counter, int denominator,
                      const std::function<std::int32_t(const std::string&)>& lengthMs,
                      const std::function<bool()>& cancelled, const std::function<void(const TotalTimeStep&)>& step);

}  // namespace zv
