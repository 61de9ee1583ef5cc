/*
 * Orders and searches the explorer's rows, and runs a folder walk whose results come back as
 * queued calls. The sort and the cell comparison share one prepared key per cell, so number
 * parsing and case folding are done before the comparing starts. For a listing, Start cancels the
 * old walk, then gives a new Sink the current generation number. The Sink works on the walk's
 * thread, turns batches into rows and posts them through Deliver, which drops a call whose
 * generation has passed. Cancel must join the thread before the Sink is replaced, because the walk
 * holds a reference to it.
 */
#include "songlists/explorer_model.h"

#include "core/helpers.h"
#include "core/hook_check.h"

#include <QMetaObject>
#include <QString>

#include <algorithm>
#include <charconv>
#include <memory>
#include <numeric>

namespace zv {

namespace explorer_model {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A cell that is wholly a number: an optional sign, digits with at most one
// decimal point, at least one digit. "inf", "1e5" and "0x10" are text.
std::optional<double> CellNumber(std::string_view cell) {
    const std::string_view s = TrimBlanks(cell);
    if (s.empty()) return std::nullopt;
    std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    bool digit = false, point = false;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] >= '0' && s[k] <= '9') {
            digit = true;
        } else if (s[k] == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    double v = 0;
    // from_chars takes a minus but refuses a plus, so "+5" is parsed from its "5" while "-5" is
    // passed whole.
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(first, s.data() + s.size(), v);
    // A value outside the range of double ends here as text, for example a name of 400 digits.
    if (r.ec != std::errc()) return std::nullopt;
    return v;
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Plain ASCII skips the trip through UTF-16, with the same result as Qt's folding. Broken UTF-8
// turns into replacement characters, so two different names can fold alike; the exact text in
// CellKey then tells them apart.
std::string Folded(std::string_view s) {
    if (IsAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded().toStdString();
}

// One cell prepared for comparing many times.
struct CellKey {
    // Empty when the cell is text; CompareKeys then decides by the two strings.
    std::optional<double> number;
    std::string folded;
    std::string exact;
};

CellKey KeyOf(std::string_view cell) { return {CellNumber(cell), Folded(cell), std::string(cell)}; }

// Numbers compare by value alone, so "2" comes before "10", and "07" equals "7" without a look at
// the strings. "Abc" and "abc" fold alike, and the exact bytes put "Abc" first.
int CompareKeys(const CellKey& a, const CellKey& b) {
    if (a.number && b.number) return *a.number < *b.number ? -1 : (*b.number < *a.number ? 1 : 0);
    if (a.number) return -1;
    if (b.number) return 1;
    if (const int c = a.folded.compare(b.folded)) return c < 0 ? -1 : 1;
    if (const int c = a.exact.compare(b.exact)) return c < 0 ? -1 : 1;
    return 0;
}

// Removes the space character wherever it stands, but leaves tabs, unlike TrimBlanks.
QString WithoutBlanks(std::string_view s) {
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    q.remove(QLatin1Char(' '));
    return q;
}

}  // namespace explorer_model

int CompareGenericCells(std::string_view a, std::string_view b) {
    return explorer_model::CompareKeys(explorer_model::KeyOf(a), explorer_model::KeyOf(b));
}

void SortExplorerRows(std::vector<ExplorerRow>& rows) {
    using namespace explorer_model;
    // The keys are made once per row: a sort of 100,000 rows compares about
    // two million times.
    std::vector<CellKey> names, paths;
    names.reserve(rows.size());
    paths.reserve(rows.size());
    for (const ExplorerRow& r : rows) {
        names.push_back(KeyOf(r.name));
        paths.push_back(KeyOf(r.path));
    }
    // Row numbers are sorted in place of rows, so names[a] and paths[a] keep matching rows[a]
    // during the whole sort.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (const int c = CompareKeys(names[a], names[b])) return c < 0;
        return CompareKeys(paths[a], paths[b]) < 0;
    });
    std::vector<ExplorerRow> sorted;
    sorted.reserve(rows.size());
    // order holds every row number once, so no row is moved from twice.
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

std::optional<std::size_t> FindInExplorerRows(const std::vector<ExplorerRow>& rows, std::string_view text,
                                              std::size_t start, bool contains) {
    using namespace explorer_model;
    const std::size_t n = rows.size();
    if (n == 0) return std::nullopt;
    if (start >= n) start = n - 1;  // no current row: the search begins at the top
    const QString wanted = WithoutBlanks(text);
    // A text of blanks only has no first character to compare; this also keeps wanted.at(0) below
    // within range.
    if (!contains && wanted.isEmpty()) return std::nullopt;
    // k runs up to n, so the start row itself is tried last: with 5 rows and start 3 the order is
    // 4, 0, 1, 2, 3.
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t i = (start + k) % n;
        const QString name = WithoutBlanks(rows[i].name);
        const bool hit = contains ? name.contains(wanted, Qt::CaseInsensitive)
                                  : (!name.isEmpty() && name.at(0) == wanted.at(0));
        if (hit) return i;
    }
    return std::nullopt;
}

SongEntry ExplorerSongFromPath(const std::string& path) {
    const QString name = QString::fromStdString(FileNameFromPath(path, true));
    const QString p = QString::fromStdString(path);
    SongEntry e;
    // A name "song.mid" has 8 characters and keeps 4, "song". The lower bound of 0 matters for
    // shorter names, since left() with a negative count returns the whole string.
    e.Title = name.left(std::max<qsizetype>(0, name.size() - 4)).toStdString();
    e.File = path;
    e.Type = p.right(3).toStdString();
    e.ID = 0;
    return e;
}

void ExplorerHooks::Check(HookCheck& check) const { check("ExplorerHooks::ShowImportDialog", ShowImportDialog); }

// --- one listing at a time ----------------------------------------------------------------

class ExplorerListing::Sink : public platform::IWalkSink {
public:
    Sink(ExplorerListing& owner, std::uint64_t generation, bool keepAll)
        : owner_(owner), generation_(generation), keepAll_(keepAll) {}
    void Rows(std::vector<platform::WalkRow> batch) override {
        std::vector<ExplorerRow> rows;
        rows.reserve(batch.size());
        for (platform::WalkRow& r : batch)
            if (!r.isFolder) rows.push_back({std::move(r.name), std::move(r.path)});
        // This copy must come before the rows are moved into the queued call below, which leaves
        // the vector empty.
        if (keepAll_) all_.insert(all_.end(), rows.begin(), rows.end());
        // The call captures the owner and its own rows, not the Sink, so the UI thread never
        // touches all_ while the walk still adds to it.
        owner_.Deliver(generation_, [o = &owner_, rows = std::move(rows)]() mutable {
            if (o->onRows) o->onRows(std::move(rows));
        });
    }
    void Progress(const std::string& folder) override {
        owner_.Deliver(generation_, [o = &owner_, folder] {
            if (o->onProgress) o->onProgress(folder);
        });
    }
    void Finished(const platform::WalkSummary& summary) override {
        // The walk's thread sorts; the UI thread only takes the result.
        auto sorted = std::make_shared<std::vector<ExplorerRow>>(std::move(all_));
        if (keepAll_) SortExplorerRows(*sorted);
        // std::function needs a copyable callable; the shared pointer lets it be copied without
        // copying the sorted rows.
        owner_.Deliver(generation_, [o = &owner_, summary, sorted, keep = keepAll_] {
            // Cleared before the callbacks, so a handler that asks Running() already sees the
            // listing as ended.
            o->running_ = false;
            if (keep && o->onSorted) o->onSorted(std::move(*sorted));
            if (o->onFinished) o->onFinished(summary);
        });
    }

private:
    ExplorerListing& owner_;
    const std::uint64_t generation_;
    const bool keepAll_;
    std::vector<ExplorerRow> all_;
};

ExplorerListing::ExplorerListing(std::atomic<bool>& stopScan, QObject* parent) : QObject(parent), stop_(stopScan) {}

// The walk's thread calls into the Sink and this object, so it has to end before the members go.
ExplorerListing::~ExplorerListing() { Cancel(); }

void ExplorerListing::Deliver(std::uint64_t generation, std::function<void()> fn) {
    // Runs on the UI thread later; a listing cancelled meanwhile has a newer
    // generation, and its leftovers are dropped there.
    QMetaObject::invokeMethod(
        this,
        [this, generation, fn = std::move(fn)] {
            // generation_ needs no lock as long as Start and Cancel are called on the owner's
            // thread, where this test runs too. A batch posted under generation 4 is dropped once
            // Cancel has made it 5.
            if (generation == generation_) fn();
        },
        Qt::QueuedConnection);
}

// Blocks until the walk has ended. Posting is queued and does not wait for the UI thread, so the
// join cannot deadlock on a delivery.
void ExplorerListing::Cancel() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    thread_ = std::jthread();
    // Raised after the join, when the old walk can post nothing more, and also when no thread was
    // running, so that leftovers of a finished walk are dropped as well.
    ++generation_;
    running_ = false;
}

void ExplorerListing::Start(const ExplorerListingRequest& request) {
    // Comes first: it frees the old Sink from its thread, and the new Sink must take the raised
    // generation.
    Cancel();
    stop_ = false;
    running_ = true;
    // Whether rows are gathered for sorting is fixed here; setting onSorted later has no effect on
    // this listing.
    sink_ = std::make_unique<Sink>(*this, generation_, static_cast<bool>(onSorted));
    const platform::ExtensionSet types =
        request.pattern.empty() ? platform::ExtensionSet{} : platform::ParseExtensionPattern(request.pattern);
    // Even this end goes through the queue, so onFinished runs after Start has returned and
    // Running() stays true until then.
    if (types.Empty()) {
        // No type ticked: nothing to look for, and no walk.
        sink_->Finished(platform::WalkSummary{});
        return;
    }
    // A copy, so the settings below override the listing's own choices without changing the public
    // walkOptions.
    platform::WalkOptions o = walkOptions;
    o.recursive = request.recursive;
    o.listFiles = true;
    o.listFolders = false;
    // The constant is the longest name left out and the option the shortest one taken: 3 becomes
    // 4.
    o.minNameChars = kExplorerShortestName + 1;
    o.progressInterval = std::chrono::milliseconds(kExplorerProgressMs);
    ++walks_;
    thread_ = platform::WalkFolders(request.folder, types, *sink_, stop_, std::move(o));
}

}  // namespace zv
