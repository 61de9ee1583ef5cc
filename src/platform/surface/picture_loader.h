#pragma once
// Pictures named by options and songs (backgrounds, banners, song pictures):
// found with either path separator and without regard to case, decoded with
// a bounded allocation, so a file that claims a huge size cannot exhaust
// memory.

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;
class QThreadPool;

namespace zv::platform {

// Decoding never allocates more than this for one picture.
inline constexpr int kPictureAllocationLimitMb = 256;

// The existing file a stored path names: "\" and "/" both separate, and each
// component that does not exist as written is matched without regard to case.
// "" when nothing matches.
std::string FindFileAnyCase(const std::string& path);

// The decoded picture, or nothing (missing, truncated, unknown format, or
// larger than the allocation limit).
std::optional<QImage> LoadPicture(const std::string& path);

// A smooth stretch of a picture to width x height (nothing for an empty
// picture or a size of 0 or less).
std::optional<QImage> StretchPicture(const QImage& picture, int width, int height);

// Why a bounded load gave no picture.
enum class PictureFailure {
    None,
    Missing,     // no file by that name (either separator, any case)
    NotRegular,  // a directory, FIFO, device...
    TooLarge,    // the file is above the byte limit, or the picture above the allocation limit
    Unreadable,  // the file cannot be opened or read
    NotPicture,  // not a picture format the reader knows, or damaged
};
struct BoundedPicture {
    std::optional<QImage> image;
    PictureFailure failure = PictureFailure::None;
};

// Decodes a regular file of at most maxBytes under the allocation limit,
// on the calling thread.
BoundedPicture DecodePictureBounded(const std::string& path, std::int64_t maxBytes);

// Song pictures decoded off the UI thread: LoadPictureBounded hands the
// decode to a worker and delivers the result on the thread that made the
// loader as a queued call; a result that a newer request made stale is
// dropped. The synchronous mode decodes and delivers at once (tests).
class BoundedPictureLoader {
public:
    enum class Mode { Worker, Synchronous };
    using Done = std::function<void(const BoundedPicture&)>;

    explicit BoundedPictureLoader(Mode mode = Mode::Worker);
    ~BoundedPictureLoader();
    BoundedPictureLoader(const BoundedPictureLoader&) = delete;
    BoundedPictureLoader& operator=(const BoundedPictureLoader&) = delete;

    void LoadPictureBounded(const std::string& path, std::int64_t maxBytes, Done done);
    // Drops whatever is still on its way.
    void Cancel();
    // Waits until the worker has finished (the queued delivery still comes
    // through the event loop).
    void WaitForWorker();

private:
    Mode mode_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QThreadPool> pool_;
};

}  // namespace zv::platform
