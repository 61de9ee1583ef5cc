/*
 * Finds picture files whose stored names may differ in case or separator, decodes them within a
 * memory limit and stretches them to a size. LoadPicture answers only with a picture or nothing,
 * while DecodePictureBounded also limits the file's bytes and names the reason for a failure.
 * BoundedPictureLoader runs the latter on a one-thread pool and posts the result back to the
 * thread its context object belongs to, where a ticket compared with generation_ decides whether
 * the callback still runs.
 */
#include "platform/surface/picture_loader.h"

#include <QFile>
#include <QImageReader>
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <system_error>

namespace zv::platform {

namespace fs = std::filesystem;

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Only ASCII letters are folded; bytes from 0x80 up, such as those of accented UTF-8
        // letters, must match exactly.
        if (x < 0x80 && y < 0x80) {
            if (std::tolower(x) != std::tolower(y)) return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string FindFileAnyCase(const std::string& path) {
    if (path.empty()) return {};
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;

    // Walks the path one component at a time from the root or the working directory. A component
    // that exists as written is taken without a scan; otherwise the first directory entry that
    // differs only in ASCII case stands in for it, so "pics/a.png" can end as "Pics/A.PNG".
    fs::path current = p[0] == '/' ? fs::path("/") : fs::path(".");
    size_t start = p[0] == '/' ? 1 : 0;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        const std::string part = p.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        fs::path next = current / part;
        if (!fs::exists(next, ec)) {
            bool found = false;
            for (fs::directory_iterator it(current, ec), stop; !ec && it != stop; it.increment(ec)) {
                if (SameNoCase(it->path().filename().string(), part)) {
                    next = it->path();
                    found = true;
                    break;
                }
            }
            if (!found) return {};
        }
        current = next;
        if (end == p.size()) break;
    }
    if (!fs::is_regular_file(current, ec)) return {};
    std::string out = current.string();
    // The walk of a relative path starts at ".", so the added "./" is removed unless the caller
    // wrote it.
    if (out.rfind("./", 0) == 0 && p.rfind("./", 0) != 0) out.erase(0, 2);
    return out;
}

std::optional<QImage> LoadPicture(const std::string& path) {
    const std::string found = FindFileAnyCase(path);
    if (found.empty()) return std::nullopt;
    QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
    QImageReader reader(QString::fromStdString(found));
    reader.setDecideFormatFromContent(true);
    // A format that does not tell its size up front yields an invalid one, and then only the
    // reader's own limit applies. 8192 x 8192 pixels take exactly 256 * 1024 * 1024 bytes and
    // pass; one more column is refused.
    const QSize size = reader.size();
    // Refuse before decoding what would not fit the limit (4 bytes a pixel).
    if (size.isValid() &&
        static_cast<double>(size.width()) * size.height() * 4 > kPictureAllocationLimitMb * 1024.0 * 1024.0)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
}

BoundedPicture DecodePictureBounded(const std::string& path, std::int64_t maxBytes) {
    BoundedPicture out;
    const std::string found = FindFileAnyCase(path);
    if (found.empty()) {
        // FindFileAnyCase names regular files only: tell a directory or FIFO
        // under the name apart from a missing file.
        std::string p = path;
        for (char& c : p)
            if (c == '\\') c = '/';
        struct stat st {};
        out.failure = (!p.empty() && ::stat(p.c_str(), &st) == 0) ? PictureFailure::NotRegular : PictureFailure::Missing;
        return out;
    }
    struct stat st {};
    if (::stat(found.c_str(), &st) != 0) {
        out.failure = PictureFailure::Missing;
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.failure = PictureFailure::NotRegular;
        return out;
    }
    // A file of exactly maxBytes is still accepted; the check comes before anything is read.
    if (st.st_size > maxBytes) {
        out.failure = PictureFailure::TooLarge;
        return out;
    }
    QFile file(QString::fromStdString(found));
    if (!file.open(QIODevice::ReadOnly)) {
        out.failure = PictureFailure::Unreadable;
        return out;
    }
    QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        out.failure = PictureFailure::NotPicture;
        return out;
    }
    const QSize size = reader.size();
    if (size.isValid() &&
        static_cast<double>(size.width()) * size.height() * 4 > kPictureAllocationLimitMb * 1024.0 * 1024.0) {
        out.failure = PictureFailure::TooLarge;
        return out;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        out.failure = reader.error() == QImageReader::DeviceError ? PictureFailure::Unreadable
                                                                  : PictureFailure::NotPicture;
        return out;
    }
    out.image = std::move(image);
    return out;
}

BoundedPictureLoader::BoundedPictureLoader(Mode mode)
    : mode_(mode), context_(std::make_unique<QObject>()), pool_(std::make_unique<QThreadPool>()) {
    pool_->setMaxThreadCount(1);
}

BoundedPictureLoader::~BoundedPictureLoader() {
    // Decodes not yet started are dropped and a running one is waited for, since its delivery
    // still needs context_. pool_ is then destroyed before context_, being declared after it.
    ++generation_;
    pool_->clear();
    pool_->waitForDone();
}

void BoundedPictureLoader::Cancel() {
    // A running decode is not interrupted: it finishes, and its queued delivery finds an outdated
    // ticket.
    ++generation_;
    pool_->clear();
}

void BoundedPictureLoader::WaitForWorker() { pool_->waitForDone(); }

void BoundedPictureLoader::LoadPictureBounded(const std::string& path, std::int64_t maxBytes, Done done) {
    const std::uint64_t ticket = ++generation_;
    if (mode_ == Mode::Synchronous) {
        // Here the callback runs before this call returns.
        done(DecodePictureBounded(path, maxBytes));
        return;
    }
    // Only the newest request's decode is worth starting.
    pool_->clear();
    // The destructor waits for the worker before the context goes, and the
    // context's going drops a delivery still queued.
    QObject* context = context_.get();
    pool_->start([this, ticket, path, maxBytes, context, done = std::move(done)]() mutable {
        BoundedPicture result = DecodePictureBounded(path, maxBytes);
        QMetaObject::invokeMethod(
            context,
            [this, ticket, result = std::move(result), done = std::move(done)]() {
                // Runs on the context's thread. The worker carries the ticket but never reads
                // generation_, which therefore needs no lock as long as callers stay on that
                // thread.
                if (ticket != generation_) return;  // a newer request came
                done(result);
            },
            Qt::QueuedConnection);
    });
}

std::optional<QImage> StretchPicture(const QImage& picture, int width, int height) {
    if (picture.isNull() || width <= 0 || height <= 0) return std::nullopt;
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace zv::platform
