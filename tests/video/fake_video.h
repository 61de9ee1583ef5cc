/*
 * FakeVideoSource turns a requested time into a frame index and fills a picture with that index's
 * colour. RecordingVideoOutput keeps the last picture it was given, and FrameIndexOf reads the
 * index back from the centre pixel, so a test can tell which time reached the view. The source
 * writes its calls to a shared Log, which a test holding the pointer can still read once the
 * source is gone.
 */
#pragma once
// Test back ends of the video layer: a scripted source whose frames are solid
// colours that encode their own time, a recording view, and a scripted sound slot.

#include "media/video/video_outputs.h"
#include "tests/support/recording_video_sides.h"
#include "platform/video/video_source.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zv::test {

// Frame k (time k * periodMs) is the colour (k & 255, k >> 8 & 255, 0x5A).
inline QRgb FrameColour(std::int64_t k) {
    // Only the low 16 bits of k survive: 300 becomes (44, 1, 0x5A) and reads back as 44 + 256 * 1,
    // while 65536 looks like 0.
    return qRgb(static_cast<int>(k & 255), static_cast<int>(k >> 8 & 255), 0x5A);
}
// The frame index a shown picture encodes, or -1 for black / nothing.
inline std::int64_t FrameIndexOf(const QImage& img) {
    if (img.isNull()) return -1;
    const QRgb c = img.pixel(img.width() / 2, img.height() / 2);
    // The fixed blue marks a coded frame; without it black would read as frame 0.
    if (qBlue(c) != 0x5A) return -1;
    return qRed(c) + 256 * qGreen(c);
}

struct FakeVideoScript {
    bool failOpen = false;
    bool hasVideo = true;
    bool hasAudio = true;
    std::int64_t lengthMs = 180000;
    std::int64_t periodMs = 40;
    QSize size{320, 180};
};

class FakeVideoSource : public platform::IVideoSource {
public:
    struct Log {
        std::mutex m;
        std::vector<std::string> calls;  // "Open path", "Seek 123", "Close", "Size WxH"
        std::vector<std::int64_t> frameRequests;
        std::function<void()> onEnd;
        // Counts attempts to open, scripted failures included.
        int opened = 0;
        void Add(std::string s) {
            std::lock_guard l(m);
            calls.push_back(std::move(s));
        }
        // Fires the end of the picture stream, as the decoder thread would.
        void FireEnd() {
            // Copied under the lock but called after its release, so the handler may call source
            // methods that take the same non-recursive mutex without deadlocking.
            std::function<void()> f;
            {
                std::lock_guard l(m);
                f = onEnd;
            }
            if (f) f();
        }
    };

    FakeVideoSource(FakeVideoScript script, std::shared_ptr<Log> log) : script_(script), log_(std::move(log)) {}

    platform::VideoInfo Open(const std::string& path) override {
        log_->Add("Open " + path);
        ++log_->opened;
        platform::VideoInfo info;
        if (script_.failOpen) {
            info.error = "scripted failure";
            return info;
        }
        info.opened = true;
        info.hasVideo = script_.hasVideo;
        info.hasAudio = script_.hasAudio;
        info.lengthMs = script_.lengthMs;
        info.width = script_.size.width();
        info.height = script_.size.height();
        info.fps = 1000.0 / static_cast<double>(script_.periodMs);
        return info;
    }
    void SetOutputSize(QSize size, bool smooth) override {
        log_->Add("Size " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                  (smooth ? " smooth" : " fast"));
        out_ = size;
    }
    QImage FrameAt(std::int64_t ms) override {
        {
            std::lock_guard l(log_->m);
            log_->frameRequests.push_back(ms);
        }
        // Times at or past the end repeat the last frame: 180000 ms at 40 ms a frame gives (180000
        // - 1) / 40 = 4499. Before that the division rounds down, so 85 ms is frame 2.
        const std::int64_t last = (script_.lengthMs - 1) / script_.periodMs;
        const std::int64_t k = std::min(ms / script_.periodMs, last);
        // Until SetOutputSize gives a non-empty size, pictures are 8x8, whatever size the script
        // reports.
        QImage img(out_.isEmpty() ? QSize(8, 8) : out_, QImage::Format_RGB32);
        img.fill(FrameColour(k));
        return img;
    }
    void Seek(std::int64_t ms) override { log_->Add("Seek " + std::to_string(ms)); }
    void SetEndHandler(std::function<void()> onEnd) override {
        std::lock_guard l(log_->m);
        log_->onEnd = std::move(onEnd);
    }
    void Close() override { log_->Add("Close"); }

private:
    FakeVideoScript script_;
    std::shared_ptr<Log> log_;
    QSize out_;
};

class RecordingVideoOutput : public IVideoOutput {
public:
    QSize inner{640, 360};
    QRect geometry;
    QRect pictureRect;
    QImage frame;
    int framesShown = 0;

    QSize InnerSize() const override { return inner; }
    void SetBoxGeometry(const QRect& r) override {
        geometry = r;
        // InnerSize follows the box from here on, replacing the 640x360 start value.
        inner = r.size();
    }
    void SetPictureRect(const QRect& r) override { pictureRect = r; }
    void ShowFrame(const QImage& f) override {
        frame = f;
        ++framesShown;
    }
    std::int64_t ShownIndex() const { return FrameIndexOf(frame); }
};

class ScriptedSoundSlot : public ISoundSlot {
public:
    // Atomic, so a test can change the values while another thread reads them.
    std::atomic<int> state{0};
    std::atomic<std::int64_t> position{0};
    int GetState() override { return state; }
    std::int64_t GetPosition() override { return position; }
};

using FixedMonitor = RecordingVideoMonitorSide;
using FixedMainWindow = RecordingVideoMainSide;

}  // namespace zv::test
