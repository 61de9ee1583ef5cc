/*
 * Replaces files by writing a temporary file and renaming it over the target, and reads whole
 * files up to a size limit. A writer goes through Open, any number of Write and WriteAt calls,
 * then Commit. The members fd_, tmp_ and journal_ show what is still to be cleaned up, and Discard
 * releases whatever they hold. A failed write or commit discards at once, so later calls report
 * "not open" until Open is called again.
 */
#include "platform/atomic_file.h"

#include "platform/fs/write_journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::platform {
namespace {

void SetError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path) : path_(std::move(path)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

// May be called at any stage and more than once, since each member is emptied as it is released.
// The journal goes last, so it is still held while the file it names exists.
void AtomicFileWriter::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tmp_.empty()) {
        ::unlink(tmp_.c_str());
        tmp_.clear();
    }
    journal_.reset();
}

bool AtomicFileWriter::Open(std::string* error) {
    Discard();
    const std::filesystem::path dir = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
    // Built piece by piece: GCC 12 at -O3 misreports "." + string as overlapping.
    std::string name = ".";
    // The target "a.txt" gives ".a.txt.XXXXXX" in the same folder; rename cannot move a file
    // across file systems.
    name += path_.filename().string();
    name += ".XXXXXX";
    std::string tmpl = (dir / name).string();
    int fd = -1;
    auto journal = std::make_unique<fsops::WriteJournal>();
    if (!journal->Enabled()) {
        fd = ::mkstemp(tmpl.data());
    } else {
        // mkstemp names the file only by making it: the name is drawn here,
        // recorded, and then made exclusively, as mkstemp would.
        static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device rd;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            std::string tried = tmpl;
            // Only the six X's at the end are replaced, each by one of 62 letters and digits.
            for (std::size_t i = tried.size() - 6; i < tried.size(); ++i) tried[i] = kChars[rd() % 62];
            if (!journal->Temp(tried)) break;
            // O_EXCL makes the open fail with EEXIST when the name is taken, and the loop then
            // draws another. Any other error ends the tries.
            fd = ::open(tried.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) tmpl = tried;
            else if (errno != EEXIST) break;
        }
    }
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in " + dir.string());
        return false;
    }
    // The members are set only once the file exists, so Discard never unlinks a name this writer
    // did not create.
    journal_ = std::move(journal);
    fd_ = fd;
    tmp_ = tmpl;
    // Keep the old file's permissions; a new file gets the usual 0644.
    struct stat st {};
    // The mask drops the file type bits of st_mode and keeps the permission, setuid, setgid and
    // sticky bits.
    const mode_t mode = ::stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd_, mode);
    return true;
}

bool AtomicFileWriter::Write(std::string_view bytes, std::string* error) { return WriteBytes(bytes, -1, error); }

bool AtomicFileWriter::WriteAt(std::uint64_t offset, std::string_view bytes, std::string* error) {
    return WriteBytes(bytes, static_cast<std::int64_t>(offset), error);
}

// Repeats after a short write until all bytes are out. At offset 100, if 6 of 10 bytes were
// written, the next pwrite puts the other 4 at 106.
bool AtomicFileWriter::WriteBytes(std::string_view bytes, std::int64_t at, std::string* error) {
    if (fd_ < 0) {
        if (error) *error = "cannot write " + path_.string() + ": not open";
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = at < 0 ? ::write(fd_, bytes.data() + done, bytes.size() - done)
                                 : ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                            static_cast<off_t>(at + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            // The message is built before Discard, whose close and unlink may change errno.
            SetError(error, "cannot write " + path_.string());
            Discard();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit(std::string* error) {
    if (fd_ < 0) {
        if (error) *error = "cannot write " + path_.string() + ": not open";
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(fd_) != 0) {
        SetError(error, "cannot flush " + path_.string());
        Discard();
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    if (::rename(tmp_.c_str(), path_.c_str()) != 0) {
        SetError(error, "cannot replace " + path_.string());
        Discard();
        return false;
    }
    // The temporary name is now the target; clearing it keeps the destructor from unlinking
    // anything.
    tmp_.clear();
    journal_.reset();
    // Make the rename itself durable.
    const std::filesystem::path dir = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
    // The new file is already in place, so a folder that cannot be opened does not turn the commit
    // into a failure.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    AtomicFileWriter w(path);
    return w.Open(error) && w.Write(bytes, error) && w.Commit(error);
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data(static_cast<size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken gives fewer bytes, and the result is cut to
    // those. Such a short read sets failbit and eofbit but not badbit, so it still counts as
    // success.
    data.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return data;
}

}  // namespace zv::platform
