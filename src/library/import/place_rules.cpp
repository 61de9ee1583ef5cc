/*
 * Puts one file at its import target through PlaceFile and turns the outcome into log lines, a
 * placed flag and a list of sources to delete later. COPY_IMPORT settles the overwrite question
 * first, then places the file, and only when the file is in place goes on to copyCDG for the
 * companion. Both write into the same CopyImportResult, so a failed companion adds a line but does
 * not take back the placed flag. A CompanionIndex passed from call to call spares a new folder
 * listing for each companion.
 */
#include "library/import/place_rules.h"

#include "platform/paths.h"

#include <QString>

#include <sys/stat.h>

#include <optional>

namespace zv::library {

namespace {

namespace fs = std::filesystem;
using platform::fsops::PlaceMode;
using platform::fsops::PlaceRequest;
using platform::fsops::PlaceResult;
using platform::fsops::PlaceStatus;

void Line(std::string& log, const std::string& path, const std::string& reason) {
    log += path + "*  - " + reason + "\r\n";
}

std::optional<fs::path> Companion(const std::string& base, CompanionIndex* index) {
    // With an index the folder's remembered listing serves the search; without one the sibling
    // lookup runs for this file alone.
    auto found = index ? index->Find(base) : platform::FindSiblingNoCase(fs::path(base + ".cdg"));
    if (!found) return std::nullopt;
    struct stat st{};
    // A remembered name may have vanished since the listing, and a folder can also be called
    // "x.cdg". Either one counts as no companion.
    if (::stat(found->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return found;
}

// Cuts a dot and a three-letter extension: "/a/song.mp3" becomes "/a/song". A path under four
// characters gives an empty base, which copyCDG takes as nothing to do.
std::string LessFour(const std::string& path) { return path.size() < 4 ? std::string() : path.substr(0, path.size() - 4); }

// Case-folded as the sibling lookup compares: ASCII letters by hand, the
// rest through Qt's fold.
std::string FoldName(const std::string& name) {
    bool ascii = true;
    for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 128;
    if (!ascii) return QString::fromStdString(name).toCaseFolded().toStdString();
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

}  // namespace

std::optional<fs::path> CompanionIndex::Find(const std::string& base) {
    const fs::path wanted(base + ".cdg");
    std::error_code ec;
    // The exact spelling is tried on disk first, so the usual case needs no listing at all.
    if (fs::is_regular_file(wanted, ec)) return wanted;
    const std::string folder = wanted.has_parent_path() ? wanted.parent_path().string() : std::string(".");
    auto it = folders_.find(folder);
    // The listing is stored even when it is empty or the folder could not be opened, so later
    // files of that folder cost no second attempt.
    if (it == folders_.end()) {
        std::map<std::string, std::string> names;
        for (auto d = fs::directory_iterator(folder, ec); !ec && d != fs::directory_iterator(); d.increment(ec)) {
            const std::string n = d->path().filename().string();
            // The length test must come first: on a shorter name n.size() - 4 would wrap round and
            // substr would throw.
            if (n.size() < 4 || FoldName(n.substr(n.size() - 4)) != ".cdg") continue;
            const std::string key = FoldName(n);
            auto [pos, added] = names.emplace(key, n);
            // Directory order is arbitrary, so the smaller name by bytes is kept: of "a.cdg" and
            // "A.CDG" the second wins, whichever was read first.
            if (!added && n < pos->second) pos->second = n;
        }
        it = folders_.emplace(folder, std::move(names)).first;
    }
    auto hit = it->second.find(FoldName(wanted.filename().string()));
    if (hit == it->second.end()) return std::nullopt;
    return fs::path(folder) / hit->second;
}

CopyImportResult COPY_IMPORT(const std::string& source, const std::string& target, bool move,
                             const std::function<bool(const std::string& target)>& askOverwrite, std::stop_token stop,
                             const platform::fsops::PlaceFaults* faults, CompanionIndex* companions,
                             const platform::fsops::PlaceJournal& journal) {
    CopyImportResult out;
    bool overwrite = false;
    if (platform::fsops::TargetExists(target)) {
        // A stop is tested before the question, so no dialog comes up once the run is ending. A
        // missing callback counts as No.
        const bool yes = !stop.stop_requested() && askOverwrite && askOverwrite(target);
        if (!yes) {
            out.existingLines += target + "\r\n";
            return out;
        }
        overwrite = true;
    }
    PlaceRequest pr;
    pr.source = source;
    pr.target = target;
    pr.mode = move ? PlaceMode::Move : PlaceMode::Copy;
    pr.overwrite = overwrite;
    pr.stop = stop;
    pr.faults = faults;
    pr.journal = journal;
    pr.journal.rowFile = target;
    const PlaceResult r = platform::fsops::PlaceFile(pr);
    switch (r.status) {
    case PlaceStatus::Placed:
        // r.source is the stamp of the source taken with the placing; it travels with the path so
        // that the later deletion can tell whether it is still the same file.
        if (move) out.deleteAfterCommit.push_back({source, r.source});
        break;
    case PlaceStatus::SameFile:
        // One entry: the file already lies where the row will point. Two
        // names of one file: a move drops the source name only.
        if (move && !r.sameEntry) out.deleteAfterCommit.push_back({source, r.source});
        break;
    // The target was free when tested above but taken by the time of placing. It is listed like a
    // declined overwrite, and the companion is left alone.
    case PlaceStatus::TargetExists:
        out.existingLines += target + "\r\n";
        return out;
    case PlaceStatus::Stopped:
        return out;
    case PlaceStatus::SourceChanged:
        Line(out.invalidLines, source, "Copy failed: the file changed while it was copied");
        return out;
    case PlaceStatus::Failed:
        Line(out.invalidLines, source, "Copy failed: " + r.message);
        return out;
    }
    // Only Placed and SameFile get here; the other outcomes have returned with placed still false.
    out.placed = true;
    // The companion follows a file that is in place (not a same-entry one:
    // its companion is already beside it).
    if (!(r.status == PlaceStatus::SameFile && r.sameEntry)) copyCDG(LessFour(source), LessFour(target), move, out, stop, companions, pr.journal);
    return out;
}

void copyCDG(const std::string& sourceBase, const std::string& targetBase, bool move, CopyImportResult& into,
             std::stop_token stop, CompanionIndex* companions, const platform::fsops::PlaceJournal& journal) {
    if (sourceBase.empty() || targetBase.empty()) return;
    const auto cdg = Companion(sourceBase, companions);
    if (!cdg) return;
    const std::string cdgTarget = targetBase + ".cdg";
    const bool exists = platform::fsops::TargetExists(cdgTarget);
    if (move && exists) {
        const auto src = platform::fsops::StampOf(*cdg), dst = platform::fsops::StampOf(cdgTarget);
        // Both stamps must be valid before device and inode are compared. When the two names are
        // one file there is nothing to report, so the move ends without a line.
        const bool same = src.valid && dst.valid && src.device == dst.device && src.inode == dst.inode;
        if (!same) Line(into.invalidLines, cdg->string(), "Companion .cdg not moved: target exists");
        return;
    }
    PlaceRequest pr;
    pr.source = *cdg;
    pr.target = cdgTarget;
    pr.mode = move ? PlaceMode::Move : PlaceMode::Copy;
    // A move with an existing target has already returned, so only a copy can replace a companion.
    pr.overwrite = !move && exists;
    pr.stop = stop;
    pr.journal = journal;
    const PlaceResult r = platform::fsops::PlaceFile(pr);
    if (r.status == PlaceStatus::Placed) {
        if (move) into.deleteAfterCommit.push_back({cdg->string(), r.source});
    } else if (r.status == PlaceStatus::Failed) {
        Line(into.invalidLines, cdg->string(), "Copy failed: " + r.message);
    } else if (r.status == PlaceStatus::TargetExists) {
        Line(into.invalidLines, cdg->string(), "Companion .cdg not moved: target exists");
    }
}

}  // namespace zv::library
