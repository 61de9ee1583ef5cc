#include "platform/video/ffmpeg_frame_decoder.h"
#include "platform/video/video_source.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zv::platform {

QRect FitPicture(QRect box, QSize picture, bool keepAspect) {
    if (!keepAspect || picture.isEmpty() || box.isEmpty()) return box;
    const QSize fitted = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return QRect(box.x() + (box.width() - fitted.width()) / 2, box.y() + (box.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

namespace {

// A jump further ahead than this is served by a seek instead of decoding through.
constexpr std::int64_t kSeekAheadMs = 1500;

// Picture buffers kept for reuse: the queue, the one shown, and what the
// views still hold. Reusing them spares the allocation and the first-touch
// page faults of a fresh multi-megabyte picture at every frame.
constexpr std::size_t kPoolSize = kMaxQueuedFrames + 6;

struct Frame {
    std::int64_t ms = 0;
    QImage image;
};

class FfmpegVideoSource final : public IVideoSource {
public:
    explicit FfmpegVideoSource(int decoderThreads) { decoder_.SetThreads(decoderThreads); }
    ~FfmpegVideoSource() override { Close(); }

    VideoInfo Open(const std::string& path) override {
        Close();
        VideoInfo info = decoder_.Open(path);
        if (!info.hasVideo) return info;
        std::lock_guard lock(mutex_);
        periodMs_ = decoder_.PeriodMs();
        if (outSize_.isEmpty()) outSize_ = QSize(info.width, info.height);
        hasVideo_ = true;
        stop_ = false;
        seekTo_ = -1;
        lastSeekTarget_ = 0;
        worker_ = std::thread([this] { Run(); });
        return info;
    }

    void SetOutputSize(QSize size, bool smooth) override {
        std::lock_guard lock(mutex_);
        if (!size.isEmpty()) outSize_ = size;
        smooth_ = smooth;
    }

    QImage FrameAt(std::int64_t ms) override {
        std::function<void()> fireEnd;
        QImage result;
        QSize want;
        bool smooth = true;
        {
            std::unique_lock lock(mutex_);
            if (!hasVideo_) return {};
            if (seekTo_ >= 0) return {};  // a jump is being served
            const bool behind = haveCurrent_ && ms < current_.ms;
            std::int64_t known = queue_.empty() ? (haveCurrent_ ? current_.ms : 0) : queue_.back().ms;
            known = std::max(known, lastSeekTarget_);
            if (behind || (!eof_ && ms > known + kSeekAheadMs)) {
                RequestSeekLocked(ms);
                return {};
            }
            bool changed = false;
            while (!queue_.empty() && queue_.front().ms <= ms) {
                current_ = std::move(queue_.front());
                queue_.pop_front();
                haveCurrent_ = true;
                changed = true;
            }
            if (changed) {
                cv_.notify_all();
                result = current_.image;
                want = outSize_;
                smooth = smooth_;
            }
            if (eof_ && queue_.empty() && !endFired_ && ms >= (haveCurrent_ ? current_.ms : 0) + periodMs_) {
                endFired_ = true;
                fireEnd = onEnd_;
            }
        }
        // Decoded before the views changed size: rescaled here, outside the lock.
        if (!result.isNull() && result.size() != want)
            result = result.scaled(want, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
        if (fireEnd) fireEnd();
        return result;
    }

    void Seek(std::int64_t ms) override {
        std::lock_guard lock(mutex_);
        if (hasVideo_) RequestSeekLocked(ms);
    }

    void SetEndHandler(std::function<void()> onEnd) override {
        std::lock_guard lock(mutex_);
        onEnd_ = std::move(onEnd);
    }

    void Close() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        if (worker_.joinable()) worker_.join();
        decoder_.Close();
        std::lock_guard lock(mutex_);
        hasVideo_ = false;
        queue_.clear();
        current_ = {};
        haveCurrent_ = false;
        eof_ = false;
        endFired_ = false;
        pool_.clear();
    }

private:
    void RequestSeekLocked(std::int64_t ms) {
        seekTo_ = std::max<std::int64_t>(ms, 0);
        lastSeekTarget_ = seekTo_;
        queue_.clear();
        haveCurrent_ = false;
        eof_ = false;
        endFired_ = false;
        cv_.notify_all();
    }

    // A picture buffer of that size nobody else holds, or a new one.
    QImage TakeBuffer(QSize size, std::size_t& slot) {
        for (std::size_t i = 0; i < pool_.size(); ++i) {
            if (pool_[i].size() == size && pool_[i].isDetached()) {
                slot = i;
                return std::move(pool_[i]);
            }
        }
        // Buffers of another size are dropped as soon as they are free, and
        // places left empty by a failed conversion too.
        std::erase_if(pool_, [&](const QImage& img) { return img.isNull() || (img.size() != size && img.isDetached()); });
        slot = pool_.size() < kPoolSize ? pool_.size() : kPoolSize;
        if (slot < kPoolSize) pool_.emplace_back();
        return QImage(size, QImage::Format_RGB32);
    }

    // The decode thread: decodes, converts and queues frames; serves seeks.
    void Run() {
        for (;;) {
            QSize size;
            bool smooth = true;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [&] {
                    return stop_ || seekTo_ >= 0 || (!eof_ && static_cast<int>(queue_.size()) < kMaxQueuedFrames);
                });
                if (stop_) break;
                if (seekTo_ >= 0) {
                    const std::int64_t target = seekTo_;
                    seekTo_ = -1;
                    lock.unlock();
                    decoder_.Seek(target);
                    continue;
                }
                size = outSize_;
                smooth = smooth_;
            }
            std::int64_t ms = 0;
            if (!decoder_.Next(ms)) {
                std::lock_guard lock(mutex_);
                if (seekTo_ < 0) eof_ = true;  // a seek asked meanwhile decodes again
                cv_.notify_all();
                continue;
            }
            std::size_t slot = 0;
            QImage img = TakeBuffer(size, slot);
            if (!decoder_.Convert(img, size, smooth)) continue;
            if (slot < pool_.size()) pool_[slot] = img;  // a shared copy: reusable once the others let go
            std::lock_guard lock(mutex_);
            if (seekTo_ >= 0 || stop_) continue;
            queue_.push_back({ms, std::move(img)});
        }
    }

    FfmpegFrameDecoder decoder_;  // decode thread only, once started
    std::vector<QImage> pool_;    // decode thread only, once started

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Frame> queue_;  // guarded; at most kMaxQueuedFrames
    Frame current_;
    bool hasVideo_ = false;
    bool haveCurrent_ = false;
    bool eof_ = false;
    bool endFired_ = false;
    bool stop_ = false;
    std::int64_t seekTo_ = -1;
    std::int64_t lastSeekTarget_ = 0;
    std::int64_t periodMs_ = 40;
    QSize outSize_;
    bool smooth_ = true;
    std::function<void()> onEnd_;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<IVideoSource> MakeFfmpegVideoSource(int decoderThreads) {
    return std::make_unique<FfmpegVideoSource>(decoderThreads);
}

}  // namespace zv::platform
