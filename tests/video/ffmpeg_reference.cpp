/*
 * Open gives both kinds of reader the same start: a demuxer and an opened decoder for one stream,
 * or nothing when a step fails. The audio functions call it afresh each time, one to read the
 * stream's parameters, the other to decode to the end and count samples. CdgReference keeps its
 * decoder between calls and holds one picture ahead, because it learns that a picture is the last
 * before a limit only by decoding the next one.
 */
#include "tests/video/ffmpeg_reference.h"

#include "platform/ffmpeg_handles.h"

#include <climits>

namespace zv::videotest {

using platform::CodecCloser;
using platform::FormatCloser;
using platform::FrameCloser;
using platform::PacketCloser;

struct Opened {
    std::unique_ptr<AVFormatContext, FormatCloser> fmt;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    int stream = -1;
};

// The file's first stream of `type`, with its decoder open (one thread, so
// frames come in packet order at once).
static std::optional<Opened> Open(const std::string& path, AVMediaType type, const char* format = nullptr) {
    AVFormatContext* raw = nullptr;
    const AVInputFormat* in = format ? av_find_input_format(format) : nullptr;
    if (avformat_open_input(&raw, path.c_str(), in, nullptr) < 0) return std::nullopt;
    Opened o;
    // avformat_open_input frees the context itself on failure, so ownership is taken only after it
    // succeeds; every later return then closes it through `o`.
    o.fmt.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return std::nullopt;
    o.stream = av_find_best_stream(raw, type, -1, -1, nullptr, 0);
    if (o.stream < 0) return std::nullopt;
    const AVCodecParameters* par = raw->streams[o.stream]->codecpar;
    const AVCodec* dec = avcodec_find_decoder(par->codec_id);
    if (!dec) return std::nullopt;
    o.codec.reset(avcodec_alloc_context3(dec));
    if (!o.codec || avcodec_parameters_to_context(o.codec.get(), par) < 0) return std::nullopt;
    o.codec->thread_count = 1;
    // The decoder needs the unit of the packets' time stamps, which the codec parameters don't
    // carry.
    o.codec->pkt_timebase = raw->streams[o.stream]->time_base;
    if (avcodec_open2(o.codec.get(), dec, nullptr) < 0) return std::nullopt;
    return o;
}

std::optional<AudioStreamInfo> ProbeFirstAudio(const std::string& path) {
    auto o = Open(path, AVMEDIA_TYPE_AUDIO);
    if (!o) return std::nullopt;
    const AVCodecParameters* par = o->fmt->streams[o->stream]->codecpar;
    AudioStreamInfo info;
    info.codec = avcodec_get_name(par->codec_id);
    info.rate = par->sample_rate;
    info.channels = par->ch_layout.nb_channels;
    info.bitRate = par->bit_rate;
    return info;
}

double DecodedSeconds(const std::string& path) {
    auto o = Open(path, AVMEDIA_TYPE_AUDIO);
    if (!o) return -1;
    std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::int64_t samples = 0;
    int rate = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(o->codec.get(), frame.get()) >= 0) {
            samples += frame->nb_samples;
            rate = frame->sample_rate;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(o->fmt.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == o->stream && avcodec_send_packet(o->codec.get(), pkt.get()) >= 0) drain();
        av_packet_unref(pkt.get());
    }
    // A null packet starts draining, so frames the decoder still holds are counted too. If no
    // frame ever came, rate is still 0 and the result is -1.
    avcodec_send_packet(o->codec.get(), nullptr);
    drain();
    return rate > 0 ? static_cast<double>(samples) / rate : -1;
}

struct CdgReference::Decoder {
    Opened o;
    std::unique_ptr<AVPacket, PacketCloser> pkt{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameCloser> frame{av_frame_alloc()};
    bool flushed = false, ended = false;
    int limit = INT_MIN;
    QImage current;
    std::optional<std::pair<std::int64_t, QImage>> ahead;  // decoded, not before the limit yet

    // The next picture with its packet index, or nothing at the end.
    std::optional<std::pair<std::int64_t, QImage>> Next() {
        for (;;) {
            // Finished pictures are taken before more packets are fed. After the null packet the
            // loop keeps receiving until the decoder is empty, and only then does `flushed` end
            // it.
            if (avcodec_receive_frame(o.codec.get(), frame.get()) >= 0) {
                const std::int64_t pts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
                QImage img(frame->width, frame->height, QImage::Format_RGB32);
                const auto* palette = reinterpret_cast<const std::uint32_t*>(frame->data[1]);
                for (int y = 0; y < frame->height; ++y) {
                    const std::uint8_t* row = frame->data[0] + y * frame->linesize[0];
                    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
                    // In PAL8 data[0] holds one index per pixel and data[1] the 32-bit colours;
                    // the alpha byte is replaced, so each pixel comes out opaque.
                    for (int x = 0; x < frame->width; ++x) out[x] = 0xFF000000u | (palette[row[x]] & 0xFFFFFFu);
                }
                av_frame_unref(frame.get());
                return std::make_pair(pts, img);
            }
            if (flushed) return std::nullopt;
            if (av_read_frame(o.fmt.get(), pkt.get()) < 0) {
                avcodec_send_packet(o.codec.get(), nullptr);
                flushed = true;
                continue;
            }
            if (pkt->stream_index == o.stream) avcodec_send_packet(o.codec.get(), pkt.get());
            av_packet_unref(pkt.get());
        }
    }
};

CdgReference::CdgReference(std::string path) : path_(std::move(path)) {
    if (auto o = Open(path_, AVMEDIA_TYPE_VIDEO, "cdg")) {
        d_ = std::make_unique<Decoder>();
        d_->o = std::move(*o);
    }
}

// Defined here because unique_ptr needs the complete Decoder type to delete it.
CdgReference::~CdgReference() = default;

bool CdgReference::Ok() const { return d_ && d_->o.codec->pix_fmt == AV_PIX_FMT_PAL8; }

QImage CdgReference::FrameBefore(int packetLimit) {
    if (!d_) return {};
    // Decoding only goes forward, so a smaller limit swaps in a newly opened decoder, whose own
    // limit starts at INT_MIN.
    if (packetLimit < d_->limit) {
        CdgReference fresh(path_);
        d_ = std::move(fresh.d_);
        if (!d_) return {};
    }
    d_->limit = packetLimit;
    for (;;) {
        if (!d_->ahead && !d_->ended) {
            d_->ahead = d_->Next();
            d_->ended = !d_->ahead;
        }
        // The limit is exclusive. With pictures at 10, 20 and 30, a limit of 30 returns the one at
        // 20 and leaves 30 in `ahead`; a later limit of 31 takes it from there without decoding it
        // again.
        if (!d_->ahead || d_->ahead->first >= packetLimit) break;
        d_->current = std::move(d_->ahead->second);
        d_->ahead.reset();
    }
    return d_->current;
}

}  // namespace zv::videotest
