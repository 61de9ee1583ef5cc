/*
 * Places a file under a new name so that the final name appears in one step, by a link or a
 * rename. PlaceFile stamps the source, settles the cases that need no writing, picks a part name
 * and records it in the journal, if there is one. A move then tries LinkIntoPlace; a copy, or a
 * move whose link was refused, goes through CopyThroughPart. The stamp travels in the result, and
 * DeletePlacedSource later compares it with the source before unlinking, so that call belongs
 * after the placement has been registered.
 */
#include "platform/fs/place_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace zv::platform::fsops {

namespace {

namespace stdfs = std::filesystem;

std::string SystemMessage(int err) { return std::strerror(err); }

PlaceResult Fail(int err, FileStamp stamp = {}) {
    PlaceResult r;
    r.status = PlaceStatus::Failed;
    r.errorCode = err;
    r.message = SystemMessage(err);
    r.source = stamp;
    return r;
}

PlaceResult WithStatus(PlaceStatus s, FileStamp stamp) {
    PlaceResult r;
    r.status = s;
    r.source = stamp;
    return r;
}

FileStamp StampFromStat(const struct stat& st) {
    FileStamp s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. Two writes within
    // the same second can thus still be told apart where the file system stores the finer part.
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.valid = true;
    return s;
}

// An invalid stamp matches nothing, not even another invalid one, so a default FileStamp can never
// permit a deletion. The change time is not compared; making a hard link alters it, and a source
// moved by link must still match.
bool SameStamp(const FileStamp& a, const FileStamp& b) {
    return a.valid && b.valid && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.mtimeNs == b.mtimeNs;
}

void Pause(const PlaceFaults* f, const char* point) {
    if (f && f->pause) f->pause(point);
}

// Flushes a folder so that a rename or an unlink inside it survives a crash.
bool SyncFolder(const stdfs::path& folder) {
    // The parent path of a bare file name is empty and stands for the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string RandomTag() {
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    std::uint64_t v = gen();
    for (int i = 0; i < 10; ++i) {
        s += kDigits[v % 36];
        v /= 36;
    }
    return s;
}

// The part lies in the target's own folder, so the final rename stays within one folder. For
// "/songs/a.mid" the name is "/songs/.a.mid.", ten random characters and ".zvpart"; the leading
// dot and the suffix are what RemoveLeftoverParts looks for.
stdfs::path PartPathFor(const stdfs::path& target) {
    return target.parent_path() / ("." + target.filename().string() + "." + RandomTag() + kPartSuffix);
}

// A running 64-bit digest (FNV-1a over 8-byte words, then the tail): enough
// to tell a copy read back wrongly from its source, cheap on large files.
class Digest {
public:
    void Add(const char* p, std::size_t n) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            h_ = (h_ ^ w) * 0x100000001b3ULL;
            // Multiplication carries a change only towards the higher bits; the shift brings it
            // back down to the lower ones.
            h_ ^= h_ >> 29;
        }
        for (; i < n; ++i) h_ = (h_ ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ULL;
        len_ += n;
    }
    std::uint64_t value() const { return h_ ^ len_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
    std::uint64_t len_ = 0;
};

// write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. On false, errno still holds the reason for the caller.
bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Re-reads a written part and gives its digest; false when it cannot be read.
bool DigestOfFile(const stdfs::path& path, std::uint64_t* out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<char> buf(kPlaceChunkBytes);
    Digest d;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        d.Add(buf.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    *out = d.value();
    return true;
}

// The final rename: over the target when the overwrite was confirmed, else
// only when the name is free (renameat2 NOREPLACE, or a link where the file
// system has no such rename).
int RenameIntoPlace(const stdfs::path& part, const stdfs::path& target, bool overwrite, const PlaceFaults* f) {
    if (f && f->eexistOnRename) return EEXIST;
    if (overwrite) return ::rename(part.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    // Only these errors mean that the no-replace rename is not supported. Others, EEXIST among
    // them, are the real answer. The link that follows also fails with EEXIST on a taken name, so
    // the fallback does not replace a file either.
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
    if (::link(part.c_str(), target.c_str()) != 0) return errno;
    ::unlink(part.c_str());
    return 0;
}

// Both names lead to one directory entry: one name only, or two spellings in
// one folder of a file system that ignores case. Deleting "the source" would
// then delete the file itself.
bool OneEntry(const stdfs::path& a, const stdfs::path& b, const struct stat& st) {
    // The caller has already found that both paths reach the same inode, so with a single link
    // there is just one entry to reach.
    if (st.st_nlink <= 1) return true;
    struct stat pa{}, pb{};
    const stdfs::path fa = a.parent_path().empty() ? stdfs::path(".") : a.parent_path();
    const stdfs::path fb = b.parent_path().empty() ? stdfs::path(".") : b.parent_path();
    // When a folder cannot be examined the answer is true, the one that warns against deleting the
    // source.
    if (::stat(fa.c_str(), &pa) != 0 || ::stat(fb.c_str(), &pb) != 0) return true;
    if (pa.st_dev != pb.st_dev || pa.st_ino != pb.st_ino) return false;
    const std::string na = a.filename().string(), nb = b.filename().string();
    if (na.size() != nb.size()) return false;
    // Only ASCII letters are folded; other bytes must be equal. "Song.MID" and "song.mid" in one
    // folder count as one entry, even if they are two hard links on a file system that respects
    // case.
    for (std::size_t i = 0; i < na.size(); ++i) {
        const auto ca = static_cast<unsigned char>(na[i]), cb = static_cast<unsigned char>(nb[i]);
        const auto la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
        const auto lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (la != lb) return false;
    }
    return true;
}

PlaceResult CopyThroughPart(const PlaceRequest& req, const stdfs::path& part, const FileStamp& stamp, bool verify) {
    const PlaceFaults* f = req.faults;
    const int in = ::open(req.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(errno, stamp);
    int out = -1;
    if (f && f->eaccesOnCreate) {
        errno = EACCES;
    } else {
        // O_EXCL refuses a name that already exists. On failure the part is not unlinked, since it
        // was not created here.
        out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return Fail(err, stamp);
    }
    Pause(f, kPointPartCreated);
    // The result is passed in complete, so errno has been read before close and unlink can change
    // it. This is the exit for failures from the creation of the part up to the rename; after the
    // rename the part name is gone and must not be cleaned up this way.
    auto abandon = [&](PlaceResult r) {
        if (out >= 0) ::close(out);
        ::close(in);
        ::unlink(part.c_str());
        return r;
    };

    std::vector<char> buf(kPlaceChunkBytes);
    Digest sourceDigest;
    std::uint64_t written = 0;
    for (;;) {
        if (req.stop.stop_requested()) return abandon(WithStatus(PlaceStatus::Stopped, stamp));
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(Fail(errno, stamp));
        }
        if (n == 0) break;
        std::size_t len = static_cast<std::size_t>(n);
        int injected = 0;
        // The chunk that would cross the limit is cut to end exactly on it, then the error is
        // raised. With a limit of 1500000 and full chunks of 1048576, the first chunk passes, the
        // second writes 451424 bytes and the copy fails.
        if (f && f->enospcAfterBytes >= 0 && written + len > static_cast<std::uint64_t>(f->enospcAfterBytes)) {
            len = static_cast<std::size_t>(f->enospcAfterBytes) > written
                      ? static_cast<std::size_t>(f->enospcAfterBytes - static_cast<std::int64_t>(written))
                      : 0;
            injected = ENOSPC;
        } else if (f && f->eioAfterBytes >= 0 && written + len > static_cast<std::uint64_t>(f->eioAfterBytes)) {
            len = static_cast<std::size_t>(f->eioAfterBytes) > written
                      ? static_cast<std::size_t>(f->eioAfterBytes - static_cast<std::int64_t>(written))
                      : 0;
            injected = EIO;
        }
        if (!WriteAll(out, buf.data(), len)) return abandon(Fail(errno, stamp));
        if (injected) return abandon(Fail(injected, stamp));
        if (verify) sourceDigest.Add(buf.data(), len);
        written += len;
        Pause(f, kPointChunkWritten);
    }
    // The source must still be the file that was read: same size and time.
    struct stat now{};
    if (::fstat(in, &now) != 0) return abandon(Fail(errno, stamp));
    // The stamp was taken by path before the open, while this one comes from the open descriptor,
    // so a source swapped in between shows as another inode. The byte count also catches a read
    // that ended early or ran past the stamped size.
    if (!SameStamp(StampFromStat(now), stamp) || written != stamp.size)
        return abandon(WithStatus(PlaceStatus::SourceChanged, stamp));
    // The data is flushed before the rename; otherwise a crash could keep the final name while
    // losing the contents.
    if (::fsync(out) != 0) return abandon(Fail(errno, stamp));
    struct stat partSt{};
    if (::fstat(out, &partSt) != 0) return abandon(Fail(errno, stamp));
    if (static_cast<std::uint64_t>(partSt.st_size) != stamp.size) return abandon(Fail(EIO, stamp));
    ::close(out);
    // Marks the descriptor as closed, so that abandon does not close a number another thread may
    // have been given since.
    out = -1;
    Pause(f, kPointPartSynced);
    PlaceResult r = WithStatus(PlaceStatus::Placed, stamp);
    if (verify) {
        std::uint64_t back = 0;
        if (!DigestOfFile(part, &back)) return abandon(Fail(errno ? errno : EIO, stamp));
        if (back != sourceDigest.value()) return abandon(Fail(EIO, stamp));
        r.verified = true;
    }
    const int err = RenameIntoPlace(part, req.target, req.overwrite, f);
    // PlaceFile looked for the target before the copy began, but another program may have taken
    // the name meanwhile. That is reported as an existing target, not as an error.
    if (err == EEXIST) return abandon(WithStatus(PlaceStatus::TargetExists, stamp));
    if (err != 0) return abandon(Fail(err, stamp));
    ::close(in);
    Pause(f, kPointRenamed);
    if (!SyncFolder(req.target.parent_path())) {
        // The file is complete under its name; only its survival of a power
        // cut is in doubt. Reported, the file stays.
        r.errorCode = errno;
    }
    Pause(f, kPointFolderSynced);
    return r;
}

// A move on one file system: a second name for the same data. With a
// confirmed overwrite the link goes to a part name first and is renamed
// over the target. Returns the errno of a refused link (the caller copies).
int LinkIntoPlace(const PlaceRequest& req, const stdfs::path& part, bool* targetExists) {
    const PlaceFaults* f = req.faults;
    if (f && f->exdevOnLink) return EXDEV;
    if (f && f->epermOnLink) return EPERM;
    // link never replaces an existing name, so the test for a free name and the creation are one
    // step.
    if (!req.overwrite) {
        if (::link(req.source.c_str(), req.target.c_str()) == 0) return 0;
        if (errno == EEXIST) *targetExists = true;
        return errno;
    }
    // Since link cannot replace, an overwrite needs the detour over the part name. The rename
    // swaps the target in one step, so it is never missing in between.
    if (::link(req.source.c_str(), part.c_str()) != 0) return errno;
    if (::rename(part.c_str(), req.target.c_str()) != 0) {
        const int err = errno;
        ::unlink(part.c_str());
        return err;
    }
    return 0;
}

}  // namespace

// A symlink whose destination is missing counts as no file, because stat follows it and fails.
bool TargetExists(const stdfs::path& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

FileStamp StampOf(const stdfs::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return StampFromStat(st);
}

PlaceResult PlaceFile(const PlaceRequest& req) {
    struct stat src{};
    if (::stat(req.source.c_str(), &src) != 0) return Fail(errno);
    if (!S_ISREG(src.st_mode)) return Fail(EINVAL);
    const FileStamp stamp = StampFromStat(src);

    struct stat dst{};
    if (::stat(req.target.c_str(), &dst) == 0) {
        // Tested before the overwrite flag, so a file is never written over itself, even with a
        // confirmed overwrite.
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
            PlaceResult r = WithStatus(PlaceStatus::SameFile, stamp);
            r.sameEntry = OneEntry(req.source, req.target, src);
            return r;
        }
        if (S_ISDIR(dst.st_mode)) return Fail(EISDIR, stamp);
        if (!req.overwrite) return WithStatus(PlaceStatus::TargetExists, stamp);
    }
    // The last test of the token for a move made by link; a copy tests it again before each chunk.
    if (req.stop.stop_requested()) return WithStatus(PlaceStatus::Stopped, stamp);

    // One part name for whichever way the file goes in, recorded with the
    // copy before either exists.
    const stdfs::path part = PartPathFor(req.target);
    if (req.journal.journal &&
        !req.journal.journal->Placing(part, req.target, req.journal.library, req.journal.rowFile))
        return Fail(errno ? errno : EIO, stamp);

    bool verify = false;
    if (req.mode == PlaceMode::Move) {
        bool exists = false;
        const int err = LinkIntoPlace(req, part, &exists);
        if (err == 0) {
            Pause(req.faults, kPointLinked);
            SyncFolder(req.target.parent_path());
            PlaceResult r = WithStatus(PlaceStatus::Placed, stamp);
            r.linked = true;
            return r;
        }
        if (exists) return WithStatus(PlaceStatus::TargetExists, stamp);
        // Across devices the copy is read back; where links are refused
        // (vfat, exfat, some shares) it is an ordinary verified copy.
        if (err != EXDEV && err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK &&
            err != ENOSYS)
            return Fail(err, stamp);
        // Only EXDEV asks for the read-back. With EPERM, for instance, the move becomes a copy
        // with verify false, and the result's verified flag stays false.
        verify = err == EXDEV;
    }
    return CopyThroughPart(req, part, stamp, verify);
}

// Must not be called for a result with sameEntry set: source and target are then one entry, the
// stamp matches, and the unlink would remove the file itself.
bool DeletePlacedSource(const stdfs::path& source, const FileStamp& stamp, std::string* reason) {
    struct stat st{};
    if (::stat(source.c_str(), &st) != 0) {
        if (reason) *reason = SystemMessage(errno);
        return false;
    }
    if (!SameStamp(StampFromStat(st), stamp)) {
        if (reason) *reason = "the file changed after it was copied";
        return false;
    }
    if (::unlink(source.c_str()) != 0) {
        if (reason) *reason = SystemMessage(errno);
        return false;
    }
    SyncFolder(source.parent_path());
    return true;
}

// Names are collected first and removed after the folder is closed, because changing a folder
// while readdir walks it leaves open what it returns. A part still being written matches too, so
// no placement may be under way in the folder.
int RemoveLeftoverParts(const stdfs::path& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        const std::string suffix = kPartSuffix;
        // At least two characters must stand before the suffix, the first a dot, so a file called
        // just ".zvpart" is kept.
        if (n.size() > suffix.size() + 1 && n[0] == '.' &&
            n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(n);
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& n : names) {
        const stdfs::path p = folder / n;
        struct stat st{};
        // lstat does not follow symlinks, so a link or a folder with a matching name is left alone
        // and not counted.
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(p.c_str()) == 0) ++removed;
    }
    if (removed) SyncFolder(folder);
    return removed;
}

bool FolderWritable(const stdfs::path& folder) {
    struct stat st{};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Creating an entry takes both write and search permission on the folder.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace zv::platform::fsops
