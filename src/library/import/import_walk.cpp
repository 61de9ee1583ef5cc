/*
 * Lists the files of one folder, or the folders below it, by running the shared folder walk on the
 * calling thread with a small sink that passes each reported row to a callback. Files are gathered
 * completely first and then put in the order of the pattern's parts, while folders go to the
 * caller during the walk. Both functions return the folders that could not be read.
 */
#include "library/import/import_walk.h"

#include "platform/walk_folders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_set>

namespace zv::library {

namespace {

// Collects what a walk reports, on the walking thread itself.
class GatheringSink final : public platform::IWalkSink {
public:
    explicit GatheringSink(std::function<void(platform::WalkRow&)> each) : each_(std::move(each)) {}
    void Rows(std::vector<platform::WalkRow> batch) override {
        // The batch belongs to this call, so the callback may move from its rows.
        for (platform::WalkRow& r : batch) each_(r);
    }
    void Progress(const std::string&) override {}
    void Finished(const platform::WalkSummary& s) override { summary = s; }
    platform::WalkSummary summary;

private:
    std::function<void(platform::WalkRow&)> each_;
};

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, hence the cast of bytes above 0x7F.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string ExtensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // "Song.MID" gives "mid". A name without a dot gives "", which equals no part, as PatternParts
    // never returns an empty one; only "*" takes such a file.
    return dot == std::string_view::npos ? std::string() : LowerAscii(name.substr(dot + 1));
}

}  // namespace

std::vector<std::string> PatternParts(std::string_view pattern) {
    std::vector<std::string> parts;
    bool any = false;
    std::size_t start = 0;
    // The end position is still visited, so an empty pattern or a trailing ";" yields one empty
    // part, which is skipped. After the last part start becomes size + 1 and the loop ends.
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string_view::npos) end = pattern.size();
        std::string_view part = pattern.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (!part.empty()) any = true;
        if (part == "*.*" || part == "*") {
            parts.emplace_back("*");
        } else if (part.size() > 2 && part.substr(0, 2) == "*." &&
                   part.find_first_of("*?", 2) == std::string_view::npos) {
            parts.push_back(LowerAscii(part.substr(2)));
        }
        start = end + 1;
    }
    // Only a pattern of nothing but blanks and ";" falls back to every file. One whose parts were
    // all dropped, such as "song*", returns an empty list and so takes none.
    if (!any) parts.emplace_back("*");
    return parts;
}

CollectedFiles CollectFilesForImport(const std::string& folder, const std::string& pattern,
                                     const std::atomic<bool>& stop) {
    CollectedFiles out;
    std::vector<platform::WalkRow> rows;
    GatheringSink sink([&](platform::WalkRow& r) {
        if (!r.isFolder) rows.push_back(std::move(r));
    });
    platform::WalkOptions opt;
    opt.recursive = false;
    opt.progressInterval = std::chrono::milliseconds(0);
    const platform::WalkSummary s =
        platform::WalkFoldersHere(folder, platform::ParseExtensionPattern(pattern), sink, stop, opt);
    out.unreadable = s.unreadable;
    // True for every end other than Completed, not just for a stop request.
    out.stopped = s.end != platform::WalkEnd::Completed;
    // The walk lists a folder in case-folded name order; the import hands
    // the files over part by part in that order, each file once.
    std::vector<bool> taken(rows.size(), false);
    // For a.kar, b.mid and c.mid the pattern "*.mid;*" gives b.mid, c.mid, a.kar: "*" comes second
    // and takes only what "mid" left.
    for (const std::string& part : PatternParts(pattern)) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (taken[i]) continue;
            if (part == "*" || ExtensionOf(rows[i].name) == part) {
                taken[i] = true;
                out.files.push_back(rows[i].path);
            }
        }
    }
    return out;
}

std::vector<std::string> ListFoldersForImport(const std::string& folder, const std::atomic<bool>& stop,
                                              const std::function<void(const std::string& folder)>& addFolder) {
    GatheringSink sink([&](platform::WalkRow& r) {
        // addFolder runs on the calling thread, before this function returns.
        if (r.isFolder) addFolder(r.path);
    });
    platform::WalkOptions opt;
    opt.recursive = true;
    opt.listFiles = false;
    opt.listFolders = true;
    opt.batchSize = 1;  // each folder as it is entered
    const platform::WalkSummary s = platform::WalkFoldersHere(folder, platform::ExtensionSet{}, sink, stop, opt);
    return s.unreadable;
}

}  // namespace zv::library
