#include "platform/video/video_source.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace zv::platform {

QRect FitPicture(QRect box, QSize picture, bool keepAspect) {
    if (!keepAspect || picture.isEmpty() || box.isEmpty()) return box;
    const QSize fitted = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return QRect(box.x() + (box.width() - fitted.width()) / 2, box.y() + (box.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

namespace {

// Containers a video song may be. Formats that can pull in other files or URLs
// (playlists, concat, image sequences, HLS) are left out.
constexpr const char* kFormatWhitelist = "mpeg,mpegts,mpegvideo,avi,flv,mov,mp4,m4a,3gp,3g2,mj2,asf,matroska,webm,ogg,nut,h264,hevc,m4v";

// A jump further ahead than this is served by a seek instead of decoding through.
constexpr std::int64_t kSeekAheadMs = 1500;

struct Frame {
    std::int64_t ms = 0;
    QImage image;
};

class FfmpegVideoSource final : public IVideoSource {
public:
    ~FfmpegVideoSource() override { Close(); }

    VideoInfo Open(const std::string& path) override {
        Close();
        VideoInfo info;
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "format_whitelist", kFormatWhitelist, 0);
        av_dict_set(&opts, "protocol_whitelist", "file", 0);
        AVFormatContext* fmt = nullptr;
        int rc = avformat_open_input(&fmt, path.c_str(), nullptr, &opts);
        av_dict_free(&opts);
        if (rc < 0) {
            info.error = ErrorText(rc);
            return info;
        }
        fmt_ = fmt;
        if ((rc = avformat_find_stream_info(fmt_, nullptr)) < 0) {
            info.error = ErrorText(rc);
            CloseFormat();
            return info;
        }
        info.opened = true;
        info.hasAudio = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
        if (fmt_->duration > 0) info.lengthMs = fmt_->duration / (AV_TIME_BASE / 1000);
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) {
            stream_ = -1;
            return info;  // sound only: the caller shows black views
        }
        AVStream* st = fmt_->streams[stream_];
        dec_ = avcodec_alloc_context3(codec);
        if (!dec_ || avcodec_parameters_to_context(dec_, st->codecpar) < 0) {
            info.error = "cannot set up the video decoder";
            CloseFormat();
            info.opened = false;
            return info;
        }
        dec_->thread_count = 0;  // as many as the machine has
        dec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        if ((rc = avcodec_open2(dec_, codec, nullptr)) < 0) {
            info.error = ErrorText(rc);
            CloseFormat();
            info.opened = false;
            return info;
        }
        info.hasVideo = true;
        info.width = dec_->width;
        info.height = dec_->height;
        const AVRational fr = av_guess_frame_rate(fmt_, st, nullptr);
        info.fps = fr.num > 0 && fr.den > 0 ? av_q2d(fr) : 25.0;
        periodMs_ = std::clamp<std::int64_t>(static_cast<std::int64_t>(1000.0 / info.fps), 1, 1000);
        if (info.lengthMs <= 0 && st->duration > 0) info.lengthMs = av_rescale_q(st->duration, st->time_base, {1, 1000});
        timeBase_ = st->time_base;
        if (outSize_.isEmpty()) outSize_ = QSize(info.width, info.height);
        {
            std::lock_guard lock(mutex_);
            stop_ = false;
            seekTo_ = 0;
            lastSeekTarget_ = 0;
        }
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
        {
            std::unique_lock lock(mutex_);
            if (stream_ < 0) return {};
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
                if (result.size() != outSize_)
                    result = result.scaled(outSize_, Qt::IgnoreAspectRatio,
                                           smooth_ ? Qt::SmoothTransformation : Qt::FastTransformation);
            }
            if (eof_ && queue_.empty() && !endFired_ && ms >= (haveCurrent_ ? current_.ms : 0) + periodMs_) {
                endFired_ = true;
                fireEnd = onEnd_;
            }
        }
        if (fireEnd) fireEnd();
        return result;
    }

    void Seek(std::int64_t ms) override {
        std::lock_guard lock(mutex_);
        RequestSeekLocked(ms);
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
        CloseFormat();
        queue_.clear();
        haveCurrent_ = false;
        eof_ = false;
        endFired_ = false;
    }

private:
    static std::string ErrorText(int rc) {
        char buf[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, buf, sizeof buf);
        return buf;
    }

    void CloseFormat() {
        if (sws_) sws_freeContext(sws_);
        sws_ = nullptr;
        if (dec_) avcodec_free_context(&dec_);
        if (fmt_) avformat_close_input(&fmt_);
        stream_ = -1;
    }

    void RequestSeekLocked(std::int64_t ms) {
        seekTo_ = std::max<std::int64_t>(ms, 0);
        lastSeekTarget_ = seekTo_;
        queue_.clear();
        haveCurrent_ = false;
        eof_ = false;
        endFired_ = false;
        cv_.notify_all();
    }

    QImage Convert(const AVFrame* f, QSize size, bool smooth) {
        sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format), size.width(),
                                    size.height(), AV_PIX_FMT_BGRA, smooth ? SWS_BICUBIC : SWS_FAST_BILINEAR,
                                    nullptr, nullptr, nullptr);
        if (!sws_) return {};
        QImage img(size, QImage::Format_RGB32);
        if (img.isNull()) return {};
        uint8_t* dst[4] = {img.bits(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(img.bytesPerLine()), 0, 0, 0};
        sws_scale(sws_, f->data, f->linesize, 0, f->height, dst, dstStride);
        return img;
    }

    // The decode thread: reads, decodes, converts and queues frames; serves seeks.
    void Run() {
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        std::int64_t skipBefore = -1;  // after a seek: frames wholly before this time are dropped
        std::int64_t lastMs = -1;
        bool draining = false;
        while (pkt && frame) {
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
                    const std::int64_t ts = av_rescale_q(target, {1, 1000}, timeBase_);
                    av_seek_frame(fmt_, stream_, ts, AVSEEK_FLAG_BACKWARD);
                    avcodec_flush_buffers(dec_);
                    skipBefore = target;
                    lastMs = -1;
                    draining = false;
                    continue;
                }
                size = outSize_;
                smooth = smooth_;
            }
            int rc = avcodec_receive_frame(dec_, frame);
            if (rc == AVERROR(EAGAIN)) {
                if (draining) {
                    MarkEnd();
                    continue;
                }
                rc = av_read_frame(fmt_, pkt);
                if (rc < 0) {
                    avcodec_send_packet(dec_, nullptr);
                    draining = true;
                    continue;
                }
                if (pkt->stream_index == stream_) avcodec_send_packet(dec_, pkt);
                av_packet_unref(pkt);
                continue;
            }
            if (rc < 0) {  // end of the stream, or a decoder that gave up
                MarkEnd();
                continue;
            }
            std::int64_t ms = frame->best_effort_timestamp == AV_NOPTS_VALUE
                                  ? lastMs + periodMs_
                                  : av_rescale_q(frame->best_effort_timestamp, timeBase_, {1, 1000});
            if (ms < lastMs) ms = lastMs;  // broken timestamps: keep the order, never jump ahead
            lastMs = ms;
            if (skipBefore >= 0) {
                // Frames that end before the target are never shown: skip
                // them without converting; the one showing at the target stays.
                if (ms + periodMs_ <= skipBefore) {
                    av_frame_unref(frame);
                    continue;
                }
                skipBefore = -1;
            }
            QImage img = Convert(frame, size, smooth);
            av_frame_unref(frame);
            std::lock_guard lock(mutex_);
            if (seekTo_ >= 0 || stop_) continue;
            queue_.push_back({ms, std::move(img)});
        }
        av_frame_free(&frame);
        av_packet_free(&pkt);
    }

    void MarkEnd() {
        std::lock_guard lock(mutex_);
        eof_ = true;
        cv_.notify_all();
    }

    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* dec_ = nullptr;
    SwsContext* sws_ = nullptr;  // decode thread only
    int stream_ = -1;
    AVRational timeBase_{1, 1000};
    std::int64_t periodMs_ = 40;

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Frame> queue_;  // guarded; at most kMaxQueuedFrames
    Frame current_;
    bool haveCurrent_ = false;
    bool eof_ = false;
    bool endFired_ = false;
    bool stop_ = false;
    std::int64_t seekTo_ = -1;
    std::int64_t lastSeekTarget_ = 0;
    QSize outSize_;
    bool smooth_ = true;
    std::function<void()> onEnd_;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<IVideoSource> MakeFfmpegVideoSource() { return std::make_unique<FfmpegVideoSource>(); }

}  // namespace zv::platform
