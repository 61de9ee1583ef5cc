/*
 * Keeps a per-write log of files that a kill could leave behind, and clears up from such logs
 * later. Temp and Placing build one text record each and hand it to Append, which creates the log
 * on first use and returns true only once the record is flushed or when there is no folder to
 * record in. The destructor deletes the log, so one that is still there belongs to a write that
 * never finished. CleanJournals reads those back through ParseJournal and removes the files they
 * name.
 */
#include "platform/fs/write_journal.h"

#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::platform::fsops {

namespace stdfs = std::filesystem;

namespace {

std::mutex gFolderMutex;
stdfs::path gFolder;

// The length prefix lets a path hold blanks or line breaks: "/a b" becomes " 4 /a b".
void Field(std::string& out, const std::string& s) {
    out += ' ';
    out += std::to_string(s.size());
    out += ' ';
    out += s;
}

// The counter separates journals within one process; the random part separates them from a
// leftover whose process id has been reused.
std::string NewJournalName() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
           std::to_string(rd()) + kJournalSuffix;
}

void SyncFolder(const stdfs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool RemoveFile(const std::string& path) {
    struct stat st {};
    // Only a file: a folder or a link under a recorded name is not ours.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

}  // namespace

void SetJournalFolder(const stdfs::path& folder) {
    std::lock_guard lock(gFolderMutex);
    gFolder = folder;
}

stdfs::path JournalFolder() {
    std::lock_guard lock(gFolderMutex);
    return gFolder;
}

// The folder is copied here, so a later SetJournalFolder does not move an existing journal.
WriteJournal::WriteJournal() : folder_(JournalFolder()) {}

WriteJournal::WriteJournal(stdfs::path folder) : folder_(std::move(folder)) {}

WriteJournal::~WriteJournal() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(file_.c_str());
}

bool WriteJournal::Append(const std::string& record) {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) return true;
    if (fd_ < 0) {
        file_ = folder_ / NewJournalName();
        // O_EXCL refuses a name already in use. O_APPEND matters after Settled: the next record
        // lands at the new end of the emptied file, not at the old offset behind a gap of zero
        // bytes.
        fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno == ENOENT) {
            // The program folder itself is gone (the start made the journal
            // folder): no start will look there, so there is nothing to
            // record for.
            folder_.clear();
            return true;
        }
        if (fd_ < 0) return false;
        // The journal's own name must survive for its records to count.
        SyncFolder(folder_);
    }
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = ::write(fd_, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fdatasync(fd_) == 0;
}

bool WriteJournal::Temp(const stdfs::path& temp) {
    std::string r = "T";
    Field(r, temp.string());
    r += '\n';
    return Append(r);
}

bool WriteJournal::Placing(const stdfs::path& part, const stdfs::path& copy, const stdfs::path& library,
                           const std::string& rowFile) {
    std::string r = "P";
    Field(r, part.string());
    Field(r, copy.string());
    Field(r, library.string());
    Field(r, rowFile);
    r += '\n';
    return Append(r);
}

void WriteJournal::Settled() {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return;
    // Emptied but kept open, so later records reuse the same file and name.
    if (::ftruncate(fd_, 0) == 0) ::fdatasync(fd_);
}

std::vector<JournalRecord> ParseJournal(const std::string& bytes) {
    std::vector<JournalRecord> out;
    std::size_t pos = 0;
    const auto fieldsOf = [](char kind) -> int { return kind == 'T' ? 1 : kind == 'P' ? 4 : -1; };
    while (pos < bytes.size()) {
        JournalRecord r;
        r.kind = bytes[pos++];
        const int want = fieldsOf(r.kind);
        if (want < 0) break;  // not ours: nothing after it can be trusted
        bool whole = true;
        for (int k = 0; k < want && whole; ++k) {
            if (pos >= bytes.size() || bytes[pos] != ' ') {
                whole = false;
                break;
            }
            ++pos;
            std::size_t len = 0, digits = 0;
            // Twelve digits at most keep the sum far from overflowing a 64-bit size; a thirteenth
            // fails the blank test below.
            while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && digits < 12) {
                len = len * 10 + static_cast<std::size_t>(bytes[pos] - '0');
                ++pos;
                ++digits;
            }
            // The position is tested before the subtraction, which therefore cannot wrap. In "T 4
            // /a b\n" pos is 3 of 9 here, leaving 5 bytes for the 4 wanted.
            if (digits == 0 || pos >= bytes.size() || bytes[pos] != ' ' || bytes.size() - pos - 1 < len) {
                whole = false;
                break;
            }
            ++pos;
            r.fields.push_back(bytes.substr(pos, len));
            pos += len;
        }
        if (!whole || pos >= bytes.size() || bytes[pos] != '\n') break;  // cut short by a kill
        ++pos;
        out.push_back(std::move(r));
    }
    return out;
}

JournalCleanup CleanJournals(const stdfs::path& folder, const RowLookup& rowThere) {
    JournalCleanup c;
    std::error_code ec;
    // Paths are gathered first so that the folder is not changed while it is being iterated.
    std::vector<stdfs::path> journals;
    for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == kJournalSuffix) journals.push_back(it->path());
    for (const stdfs::path& j : journals) {
        const std::optional<std::string> bytes = ReadFileBytes(j, 64u << 20);
        for (const JournalRecord& r : ParseJournal(bytes.value_or(std::string()))) {
            if (r.kind == 'T') {
                if (RemoveFile(r.fields[0])) ++c.removed;
                continue;
            }
            if (RemoveFile(r.fields[0])) ++c.removed;
            struct stat st {};
            if (::lstat(r.fields[1].c_str(), &st) != 0) continue;  // never placed
            const std::optional<bool> there = rowThere ? rowThere(r.fields[2], r.fields[3]) : std::nullopt;
            // Only a definite "no such row" deletes the copy; no lookup or no answer keeps it.
            if (there.has_value() && !*there) {
                if (RemoveFile(r.fields[1])) ++c.removed;
            } else {
                ++c.kept;
            }
        }
        // Deleted after its records are handled: if this run is killed midway, the next one
        // repeats them, and files already gone are simply not counted.
        if (::unlink(j.c_str()) == 0) ++c.journals;
    }
    if (c.journals) SyncFolder(folder);
    return c;
}

}  // namespace zv::platform::fsops
