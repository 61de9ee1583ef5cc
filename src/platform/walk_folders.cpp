/*
 * Walks a folder tree depth first on one thread and hands matching files, and on request folders,
 * to a sink in batches. A stack of pending folders replaces recursion: reading a folder reports
 * its files and pushes its sub-folders, and the main loop pops the next one until the stack is
 * empty or the walk has ended. A stop and the row cap share one ended flag that the steps test,
 * and every way out flushes the last batch before the summary goes to the sink. Extension patterns
 * are parsed here too.
 */
#include "platform/walk_folders.h"

#include "platform/text_codec.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace zv::platform {

namespace {

namespace fs = std::filesystem;

// Only A to Z change, so the bytes of multi-byte UTF-8 characters and the length stay as they
// were, whatever the locale.
std::string AsciiLowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool NameHasControlCharacter(std::string_view name) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // pass for a control character.
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é.mid" has 6 bytes but 5
// characters.
std::size_t Utf8CharCount(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

QString FoldKey(const std::string& name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toCaseFolded();
}

// Names sorted by their case-folded form, the exact bytes breaking ties.
void SortByFoldedName(std::vector<std::string>& names) {
    std::vector<std::pair<QString, std::string>> keyed;
    keyed.reserve(names.size());
    // The key is complete before the pair's constructor moves n, so the folding still reads the
    // full name.
    for (std::string& n : names) keyed.emplace_back(FoldKey(n), std::move(n));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second < b.second;
    });
    names.clear();
    for (auto& k : keyed) names.push_back(std::move(k.second));
}

// File systems that hold no user files and can be endless or slow to read.
bool IsPseudoFileSystemType(const std::string& type) {
    static const std::set<std::string> kPseudo = {
        "proc",      "sysfs",      "devtmpfs", "devpts",    "cgroup",  "cgroup2", "debugfs",
        "tracefs",   "securityfs", "pstore",   "bpf",       "configfs", "fusectl", "mqueue",
        "hugetlbfs", "binfmt_misc", "efivarfs", "selinuxfs", "autofs",  "rpc_pipefs", "nsfs"};
    return kPseudo.count(type) != 0;
}

bool IsPseudoFileSystemMagic(long type) {
    switch (static_cast<unsigned long>(type)) {
        case 0x9fa0UL:      // proc
        case 0x62656572UL:  // sysfs
        case 0x1cd1UL:      // devpts
        case 0x27e0ebUL:    // cgroup
        case 0x63677270UL:  // cgroup2
        case 0x64626720UL:  // debugfs
        case 0x74726163UL:  // tracefs
        case 0x73636673UL:  // securityfs
        case 0x6165676cUL:  // pstore
        case 0xcafe4a11UL:  // bpf
            return true;
        default:
            return false;
    }
}

// The mount table read once per walk, keyed by device number, so that a
// folder on another device can be told apart from a pseudo file system
// (devtmpfs reports the same magic as tmpfs, only the table names it).
class MountTypes {
public:
    std::optional<std::string> TypeOf(dev_t dev) {
        if (!loaded_) Load();
        auto it = types_.find(dev);
        if (it == types_.end()) return std::nullopt;
        return it->second;
    }

private:
    void Load() {
        // Set before reading, so a table that cannot be opened is not tried again for each folder;
        // lookups then find nothing and the caller falls back to statfs.
        loaded_ = true;
        std::ifstream in("/proc/self/mountinfo");
        std::string line;
        while (std::getline(in, line)) {
            // id parent major:minor root mountpoint options [optional...] - type source superoptions
            std::istringstream fields(line);
            std::string id, parent, majmin;
            fields >> id >> parent >> majmin;
            const auto colon = majmin.find(':');
            // The number of optional fields varies, so the type is found from the separator. "25 1
            // 8:2 / / rw shared:1 - ext4 /dev/sda2 rw" gives device 8:2 and type ext4.
            const auto dash = line.find(" - ");
            if (colon == std::string::npos || dash == std::string::npos) continue;
            std::istringstream tail(line.substr(dash + 3));
            std::string type;
            tail >> type;
            try {
                const unsigned maj = static_cast<unsigned>(std::stoul(majmin.substr(0, colon)));
                const unsigned min = static_cast<unsigned>(std::stoul(majmin.substr(colon + 1)));
                // A device mounted at several places has several lines; emplace keeps the first.
                types_.emplace(makedev(maj, min), type);
            } catch (const std::exception&) {
                continue;
            }
        }
    }

    bool loaded_ = false;
    std::map<dev_t, std::string> types_;
};

// The mount table decides whenever it lists the device; the statfs magic is asked only otherwise.
// A failing statfs counts as not pseudo, so the folder is still tried.
bool OnPseudoFileSystem(const std::string& path, dev_t dev, MountTypes& mounts) {
    if (const auto type = mounts.TypeOf(dev)) return IsPseudoFileSystemType(*type);
    struct statfs sfs {};
    if (::statfs(path.c_str(), &sfs) != 0) return false;
    return IsPseudoFileSystemMagic(static_cast<long>(sfs.f_type));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Drops trailing slashes but keeps a lone "/": "/music//" becomes "/music". Reported paths
// therefore have no doubled slash after the root.
std::string NormaliseRoot(const fs::path& root) {
    std::string s = root.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

struct PendingFolder {
    std::string path;
    std::string name;
    // Lets EnterFolder notice a mount point: the folder's own device then differs from this one.
    dev_t parentDevice = 0;
};

class Walker {
public:
    Walker(const ExtensionSet& extensions, IWalkSink& sink, const std::atomic<bool>& stop, const WalkOptions& options,
           std::stop_token token)
        : ext_(extensions), sink_(sink), stop_(stop), opt_(options), token_(std::move(token)) {
        if (!opt_.opener) opt_.opener = RealDirectoryOpener();
        if (opt_.batchSize == 0) opt_.batchSize = 1;
    }

    WalkSummary Run(const fs::path& root) {
        const std::string rootPath = NormaliseRoot(root);
        struct stat st {};
        // stat follows links, so a root that is itself a link to a folder is walked, unlike links
        // met below it.
        if (::stat(rootPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            summary_.unreadable.push_back(rootPath);
            return Finish();
        }
        if (!OnPseudoFileSystem(rootPath, st.st_dev, mounts_)) {
            // The root is recorded as well, so a bind mount of it further down is not walked
            // again.
            seen_.insert({st.st_dev, st.st_ino});
            ReadFolder(rootPath, st.st_dev);
        }
        while (!ended_ && !stack_.empty()) {
            PendingFolder next = std::move(stack_.back());
            stack_.pop_back();
            if (Stopped()) break;
            EnterFolder(next);
        }
        return Finish();
    }

private:
    bool Stopped() {
        if (ended_) return true;
        // Relaxed order is enough, since the flag only says stop and no other data is read on the
        // strength of it.
        if (stop_.load(std::memory_order_relaxed) || token_.stop_requested()) {
            summary_.end = WalkEnd::Stopped;
            ended_ = true;
        }
        return ended_;
    }

    void Report(WalkRow row) {
        batch_.push_back(std::move(row));
        ++summary_.rows;
        // Tested after the row is added, so the row that reaches the cap is still delivered: with
        // a cap of 3 the third row goes out and the walk ends.
        if (summary_.rows >= opt_.cap) {
            summary_.end = WalkEnd::Capped;
            ended_ = true;
        }
        if (batch_.size() >= opt_.batchSize) Flush();
    }

    void Flush() {
        if (batch_.empty()) return;
        std::vector<WalkRow> out;
        out.swap(batch_);
        sink_.Rows(std::move(out));
    }

    void MaybeProgress(const std::string& folder) {
        const auto now = std::chrono::steady_clock::now();
        // The first folder goes out at once; progressed_ is needed because lastProgress_ holds no
        // real time until then.
        if (!progressed_ || opt_.progressInterval.count() == 0 || now - lastProgress_ >= opt_.progressInterval) {
            progressed_ = true;
            lastProgress_ = now;
            // Rows found so far reach the sink before the name of the next folder.
            Flush();
            sink_.Progress(folder);
        }
    }

    void EnterFolder(const PendingFolder& folder) {
        // lstat: the entry was a folder when listed; a folder swapped for a
        // link since then is not followed.
        struct stat st {};
        if (::lstat(folder.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            summary_.unreadable.push_back(folder.path);
            return;
        }
        // The parent's file system was already accepted, so the check is needed only when the
        // device changes.
        if (st.st_dev != folder.parentDevice && OnPseudoFileSystem(folder.path, st.st_dev, mounts_)) return;
        // A failed insert means this device and inode were entered before; this also ends cycles
        // made by bind mounts.
        if (!seen_.insert({st.st_dev, st.st_ino}).second) return;
        if (opt_.listFolders) {
            Report(WalkRow{folder.name, folder.path, true});
            if (ended_) return;
        }
        ReadFolder(folder.path, st.st_dev);
    }

    // Gathers all names first, since listing order is arbitrary, then sorts and reports the files
    // and pushes the sub-folders for later.
    void ReadFolder(const std::string& path, dev_t device) {
        MaybeProgress(path);
        fs::directory_iterator it;
        if (std::error_code ec = opt_.opener(fs::path(path), it)) {
            summary_.unreadable.push_back(path);
            return;
        }
        ++summary_.folders;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        std::error_code ec;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (opt_.visitEntry) opt_.visitEntry(it->path());
            if (Stopped()) break;
            std::string name = it->path().filename().string();
            if (!IsValidUtf8(name) || NameHasControlCharacter(name)) continue;
            // The entry's type as the listing gave it: no stat unless the
            // file system leaves the type out, or the entry is a link.
            std::error_code tec;
            // Tested before is_directory, which follows links and would take a link to a folder
            // for a folder.
            if (it->is_symlink(tec)) {
                // A link to a file is listed; one to anything else is not.
                struct stat target {};
                // The name is tested first to spare a stat for links that would not be listed. A
                // dangling link fails the stat and is left out.
                if (WantsFile(name) && ::stat(JoinPath(path, name).c_str(), &target) == 0 && S_ISREG(target.st_mode))
                    files.push_back(std::move(name));
            } else if (tec) {
                continue;
            } else if (it->is_directory(tec)) {
                if (opt_.recursive && name.front() != '.') folders.push_back(std::move(name));
            } else if (!tec && it->is_regular_file(tec)) {
                if (WantsFile(name)) files.push_back(std::move(name));
            }
            // Anything else (FIFOs, sockets, devices) is never listed or opened.
        }
        // An error midway names the folder as unreadable though it is also counted as read; the
        // entries gathered before it are still used.
        if (ec) summary_.unreadable.push_back(path);
        // What was read before a stop still counts: the caller keeps the rows
        // found so far.
        SortByFoldedName(files);
        for (std::string& f : files) {
            // Only the cap ends this loop. After a stop, the files already gathered are still
            // reported, up to the cap.
            if (ended_ && summary_.end == WalkEnd::Capped) break;
            std::string full = JoinPath(path, f);
            Report(WalkRow{std::move(f), std::move(full), false});
        }
        if (ended_) return;
        SortByFoldedName(folders);
        // Pushed in reverse because the stack pops from the back: a, b, c go in as c, b, a, so a
        // comes out first and its own sub-folders land above b.
        for (auto f = folders.rbegin(); f != folders.rend(); ++f)
            stack_.push_back(PendingFolder{JoinPath(path, *f), std::move(*f), device});
    }

    bool WantsFile(const std::string& name) const {
        return opt_.listFiles && Utf8CharCount(name) >= opt_.minNameChars && ext_.Matches(name);
    }

    WalkSummary Finish() {
        Flush();
        sink_.Finished(summary_);
        return summary_;
    }

    const ExtensionSet& ext_;
    IWalkSink& sink_;
    const std::atomic<bool>& stop_;
    WalkOptions opt_;
    std::stop_token token_;
    WalkSummary summary_;
    std::vector<WalkRow> batch_;
    std::vector<PendingFolder> stack_;
    std::set<std::pair<dev_t, ino_t>> seen_;
    MountTypes mounts_;
    bool ended_ = false;
    bool progressed_ = false;
    std::chrono::steady_clock::time_point lastProgress_{};
};

}  // namespace

bool ExtensionSet::Matches(std::string_view fileName) const {
    if (all) return true;
    if (extensions.empty()) return false;
    const std::string lower = AsciiLowerCopy(fileName);
    for (const std::string& ext : extensions)
        if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0 &&
            lower[lower.size() - ext.size() - 1] == '.')
            return true;
    return false;
}

// "*.MID; *.kar;" yields mid and kar: each round takes the text up to the next semicolon, and the
// empty part after the last one is passed over.
ExtensionSet ParseExtensionPattern(std::string_view pattern) {
    ExtensionSet set;
    bool anyPart = false;
    while (true) {
        const auto semi = pattern.find(';');
        const std::string_view part = TrimBlanks(pattern.substr(0, semi));
        if (!part.empty()) {
            anyPart = true;
            if (part == "*" || part == "*.*") {
                set.all = true;
            } else if (part.size() > 2 && part.substr(0, 2) == "*.") {
                const std::string_view ext = part.substr(2);
                // The explicit length 5 puts the NUL byte into the set; without it the literal
                // would end before the NUL.
                const bool plain = ext.find_first_of(std::string_view("*?/\\\0", 5)) == std::string_view::npos &&
                                   !NameHasControlCharacter(ext);
                if (plain) {
                    std::string lower = AsciiLowerCopy(ext);
                    // Compared after lowering, so "*.mid;*.MID" keeps one entry.
                    if (std::find(set.extensions.begin(), set.extensions.end(), lower) == set.extensions.end())
                        set.extensions.push_back(std::move(lower));
                }
            }
        }
        if (semi == std::string_view::npos) break;
        pattern.remove_prefix(semi + 1);
    }
    // anyPart is set even by ignored parts, so ";;" matches every file while "mid" alone matches
    // none.
    if (!anyPart) set.all = true;
    return set;
}

DirectoryOpener RealDirectoryOpener() {
    return [](const fs::path& folder, fs::directory_iterator& out) {
        // The error_code overload reports a failed open as a value, which the walk records before
        // going on to other folders.
        std::error_code ec;
        out = fs::directory_iterator(folder, ec);
        return ec;
    };
}

WalkSummary WalkFoldersHere(const fs::path& root, const ExtensionSet& extensions, IWalkSink& sink,
                            const std::atomic<bool>& stop, const WalkOptions& options, std::stop_token token) {
    Walker walker(extensions, sink, stop, options, std::move(token));
    return walker.Run(root);
}

std::jthread WalkFolders(fs::path root, ExtensionSet extensions, IWalkSink& sink, const std::atomic<bool>& stop,
                         WalkOptions options) {
    // The thread owns its root, extensions and options, as the caller's may be gone while it runs;
    // the sink and flag are only referenced. jthread passes its own stop token as the argument, so
    // request_stop reaches the walk.
    return std::jthread([root = std::move(root), extensions = std::move(extensions), &sink, &stop,
                         options = std::move(options)](std::stop_token token) {
        WalkFoldersHere(root, extensions, sink, stop, options, std::move(token));
    });
}

}  // namespace zv::platform
