#pragma once
// Whole-file reads and crash-safe writes. Every file the program rewrites goes
// through WriteFileAtomic: a temporary file in the same folder, flushed to
// disk, then renamed over the old one. A crash never leaves half a file and a
// failed write never destroys the old one.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zv::platform {

namespace fsops {
class WriteJournal;
}

// False (with a reason in *error when given) when the file could not be
// written; the old file is then untouched.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr);

// The same, piece by piece, for files too large to build in memory: pieces
// go to a temporary file beside the target; Commit() flushes it and renames
// it over the target. Until then (and when anything fails, or the writer is
// dropped without Commit) the target is untouched and the temporary file is
// removed. A new file gets mode 0644, a replaced one keeps its mode. Once
// the start has set the journal folder, the temporary file's name is in a
// journal before the file is made, so a kill never leaves it for good.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Open(std::string* error = nullptr);
    bool Write(std::string_view bytes, std::string* error = nullptr);
    // Overwrites bytes already written (a header whose sizes are known only
    // at the end); the file position stays where it was.
    bool WriteAt(std::uint64_t offset, std::string_view bytes, std::string* error = nullptr);
    bool Commit(std::string* error = nullptr);
    void Discard();

private:
    // At the file position (at < 0) or at a given offset.
    bool WriteBytes(std::string_view bytes, std::int64_t at, std::string* error);

    std::filesystem::path path_;
    std::string tmp_;
    int fd_ = -1;
    std::unique_ptr<fsops::WriteJournal> journal_;
};

// The whole file, or nothing when it cannot be read. maxBytes guards against
// reading a huge file by mistake.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path,
                                         std::uintmax_t maxBytes = 1ull << 31);

}  // namespace zv::platform
