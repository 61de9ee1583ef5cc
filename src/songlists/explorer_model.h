#pragma once
// The media explorer's list as data: its rows (file name, full path), the
// generic sort, the two searches of the grid (find-next and type-ahead), the
// song a listed file books, and the one listing that may run at a time.
// The panel (src/songlists/ui/media_explorer_ctl.h) shows and drives it.

#include "song/song_entry.h"
#include "songlists/explorer_model_state.h"
#include "platform/walk_folders.h"

#include <QObject>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zv {

// One listed file: column 0 the name with its extension, column 1 the path.
struct ExplorerRow {
    std::string name;
    std::string path;
    bool operator==(const ExplorerRow&) const = default;
};

// The generic ascending order of one cell against another: a cell that is
// wholly a number (blanks around it allowed) comes before any text and sorts
// by value; texts compare case-folded first, then exactly. Negative, zero or
// positive as a is before, equal to or after b.
int CompareGenericCells(std::string_view a, std::string_view b);
// Column 0 first, then column 1, stable: rows equal in both keep their order.
void SortExplorerRows(std::vector<ExplorerRow>& rows);

// The grid's search over the names. Rows are 0-based here; the grid's first
// data row is 0. Blanks are removed from the text and from every name. With
// contains on, a name matches when it holds the text, case aside (an empty
// text matches every name); with it off, when its first character equals the
// text's first character exactly. The rows after start are tried first, then
// from the top up to start itself. Nothing when no row matches.
std::optional<std::size_t> FindInExplorerRows(const std::vector<ExplorerRow>& rows, std::string_view text,
                                              std::size_t start, bool contains);

// The song a listed file books as the next song: the name less its last four
// characters, the path, the path's last three characters as written, ID 0.
SongEntry ExplorerSongFromPath(const std::string& path);

// What one listing asks for.
struct ExplorerListingRequest {
    std::filesystem::path folder;
    std::string pattern;     // the type boxes' pattern ("*.mid;*.kar;"); "" lists nothing
    bool recursive = false;  // with every sub-folder
};

// Runs one listing at a time on the walk's thread and hands its results to
// the UI thread as queued calls. A new Start cancels the running walk, waits
// for it to end, drops what it found and not yet delivered, and only then
// starts; a cancelled walk never reports its end. A stop through StopScan is
// not a cancel: the walk ends early and reports its end like any other.
class ExplorerListing : public QObject {
public:
    // Rows, progress and the end arrive on the thread that owns this object.
    std::function<void(std::vector<ExplorerRow>)> onRows;
    std::function<void(const std::string& folder)> onProgress;
    std::function<void(const platform::WalkSummary&)> onFinished;
    // When set at Start: every row of the listing, sorted on the walk's
    // thread, just before onFinished (a stopped walk's too), so the UI
    // thread never sorts a large listing itself.
    std::function<void(std::vector<ExplorerRow>)> onSorted;
    // For the tests: the walk's directory opener and entry visitor.
    platform::WalkOptions walkOptions;

    explicit ExplorerListing(std::atomic<bool>& stopScan, QObject* parent = nullptr);
    ~ExplorerListing() override;

    // Clears StopScan and starts. An empty pattern lists nothing: the end is
    // posted at once and no walk runs.
    void Start(const ExplorerListingRequest& request);
    // Cancels the running listing, if any, and waits for its thread.
    void Cancel();
    bool Running() const { return running_; }
    // The walks started so far (a listing with nothing to match starts none).
    std::uint64_t WalksStarted() const { return walks_; }

private:
    class Sink;
    void Deliver(std::uint64_t generation, std::function<void()> fn);

    std::atomic<bool>& stop_;
    std::unique_ptr<Sink> sink_;
    std::jthread thread_;
    std::uint64_t generation_ = 0;
    std::uint64_t walks_ = 0;
    bool running_ = false;
};

// Files whose names have this many characters or fewer are never listed.
inline constexpr std::size_t kExplorerShortestName = 3;
// How often the walk reports its progress and hands over a batch: five
// times a second, which is also as often as the grid takes new rows.
inline constexpr int kExplorerProgressMs = 200;

}  // namespace zv
