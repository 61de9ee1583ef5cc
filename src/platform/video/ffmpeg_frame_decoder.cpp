#include "platform/video/ffmpeg_frame_decoder.h"

#include <algorithm>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace zv::platform {

namespace {

// Containers a video song may be. Formats that can pull in other files or URLs
// (playlists, concat, image sequences, HLS) are left out.
constexpr const char* kFormatWhitelist =
    "mpeg,mpegts,mpegvideo,avi,flv,mov,mp4,m4a,3gp,3g2,mj2,asf,matroska,webm,ogg,nut,h264,hevc,m4v";

// Pictures larger than this are refused rather than converted (a damaged
// header can claim any size).
constexpr int kMaxPictureSide = 8192;

std::string ErrorText(int rc) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, buf, sizeof buf);
    return buf;
}

// Scaling spreads over a few threads: at 1080p the conversion costs about as
// much as the decoding.
int ScalerThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

void NoFree(void*, std::uint8_t*) {}

}  // namespace

FfmpegFrameDecoder::~FfmpegFrameDecoder() { Close(); }

void FfmpegFrameDecoder::CloseAll() {
    if (sws_) sws_freeContext(sws_);
    sws_ = nullptr;
    swsSrcFmt_ = -1;
    if (dec_) avcodec_free_context(&dec_);
    if (fmt_) avformat_close_input(&fmt_);
    if (pkt_) av_packet_free(&pkt_);
    if (frame_) av_frame_free(&frame_);
    stream_ = -1;
    haveFrame_ = false;
}

void FfmpegFrameDecoder::Close() { CloseAll(); }

VideoInfo FfmpegFrameDecoder::Open(const std::string& path) {
    CloseAll();
    VideoInfo info;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "format_whitelist", kFormatWhitelist, 0);
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    int rc = avformat_open_input(&fmt_, path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        fmt_ = nullptr;
        info.error = ErrorText(rc);
        return info;
    }
    if ((rc = avformat_find_stream_info(fmt_, nullptr)) < 0) {
        info.error = ErrorText(rc);
        CloseAll();
        return info;
    }
    info.opened = true;
    info.hasAudio = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    if (fmt_->duration > 0) info.lengthMs = fmt_->duration / (AV_TIME_BASE / 1000);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return info;  // sound only: the caller shows black views
    AVStream* st = fmt_->streams[stream];
    auto fail = [&](std::string why) {
        info.error = std::move(why);
        info.opened = false;
        CloseAll();
        return info;
    };
    dec_ = avcodec_alloc_context3(codec);
    if (!dec_ || avcodec_parameters_to_context(dec_, st->codecpar) < 0) return fail("cannot set up the video decoder");
    dec_->thread_count = threads_;
    dec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if ((rc = avcodec_open2(dec_, codec, nullptr)) < 0) return fail(ErrorText(rc));
    if (dec_->width < 0 || dec_->height < 0 || dec_->width > kMaxPictureSide || dec_->height > kMaxPictureSide)
        return fail("unsupported picture size");
    pkt_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!pkt_ || !frame_) return fail("out of memory");
    stream_ = stream;
    info.hasVideo = true;
    info.width = dec_->width;
    info.height = dec_->height;
    const AVRational fr = av_guess_frame_rate(fmt_, st, nullptr);
    info.fps = fr.num > 0 && fr.den > 0 ? av_q2d(fr) : 25.0;
    if (!(info.fps > 0.5 && info.fps < 1000)) info.fps = 25.0;
    periodMs_ = std::clamp<std::int64_t>(static_cast<std::int64_t>(1000.0 / info.fps), 1, 1000);
    if (info.lengthMs <= 0 && st->duration > 0) info.lengthMs = av_rescale_q(st->duration, st->time_base, {1, 1000});
    timeBaseNum_ = st->time_base.num > 0 ? st->time_base.num : 1;
    timeBaseDen_ = st->time_base.den > 0 ? st->time_base.den : 1000;
    skipBefore_ = -1;
    lastMs_ = -1;
    draining_ = false;
    return info;
}

void FfmpegFrameDecoder::Seek(std::int64_t ms) {
    if (stream_ < 0) return;
    ms = std::max<std::int64_t>(ms, 0);
    const std::int64_t ts = av_rescale_q(ms, {1, 1000}, {timeBaseNum_, timeBaseDen_});
    av_seek_frame(fmt_, stream_, ts, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(dec_);
    skipBefore_ = ms;
    lastMs_ = -1;
    draining_ = false;
    haveFrame_ = false;
}

bool FfmpegFrameDecoder::Next(std::int64_t& ms) {
    if (stream_ < 0) return false;
    haveFrame_ = false;
    for (;;) {
        av_frame_unref(frame_);
        int rc = avcodec_receive_frame(dec_, frame_);
        if (rc == AVERROR(EAGAIN)) {
            if (draining_) return false;
            rc = av_read_frame(fmt_, pkt_);
            if (rc < 0) {
                avcodec_send_packet(dec_, nullptr);
                draining_ = true;
                continue;
            }
            if (pkt_->stream_index == stream_) avcodec_send_packet(dec_, pkt_);
            av_packet_unref(pkt_);
            continue;
        }
        if (rc < 0) return false;  // the end, or a decoder that gave up
        if (frame_->width <= 0 || frame_->height <= 0 || frame_->width > kMaxPictureSide ||
            frame_->height > kMaxPictureSide)
            continue;
        std::int64_t t = frame_->best_effort_timestamp == AV_NOPTS_VALUE
                             ? lastMs_ + periodMs_
                             : av_rescale_q(frame_->best_effort_timestamp, {timeBaseNum_, timeBaseDen_}, {1, 1000});
        if (t < lastMs_) t = lastMs_;  // broken timestamps: keep the order, never jump ahead
        if (t < 0 && lastMs_ < 0) t = 0;
        lastMs_ = t;
        if (skipBefore_ >= 0) {
            // Pictures that end before the target are never shown; the one
            // showing at the target stays.
            if (t + periodMs_ <= skipBefore_) continue;
            skipBefore_ = -1;
        }
        ms = t;
        haveFrame_ = true;
        return true;
    }
}

bool FfmpegFrameDecoder::Convert(QImage& out, QSize size, bool smooth) {
    if (!haveFrame_) return false;
    const AVFrame* f = frame_;
    if (size.isEmpty()) size = QSize(f->width, f->height);  // no size asked: the picture's own
    if (!sws_ || swsSrcW_ != f->width || swsSrcH_ != f->height || swsSrcFmt_ != f->format ||
        swsDstW_ != size.width() || swsDstH_ != size.height() || swsSmooth_ != smooth) {
        if (sws_) sws_freeContext(sws_);
        sws_ = sws_alloc_context();
        if (!sws_) return false;
        // Bilinear is the smooth mode: bicubic costs a third more for a
        // difference nobody sees on a moving picture.
        const int flags = smooth ? SWS_BILINEAR : SWS_FAST_BILINEAR;
        av_opt_set_int(sws_, "srcw", f->width, 0);
        av_opt_set_int(sws_, "srch", f->height, 0);
        av_opt_set_int(sws_, "src_format", f->format, 0);
        av_opt_set_int(sws_, "dstw", size.width(), 0);
        av_opt_set_int(sws_, "dsth", size.height(), 0);
        av_opt_set_int(sws_, "dst_format", AV_PIX_FMT_RGB32, 0);
        av_opt_set_int(sws_, "sws_flags", flags, 0);
        av_opt_set_int(sws_, "threads", ScalerThreads(), 0);
        if (sws_init_context(sws_, nullptr, nullptr) < 0) {
            sws_freeContext(sws_);
            sws_ = nullptr;
            swsSrcFmt_ = -1;
            return false;
        }
        swsSrcW_ = f->width;
        swsSrcH_ = f->height;
        swsSrcFmt_ = f->format;
        swsDstW_ = size.width();
        swsDstH_ = size.height();
        swsSmooth_ = smooth;
    }
    // The buffer is reused only when nobody else (a queue, a view) holds it.
    if (out.size() != size || out.format() != QImage::Format_RGB32 || !out.isDetached())
        out = QImage(size, QImage::Format_RGB32);
    if (out.isNull()) return false;
    AVFrame* dst = av_frame_alloc();
    if (!dst) return false;
    dst->width = size.width();
    dst->height = size.height();
    dst->format = AV_PIX_FMT_RGB32;
    dst->data[0] = out.bits();
    dst->linesize[0] = static_cast<int>(out.bytesPerLine());
    // The scaler writes into the picture's own memory: a buffer reference
    // that frees nothing keeps it from allocating one of its own.
    dst->buf[0] = av_buffer_create(out.bits(), static_cast<int>(out.sizeInBytes()), NoFree, nullptr, 0);
    const int rc = dst->buf[0] ? sws_scale_frame(sws_, dst, f) : -1;
    av_frame_free(&dst);
    return rc >= 0;
}

}  // namespace zv::platform
