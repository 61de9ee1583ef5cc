#include "platform/video/ffmpeg_frame_decoder.h"

#include <algorithm>
#include <cstdint>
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

namespace {

// A picture without a time stamp of its own.
constexpr std::int64_t kNoTime = INT64_MIN;

// A time stamp this far beyond the one before it is either a real gap or
// damage; the picture after it tells which.
constexpr std::int64_t kJumpMs = 1000;

// After a seek, packets wait for a key frame; a stream that flags none plays
// on after this many (whatever it shows), and waits no more.
constexpr int kMaxKeyWait = 300;

// The first step back when a seek landed after its target: more than a usual
// group of pictures. It doubles until the key frame lies before the target.
constexpr std::int64_t kFirstStepBackMs = 1000;

int OpenFormat(const std::string& path, AVFormatContext** out) {
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "format_whitelist", kFormatWhitelist, 0);
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    int rc = avformat_open_input(out, path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        *out = nullptr;
        return rc;
    }
    if ((rc = avformat_find_stream_info(*out, nullptr)) < 0) avformat_close_input(out);
    return rc;
}

}  // namespace

void FfmpegFrameDecoder::CloseAll() {
    if (sws_) sws_freeContext(sws_);
    sws_ = nullptr;
    swsSrcFmt_ = -1;
    if (dec_) avcodec_free_context(&dec_);
    if (fmt_) avformat_close_input(&fmt_);
    if (pkt_) av_packet_free(&pkt_);
    if (frame_) av_frame_free(&frame_);
    if (ahead_) av_frame_free(&ahead_);
    stream_ = -1;
    haveFrame_ = false;
    haveAhead_ = false;
}

void FfmpegFrameDecoder::Close() { CloseAll(); }

VideoInfo FfmpegFrameDecoder::Open(const std::string& path) {
    CloseAll();
    VideoInfo info;
    if (const int rc = OpenFormat(path, &fmt_); rc < 0) {
        info.error = ErrorText(rc);
        return info;
    }
    path_ = path;
    info.opened = true;
    const int audio = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    info.hasAudio = audio >= 0;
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
    int rc = 0;
    if ((rc = avcodec_open2(dec_, codec, nullptr)) < 0) return fail(ErrorText(rc));
    if (dec_->width < 0 || dec_->height < 0 || dec_->width > kMaxPictureSide || dec_->height > kMaxPictureSide)
        return fail("unsupported picture size");
    pkt_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    ahead_ = av_frame_alloc();
    if (!pkt_ || !frame_ || !ahead_) return fail("out of memory");
    stream_ = stream;
    info.hasVideo = true;
    info.width = dec_->width;
    info.height = dec_->height;
    const AVRational fr = av_guess_frame_rate(fmt_, st, nullptr);
    info.fps = fr.num > 0 && fr.den > 0 ? av_q2d(fr) : 25.0;
    if (!(info.fps > 0.5 && info.fps < 1000)) info.fps = 25.0;
    periodMs_ = std::clamp<std::int64_t>(static_cast<std::int64_t>(1000.0 / info.fps), 1, 1000);
    if (info.lengthMs <= 0 && st->duration > 0) info.lengthMs = av_rescale_q(st->duration, st->time_base, {1, 1000});
    lengthMs_ = info.lengthMs;
    timeBaseNum_ = st->time_base.num > 0 ? st->time_base.num : 1;
    timeBaseDen_ = st->time_base.den > 0 ? st->time_base.den : 1000;
    const AVRational tb{timeBaseNum_, timeBaseDen_};
    // The sound counts from its own first sample, and the pictures are shown
    // on the sound's clock: time zero is where the sound starts (the file's
    // start when it has none), not the stream's absolute zero, which some
    // containers put half a second or more before anything.
    const AVStream* sound = audio >= 0 ? fmt_->streams[audio] : nullptr;
    if (sound && sound->start_time != AV_NOPTS_VALUE)
        originTs_ = av_rescale_q(sound->start_time, sound->time_base, tb);
    else if (fmt_->start_time != AV_NOPTS_VALUE)
        originTs_ = av_rescale_q(fmt_->start_time, AV_TIME_BASE_Q, tb);
    else
        originTs_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    firstTs_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : originTs_;
    skipBefore_ = -1;
    lastMs_ = -1;
    landingTarget_ = -1;
    needKey_ = false;
    keysUnflagged_ = false;
    draining_ = false;
    return info;
}

std::int64_t FfmpegFrameDecoder::ToMs(std::int64_t ts) const {
    return av_rescale_q(ts - originTs_, {timeBaseNum_, timeBaseDen_}, {1, 1000});
}

// Rounded down: a target just before a picture's time asks for the picture
// before it, never for that one.
std::int64_t FfmpegFrameDecoder::ToTs(std::int64_t ms) const {
    const auto r = static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX);
    return originTs_ + av_rescale_q_rnd(ms, {1, 1000}, {timeBaseNum_, timeBaseDen_}, r);
}

void FfmpegFrameDecoder::Seek(std::int64_t ms) {
    if (stream_ < 0) return;
    ms = std::max<std::int64_t>(ms, 0);
    skipBefore_ = ms;
    lastMs_ = -1;
    haveFrame_ = false;
    landingTarget_ = ms;
    landingBackMs_ = 0;
    SeekTo(ToTs(ms));
}

bool FfmpegFrameDecoder::SeekTo(std::int64_t ts) {
    // A time before the first picture lands on it: some containers cannot
    // seek to a time before their first key frame at all.
    landedAtStart_ = ts <= firstTs_;
    ts = std::max(ts, firstTs_);
    int rc = av_seek_frame(fmt_, stream_, ts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0 && landedAtStart_) {
        // The start is reached whatever the container's index says: the file
        // is opened again.
        AVFormatContext* again = nullptr;
        if (OpenFormat(path_, &again) >= 0) {
            if (static_cast<int>(again->nb_streams) > stream_ &&
                again->streams[stream_]->codecpar->codec_id == dec_->codec_id) {
                avformat_close_input(&fmt_);
                fmt_ = again;
                rc = 0;
            } else {
                avformat_close_input(&again);
            }
        }
    }
    // Anywhere near: the landing is checked on the first picture.
    if (rc < 0) rc = avformat_seek_file(fmt_, stream_, INT64_MIN, ts, INT64_MAX, 0);
    avcodec_flush_buffers(dec_);
    haveAhead_ = false;
    av_frame_unref(ahead_);
    // The start of a file needs no wait, nor does a stream that flags no key
    // frames at all.
    needKey_ = !landedAtStart_ && !keysUnflagged_;
    droppedForKey_ = 0;
    draining_ = false;
    return rc >= 0;
}

void FfmpegFrameDecoder::StepBack() {
    landingBackMs_ = landingBackMs_ == 0 ? kFirstStepBackMs : 2 * landingBackMs_;
    SeekTo(ToTs(landingTarget_ - landingBackMs_));
}

bool FfmpegFrameDecoder::Decode(AVFrame* into, std::int64_t& ms) {
    for (;;) {
        av_frame_unref(into);
        int rc = avcodec_receive_frame(dec_, into);
        if (rc == AVERROR(EAGAIN)) {
            if (draining_) return false;
            rc = av_read_frame(fmt_, pkt_);
            if (rc < 0) {
                avcodec_send_packet(dec_, nullptr);
                draining_ = true;
                continue;
            }
            if (pkt_->stream_index == stream_) {
                if (needKey_ && !(pkt_->flags & AV_PKT_FLAG_KEY) && droppedForKey_ < kMaxKeyWait) {
                    if (++droppedForKey_ == kMaxKeyWait) keysUnflagged_ = true;
                } else {
                    needKey_ = false;
                    avcodec_send_packet(dec_, pkt_);
                }
            }
            av_packet_unref(pkt_);
            continue;
        }
        if (rc < 0) return false;  // the end, or a decoder that gave up
        if (into->width <= 0 || into->height <= 0 || into->width > kMaxPictureSide || into->height > kMaxPictureSide)
            continue;
        // A picture's own time stamp, when it came with one. Some containers
        // (MPEG program streams) stamp only some pictures; the decoder's guess
        // for the others counts from the packets' decoding order, which is
        // off by the reordering after a seek: those follow the one before.
        ms = into->pts != AV_NOPTS_VALUE ? ToMs(into->pts) : kNoTime;
        return true;
    }
}

bool FfmpegFrameDecoder::Pull(std::int64_t& ms) {
    if (!haveAhead_) return Decode(frame_, ms);
    av_frame_unref(frame_);
    av_frame_move_ref(frame_, ahead_);
    ms = aheadMs_;
    haveAhead_ = false;
    return true;
}

bool FfmpegFrameDecoder::Next(std::int64_t& ms) {
    if (stream_ < 0) return false;
    haveFrame_ = false;
    for (;;) {
        std::int64_t t = 0;
        if (!Pull(t)) {
            // A seek whose landing saw no key frame before the end (the
            // demuxer's guess put it past the last one) steps back too.
            if (landingTarget_ < 0 || landedAtStart_) return false;
            StepBack();
            continue;
        }
        if (t == kNoTime && lastMs_ < 0) {
            // Nothing before it to follow: a period before the next picture
            // when that one has its own time, else the decoder's guess.
            if (!haveAhead_) haveAhead_ = Decode(ahead_, aheadMs_);
            if (haveAhead_ && aheadMs_ != kNoTime) t = aheadMs_ - periodMs_;
            else if (frame_->best_effort_timestamp != AV_NOPTS_VALUE) t = ToMs(frame_->best_effort_timestamp);
        }
        if (landingTarget_ >= 0) {
            // The first picture after a seek. Past the target, the key frame
            // the demuxer found lies after the picture wanted (a container
            // without an index lands by its guess, an index can round up):
            // step back further until a key frame before the target is found.
            if (t != kNoTime && t > landingTarget_ && !landedAtStart_) {
                StepBack();
                continue;
            }
            landingTarget_ = -1;
        }
        if (t == kNoTime) t = lastMs_ < 0 ? std::max<std::int64_t>(skipBefore_, 0) : lastMs_ + periodMs_;
        if (lastMs_ >= 0 && t > lastMs_ + periodMs_ + kJumpMs) {
            // Far ahead: a gap when the next picture goes on from there,
            // damage when it comes back to this one's neighbours (or, for the
            // last picture, when the time lies beyond the file's length).
            if (!haveAhead_) haveAhead_ = Decode(ahead_, aheadMs_);
            const bool damaged = haveAhead_ ? aheadMs_ != kNoTime && aheadMs_ < t - kJumpMs
                                            : lengthMs_ <= 0 || t > lengthMs_ + kJumpMs;
            if (damaged) {
                t = lastMs_ + periodMs_;
                if (haveAhead_ && aheadMs_ < t) t = std::max(lastMs_, aheadMs_);
            }
        }
        if (t < lastMs_) t = lastMs_;  // broken timestamps: keep the order
        if (t < 0 && lastMs_ < 0) t = 0;
        lastMs_ = t;
        if (skipBefore_ >= 0) {
            // Pictures that end before the target are never shown; the one
            // showing at the target stays. A picture ends where the next one
            // starts (a period rounded to milliseconds is off by a fraction,
            // enough to drop the picture just before a target), and the last
            // one stays for a target beyond the end.
            if (!haveAhead_) haveAhead_ = Decode(ahead_, aheadMs_);
            if (haveAhead_ && (aheadMs_ != kNoTime ? aheadMs_ : t + periodMs_) <= skipBefore_) continue;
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
