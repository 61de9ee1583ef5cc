#include "platform/audio/audio_decoder.h"
#include "platform/ffmpeg_handles.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <soundtouch/BPMDetect.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace zv::platform {

namespace {

// Containers a song file may be. Anything that can reference other files or
// URLs (playlists, concat, image sequences, HLS, ...) is left out.
constexpr const char* kFormatWhitelist =
    "mp3,wav,w64,flac,ogg,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,aac,asf,aiff,au,caf,"
    "mpeg,mpegts,flv,ape,wv,tta,mpc,mpc8,amr,ac3,eac3,dts,truehd,mlp,wsaud,voc,oma,dsf,"
    "s337m,spdif,rm,nut,ogv";


// The bytes of an ID3v2 tag at the start of a file (header included), 0 when
// it has none.
int64_t LeadingId3Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint8_t h[10] = {};
    in.read(reinterpret_cast<char*>(h), 10);
    if (in.gcount() < 10 || h[0] != 'I' || h[1] != 'D' || h[2] != '3') return 0;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) return 0;
    const int64_t size = int64_t(h[6]) << 21 | int64_t(h[7]) << 14 | int64_t(h[8]) << 7 | int64_t(h[9]);
    return 10 + size + ((h[5] & 0x10) ? 10 : 0);
}

// A tag larger than this is passed over unread by FFmpeg (which would read
// a whole cover picture or private frame into memory: seconds for one of a
// hundred megabytes); its title, artist and composer come from ReadId3Names.
constexpr int64_t kMaxReadTagBytes = 4 << 20;

// Either flag stops a blocking read: the opener's cancel while opening,
// the sound's stop once it decodes in the background.
struct CancelSet {
    const std::atomic<bool>* open = nullptr;
    const std::atomic<bool>* stop = nullptr;
    bool Set() const {
        return (open && open->load(std::memory_order_relaxed)) ||
               (stop && stop->load(std::memory_order_relaxed));
    }
};

int InterruptCb(void* opaque) { return static_cast<const CancelSet*>(opaque)->Set() ? 1 : 0; }

// Opens with the whitelists; result code in *code on failure.
std::unique_ptr<AVFormatContext, FormatCloser> OpenInput(const std::string& target, bool stream,
                                                         const CancelSet* cancel, int* code) {
    static const CancelSet kNever;
    if (!cancel) cancel = &kNever;
    // Damaged frames are decoded as silence; only real errors are logged.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        av_log_set_level(AV_LOG_ERROR);
        // A damaged header can ask a demuxer for gigabytes; no real media
        // needs one allocation this large (a 4K picture is a quarter of it).
        av_max_alloc(128 << 20);
    });
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt) {
        *code = kLoadCannotOpen;
        return nullptr;
    }
    fmt->interrupt_callback.callback = InterruptCb;
    fmt->interrupt_callback.opaque = const_cast<CancelSet*>(cancel);
    AVDictionary* opts = nullptr;
    std::string url;
    if (stream) {
        av_dict_set(&opts, "protocol_whitelist", "http,https,tls,tcp", 0);
        av_dict_set(&opts, "tls_verify", "1", 0);
        av_dict_set(&opts, "ca_file", "/etc/ssl/certs/ca-certificates.crt", 0);
        av_dict_set(&opts, "rw_timeout", "10000000", 0);
        av_dict_set(&opts, "reconnect", "0", 0);
        url = target;
    } else {
        av_dict_set(&opts, "protocol_whitelist", "file", 0);
        // "file:" keeps names with colons or leading dashes a plain path.
        url = "file:" + std::filesystem::absolute(target).string();
        const int64_t tag = LeadingId3Bytes(target);
        if (tag > kMaxReadTagBytes) fmt->skip_initial_bytes = tag;
    }
    fmt->format_whitelist = av_strdup(kFormatWhitelist);
    if (stream) {
        // A live sender gives a second a second: probing must not wait for
        // more than the start it needs.
        fmt->probesize = 64 * 1024;
        fmt->max_analyze_duration = AV_TIME_BASE / 2;
    }
    int rc = avformat_open_input(&fmt, url.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        // avformat_open_input frees the context on failure.
        *code = (rc == AVERROR_INVALIDDATA || rc == AVERROR(EINVAL) ||
                 rc == AVERROR_DEMUXER_NOT_FOUND)
                    ? kLoadUnsupported
                    : kLoadCannotOpen;
        return nullptr;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> holder(fmt);
    if (avformat_find_stream_info(fmt, nullptr) < 0) {
        *code = kLoadUnsupported;
        return nullptr;
    }
    *code = kLoadOk;
    return holder;
}

int64_t ContainerMs(const AVFormatContext* fmt) {
    if (fmt->duration == AV_NOPTS_VALUE || fmt->duration <= 0) return -1;
    return fmt->duration / (AV_TIME_BASE / 1000);
}

bool IsMpegAudio(AVCodecID id) {
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

// The bytes and samples of the MPEG audio frame whose header starts at `d`;
// 0 when it is no header (or a free-format one, whose size it cannot say).
int MpegFrameBytes(const uint8_t* d, int size, int* samples = nullptr) {
    if (size < 4 || d[0] != 0xFF || (d[1] & 0xE0) != 0xE0) return 0;
    const int version = (d[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = 4 - ((d[1] >> 1) & 3);
    const int rateIndex = (d[2] >> 2) & 3, bitIndex = d[2] >> 4, pad = (d[2] >> 1) & 1;
    if (version == 1 || layer == 4 || rateIndex == 3 || bitIndex == 0 || bitIndex == 15) return 0;
    static const int kKbps[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2 and 2.5, layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2 and 2.5, layers II and III
    };
    static const int kRates[3] = {44100, 48000, 32000};
    const bool v1 = version == 3;
    const int rate = kRates[rateIndex] >> (v1 ? 0 : version == 2 ? 1 : 2);
    const int kbps = kKbps[v1 ? layer - 1 : layer == 1 ? 3 : 4][bitIndex];
    if (layer == 1) {
        if (samples) *samples = 384;
        return (12 * kbps * 1000 / rate + pad) * 4;
    }
    const int perFrame = layer == 3 && !v1 ? 576 : 1152;
    if (samples) *samples = perFrame;
    return perFrame / 8 * kbps * 1000 / rate + pad;
}

// Bytes of an MPEG audio packet that are no frame: the parser hands junk on
// as a packet of its own or at the end of a frame.
int JunkBytes(const AVPacket* p) {
    const int whole = MpegFrameBytes(p->data, p->size);
    if (whole <= 0) return p->size;
    return p->size > whole + 16 ? p->size - whole : 0;
}

// Junk in a raw MPEG audio file holds patterns that pass for frame headers
// now and then; the parser then hands on a packet of junk ending in such a
// "frame", or one starting with a false header. A frame met after junk is
// taken only when the header its length points at agrees with it (version,
// layer, sample rate, channel count): random bytes hardly ever pass for two
// headers in a row. A frame that reaches the file's end, or an ID3v1 tag,
// stands on its own. Files only: a live stream cannot be read ahead.
class FrameCheck {
public:
    explicit FrameCheck(const std::string& path) : in_(path, std::ios::binary) {}

    // Trims a packet after junk to the frame the file confirms in it (the
    // junk before it is left out); false when it holds none, and then it is
    // junk as a whole. `afterJunk`: junk came before the packet.
    bool Trim(AVPacket* p, bool afterJunk) {
        if (p->pos < 0 || p->size < 4) return true;
        const bool synced = p->data[0] == 0xFF && (p->data[1] & 0xE0) == 0xE0;
        if (synced) return !afterJunk || Confirmed(p->data, p->pos);
        // The parser ends a packet where the frame it found ends.
        for (int k = 1; k + 4 <= p->size; ++k) {
            if (p->data[k] != 0xFF || MpegFrameBytes(p->data + k, p->size - k) != p->size - k) continue;
            if (!Confirmed(p->data + k, p->pos + k)) continue;
            p->data += k;
            p->size -= k;
            p->pos += k;
            return true;
        }
        return false;
    }

private:
    bool Confirmed(const uint8_t* h, int64_t pos) {
        const int bytes = MpegFrameBytes(h, 4);
        if (bytes <= 0 || !in_.is_open()) return true;  // free format: the decoder judges it
        uint8_t n[4] = {0, 0, 0, 0};
        in_.clear();
        in_.seekg(pos + bytes);
        in_.read(reinterpret_cast<char*>(n), 4);
        if (in_.gcount() < 4) return true;
        if (n[0] == 'T' && n[1] == 'A' && n[2] == 'G') return true;
        if (MpegFrameBytes(n, 4) <= 0) return false;
        const bool mono = (h[3] >> 6) == 3, nextMono = (n[3] >> 6) == 3;
        return (n[1] & 0xFE) == (h[1] & 0xFE) && ((n[2] >> 2) & 3) == ((h[2] >> 2) & 3) && mono == nextMono;
    }

    std::ifstream in_;
};

// The samples an MPEG audio file says it holds: the frame count of the
// encoder's info tag (Xing or Info) in its first frame; -1 when it has none.
int64_t InfoTagSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b(64 * 1024);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    size_t at = 0;
    if (got >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
        at = 10 + ((size_t(b[6] & 0x7F) << 21) | (size_t(b[7] & 0x7F) << 14) | (size_t(b[8] & 0x7F) << 7) |
                   size_t(b[9] & 0x7F));
        if (b[5] & 0x10) at += 10;
    }
    for (size_t end = std::min(got, at + 4096); at + 4 <= end; ++at) {
        int samples = 0;
        const int bytes = MpegFrameBytes(&b[at], static_cast<int>(got - at), &samples);
        if (bytes <= 0) continue;
        const size_t frameEnd = std::min(got, at + static_cast<size_t>(bytes));
        for (size_t k = at + 4; k + 12 <= frameEnd; ++k) {
            if (std::memcmp(&b[k], "Xing", 4) != 0 && std::memcmp(&b[k], "Info", 4) != 0) continue;
            auto be32 = [&](size_t o) {
                return int64_t(b[o]) << 24 | int64_t(b[o + 1]) << 16 | int64_t(b[o + 2]) << 8 | int64_t(b[o + 3]);
            };
            if (!(be32(k + 4) & 1)) return -1;
            return be32(k + 8) * samples;
        }
        return -1;
    }
    return -1;
}

// What a pass over every packet (no decoding) tells of a file.
//
// A raw MPEG audio file has no time stamps: a damaged stretch leaves no gap
// in them, and the parser hands junk on inside one overlong packet timed as
// a single frame. Where the encoder's info tag gives the true length, the
// time missing from the packets is sound whose data was overwritten and
// plays as silence, placed where the junk lay; junk inserted into an intact
// file leaves nothing missing and so adds no time. Without the tag the junk
// counts at the stream's mean bytes per second.
struct PacketScan {
    int64_t frames = -1;  // the length in frames at the engine's rate, lost stretches included
    bool damaged = false;  // junk or gaps between the frames
    std::map<int64_t, int64_t> lost;  // packet position -> time lost after it (stream time base)
};

PacketScan ScanPackets(const std::string& target, const CancelSet& cancel, int engineRate) {
    PacketScan out;
    int code = kLoadOk;
    auto fmt = OpenInput(target, false, &cancel, &code);
    if (!fmt) return out;
    int audio = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio < 0) return out;
    AVStream* st = fmt->streams[audio];
    const int rate = st->codecpar->sample_rate;
    if (rate <= 0) return out;
    const bool mpeg = IsMpegAudio(st->codecpar->codec_id) && fmt->nb_streams == 1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (static_cast<int>(i) != audio) fmt->streams[i]->discard = AVDISCARD_ALL;
    std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());
    int64_t duration = 0, skipped = 0, cleanBytes = 0, lastPos = -1, lastEnd = -1;
    bool lastJunk = false;  // the last frame taken had junk after it
    std::map<int64_t, int64_t> junk;  // packet position -> junk bytes after its frame
    FrameCheck check(target);
    while (av_read_frame(fmt.get(), pkt.get()) >= 0) {
        if (cancel.Set()) return PacketScan{};
        if (pkt->stream_index == audio) {
            if (pkt->duration <= 0) return PacketScan{};
            // A false frame inside junk is junk: it neither counts as time
            // nor moves where the junk began.
            if (mpeg && pkt->pos >= 0 && lastEnd >= 0 &&
                !check.Trim(pkt.get(), pkt->pos > lastEnd + 16 || lastJunk)) {
                av_packet_unref(pkt.get());
                continue;
            }
            duration += pkt->duration;
            size_t size = 0;
            const uint8_t* skip = av_packet_get_side_data(pkt.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
            if (skip && size >= 8) {
                auto le32 = [&](int o) {
                    return int64_t(skip[o]) | int64_t(skip[o + 1]) << 8 | int64_t(skip[o + 2]) << 16 |
                           int64_t(skip[o + 3]) << 24;
                };
                skipped += le32(0) + le32(4);
            }
            if (mpeg && pkt->pos >= 0) {
                if (lastEnd >= 0 && pkt->pos > lastEnd + 16) junk[lastPos] += pkt->pos - lastEnd;
                const int extra = JunkBytes(pkt.get());
                if (extra > 0) junk[pkt->pos] += extra;
                cleanBytes += pkt->size - extra;
                lastPos = pkt->pos;
                lastEnd = pkt->pos + pkt->size;
                lastJunk = extra > 0;
            }
        }
        av_packet_unref(pkt.get());
    }
    int64_t samples = av_rescale_q(duration, st->time_base, AVRational{1, rate});
    if (!junk.empty()) {
        out.damaged = true;
        int64_t junkBytes = 0;
        for (const auto& [pos, bytes] : junk) junkBytes += bytes;
        const int64_t tagged = InfoTagSamples(target);
        const int64_t missing = tagged > 0 ? std::max<int64_t>(0, tagged - samples)
                                           : cleanBytes > 0 ? junkBytes * samples / cleanBytes : 0;
        int64_t placed = 0, seen = 0;
        for (const auto& [pos, bytes] : junk) {
            seen += bytes;
            const int64_t upTo = missing * seen / junkBytes;  // shared out by the junk's size
            if (upTo > placed) out.lost[pos] = av_rescale_q(upTo - placed, AVRational{1, rate}, st->time_base);
            placed = upTo;
        }
        samples += missing;
    }
    samples -= skipped;
    if (samples <= 0) return out;
    out.frames = av_rescale(samples, engineRate, rate);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Chunks of decoded sound. A chunk is appended to (samples first, then
// `filled`), so a reader never sees a half-written frame. A window's chunk
// may be reused for another second; `version` is odd while that happens and
// a reader that saw it change drops what it copied.

struct SoundChunk {
    mutable std::atomic<uint32_t> version{0};  // readers check it with a read-modify-write
    std::atomic<int64_t> index{-1};
    std::atomic<int32_t> filled{0};
    int16_t pcm[kChunkFrames * 2];
};

namespace {

constexpr int kRingChunks = 64;    // a window: about a minute
constexpr int kBehindChunks = 8;   // kept behind the playing position
constexpr int kHeadChunks = 10;    // a file's first seconds, kept for loops and restarts
// In frames at the rate `rate`:
int64_t PrerollFrames(int rate) { return rate / 2; }        // decoded before a seek target
int64_t PrimeFrames(int rate) { return 2LL * rate; }        // decoded before a load returns
int64_t BpmFrames(int rate) { return 120LL * rate; }        // enough for a stable tempo

int16_t LoadSample(const int16_t& v) {
    return std::atomic_ref<int16_t>(const_cast<int16_t&>(v)).load(std::memory_order_relaxed);
}
void StoreSample(int16_t& v, int16_t x) { std::atomic_ref<int16_t>(v).store(x, std::memory_order_relaxed); }

// One open file or stream, converted to the engine's format. Positions are
// frames at the engine's rate from the sound's first sample; after a seek the
// first picture's time places the output.
class Decoder {
public:
    using Sink = std::function<bool(int64_t pos, const int16_t* lr, int frames)>;

    int Open(const std::string& target, bool stream, const std::atomic<bool>* cancel, int rate) {
        cancel_->open = cancel;
        rate_ = rate;
        target_ = target;
        stream_ = stream;
        int code = kLoadOk;
        fmt_ = OpenInput(target, stream, cancel_.get(), &code);
        if (!fmt_) return code;
        containerMs_ = ContainerMs(fmt_.get());
        const AVCodec* codec = nullptr;
        audio_ = av_find_best_stream(fmt_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (audio_ < 0) {
            videoOnly_ = av_find_best_stream(fmt_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0 &&
                         containerMs_ > 0;
            return videoOnly_ ? kLoadOk : kLoadUnsupported;
        }
        AVStream* st = fmt_->streams[audio_];
        tb_ = st->time_base;
        mpeg_ = IsMpegAudio(st->codecpar->codec_id) && fmt_->nb_streams == 1;
        origin_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        for (unsigned i = 0; i < fmt_->nb_streams; ++i)
            if (static_cast<int>(i) != audio_) fmt_->streams[i]->discard = AVDISCARD_ALL;
        dec_.reset(avcodec_alloc_context3(codec));
        if (!dec_ || avcodec_parameters_to_context(dec_.get(), st->codecpar) < 0) return kLoadUnsupported;
        if (avcodec_open2(dec_.get(), codec, nullptr) < 0) return kLoadUnsupported;
        if (dec_->sample_rate < 8000 || dec_->sample_rate > 384000) return kLoadUnsupported;
        nativeRate_ = dec_->sample_rate;
        if (!SetupResampler(dec_->ch_layout, dec_->sample_fmt, dec_->sample_rate)) return kLoadUnsupported;
        pkt_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        return pkt_ && frame_ ? kLoadOk : kLoadCannotOpen;
    }

    void SetStop(const std::atomic<bool>* stop) {
        cancel_->open = nullptr;
        cancel_->stop = stop;
    }
    void Close() {
        swr_.reset();
        dec_.reset();
        fmt_.reset();
    }

    bool VideoOnly() const { return videoOnly_; }
    int64_t ContainerMsValue() const { return containerMs_; }
    int NativeRate() const { return nativeRate_; }
    int Rate() const { return rate_; }
    int64_t Pos() const { return pos_; }
    bool AnyOutput() const { return anyOutput_; }
    int Errors() const { return errors_; }
    // The packet scan of a file read whole (as the load makes it).
    void SetScan(PacketScan scan) { scan_ = std::make_shared<const PacketScan>(std::move(scan)); }
    // Junk or gaps between the frames were found, by the scan or decoding:
    // a seek then lands by the demuxer's guess, not where a pass from the
    // start puts the same sound.
    bool Damaged() const { return damaged_ || (scan_ && scan_->damaged); }
    // The length the scan found (lost stretches included), -1 unknown.
    int64_t ScannedFrames() const { return scan_ ? scan_->frames : -1; }

    // Decodes packets until some output went to `sink` or the input ended;
    // false at the end (the decoder and resampler are flushed first) or
    // when the sink asked to stop.
    bool Next(const Sink& sink) {
        if (!fmt_ || !dec_) return false;
        for (;;) {
            int r = av_read_frame(fmt_.get(), pkt_.get());
            if (r == AVERROR(EAGAIN)) continue;
            if (r < 0) {
                if (!flushed_) {
                    flushed_ = true;
                    avcodec_send_packet(dec_.get(), nullptr);
                    if (!Drain(sink)) return false;
                    FlushResampler(sink);
                }
                return false;
            }
            if (pkt_->stream_index != audio_) {
                av_packet_unref(pkt_.get());
                continue;
            }
            if (FalseFrame()) {
                // Never played, and the time stamps after it move back by
                // the time the demuxer gave it.
                if (pkt_->duration > 0) ptsShift_ -= pkt_->duration;
                av_packet_unref(pkt_.get());
                continue;
            }
            const PacketNote note = NoteSkippedBytes();
            const int errorsBefore = errors_;
            if (avcodec_send_packet(dec_.get(), pkt_.get()) < 0) ++errors_;  // damaged: skipped
            av_packet_unref(pkt_.get());
            int before = produced_;
            const bool more = Drain(sink);
            AfterPacket(note, errors_ > errorsBefore);
            if (!more) return false;
            if (produced_ != before) return true;
        }
    }

    // Positions the input before `frame`; the next output is placed by its
    // time stamp.
    bool Seek(int64_t frame) {
        if (!fmt_ || !dec_) return false;
        int64_t ts = av_rescale_q(std::max<int64_t>(0, frame), AVRational{1, rate_}, tb_) + origin_;
        if (av_seek_frame(fmt_.get(), audio_, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(dec_.get());
        swr_close(swr_.get());
        if (swr_init(swr_.get()) < 0) return false;
        resync_ = true;
        seeked_ = true;
        lastEnd_ = -1;
        lastJunk_ = false;
        ptsShift_ = 0;
        steady_ = 0;
        flushed_ = false;
        seekTarget_ = frame;
        return true;
    }

private:
    // A raw stream (one stream, no container index) loses damaged frames
    // without a trace in the time stamps: the parser just looks for the next
    // frame, or hands the junk on inside one overlong packet. The time
    // stamps after such a place are moved by the time lost there, so the
    // loss becomes silence of its length and later positions stay true.
    // A file's packet scan knows that time exactly (and that inserted junk
    // lost none); the first damage met without one runs the scan. A live
    // stream, which cannot be read twice, estimates it from the bytes.
    struct PacketNote {
        int size = 0;
        int64_t duration = 0, suspect = 0, lost = -1;
    };
    // A packet after junk that holds no frame the file confirms (see
    // FrameCheck); one that does is trimmed to that frame.
    bool FalseFrame() {
        AVPacket* p = pkt_.get();
        if (!mpeg_ || stream_ || fmt_->nb_streams != 1 || p->pos < 0 || lastEnd_ < 0) return false;
        if (!check_) check_ = std::make_unique<FrameCheck>(target_);
        return !check_->Trim(p, p->pos > lastEnd_ + 16 || lastJunk_);
    }
    PacketNote NoteSkippedBytes() {
        AVPacket* p = pkt_.get();
        PacketNote note{p->size, p->duration, 0, -1};
        if (fmt_->nb_streams != 1 || p->pos < 0) {
            lastEnd_ = -1;
            steady_ = 0;
            return note;
        }
        const bool gap = lastEnd_ >= 0 && p->pos > lastEnd_ + 16;
        if ((gap || (mpeg_ && JunkBytes(p) > 0)) && !damaged_) {
            damaged_ = true;
            if (!scan_ && !stream_ && mpeg_) {
                scan_ = std::make_shared<const PacketScan>(ScanPackets(target_, *cancel_, rate_));
                // The loss of a gap belongs to the packet before it, passed already.
                if (gap) ptsShift_ += LostAfter(lastPos_);
            }
        }
        if (scan_ && mpeg_) {
            note.lost = LostAfter(p->pos);
            if (gap) ++errors_;
        } else {
            if (gap && lastDur_ > 0 && lastSize_ > 0) {
                ptsShift_ += (p->pos - lastEnd_) * lastDur_ / lastSize_;
                ++errors_;
            }
            // At a constant bit rate a long packet timed as a single frame
            // that fails to decode held damaged frames: its extra length is
            // time lost.
            if (steady_ >= 8 && p->size > lastSize_ + lastSize_ / 2 && p->duration > 0)
                note.suspect = (p->size - lastSize_) * p->duration / lastSize_;
        }
        lastPos_ = p->pos;
        lastEnd_ = p->pos + p->size;
        lastJunk_ = mpeg_ && JunkBytes(p) > 0;
        if (ptsShift_ != 0) {
            if (p->pts != AV_NOPTS_VALUE) p->pts += ptsShift_;
            if (p->dts != AV_NOPTS_VALUE) p->dts += ptsShift_;
        }
        return note;
    }
    void AfterPacket(const PacketNote& note, bool damaged) {
        if (note.lost >= 0) {
            ptsShift_ += note.lost;
            return;
        }
        if (note.suspect > 0 && damaged) {
            ptsShift_ += note.suspect;
            return;
        }
        steady_ = std::abs(note.size - lastSize_) <= 1 ? steady_ + 1 : 0;
        lastSize_ = note.size;
        lastDur_ = note.duration;
    }
    int64_t LostAfter(int64_t pos) const {
        if (!scan_) return 0;
        auto it = scan_->lost.find(pos);
        return it == scan_->lost.end() ? 0 : it->second;
    }

    // The resampler is made for one input format; a stream may change its
    // channels, sample format or rate between frames.
    bool SetupResampler(const AVChannelLayout& layout, int format, int rate) {
        if (rate < 8000 || rate > 384000 || format < 0) return false;
        AVChannelLayout inLayout{};  // the copy below frees what this holds first
        if (layout.order == AV_CHANNEL_ORDER_UNSPEC || layout.nb_channels <= 0)
            av_channel_layout_default(&inLayout, std::max(1, layout.nb_channels));
        else if (av_channel_layout_copy(&inLayout, &layout) < 0)
            return false;
        AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext* swrRaw = nullptr;
        // At equal rates the resampler only converts the format and the
        // channels: 16-bit stereo at the engine's rate comes out unchanged.
        int rc = swr_alloc_set_opts2(&swrRaw, &outLayout, AV_SAMPLE_FMT_S16, rate_, &inLayout,
                                     static_cast<AVSampleFormat>(format), rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        if (rc < 0) return false;
        swr_.reset(swrRaw);
        if (swr_init(swr_.get()) < 0) return false;
        swrFormat_ = format;
        swrRate_ = rate;
        swrChannels_ = layout.nb_channels;
        return true;
    }

    bool Drain(const Sink& sink) {
        for (;;) {
            int r = avcodec_receive_frame(dec_.get(), frame_.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) {
                ++errors_;
                return true;
            }
            int64_t pts = frame_->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE) pts = frame_->pts;
            if (pts != AV_NOPTS_VALUE) {
                // Time zero is where the first output sample lies. The first
                // frame may have lost its encoder delay without its time
                // moving, so the second frame of a pass from the start sets it.
                if (!seeked_ && produced_ <= 1) origin_ = pts - av_rescale_q(pos_, AVRational{1, rate_}, tb_);
                int64_t at = av_rescale_q(pts - origin_, tb_, AVRational{1, rate_});
                if (resync_) {
                    pos_ = std::max<int64_t>(0, at);
                } else if (at - pos_ > rate_ / 100) {
                    pos_ = at;  // frames were lost: silence of their length keeps positions true
                }
            } else if (resync_) {
                pos_ = seekTarget_;
            }
            resync_ = false;
            if ((frame_->format != swrFormat_ || frame_->sample_rate != swrRate_ ||
                 frame_->ch_layout.nb_channels != swrChannels_) &&
                !SetupResampler(frame_->ch_layout, frame_->format, frame_->sample_rate)) {
                ++errors_;  // a frame we cannot convert: dropped, its time becomes silence
                av_frame_unref(frame_.get());
                continue;
            }
            int maxOut = swr_get_out_samples(swr_.get(), frame_->nb_samples) + 16;
            conv_.resize(static_cast<size_t>(maxOut) * 2);
            uint8_t* outPtr = reinterpret_cast<uint8_t*>(conv_.data());
            int got = swr_convert(swr_.get(), &outPtr, maxOut,
                                  const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
            av_frame_unref(frame_.get());
            if (got <= 0) continue;
            anyOutput_ = true;
            ++produced_;
            int64_t at = pos_;
            pos_ += got;
            if (!sink(at, conv_.data(), got)) return false;
        }
    }

    void FlushResampler(const Sink& sink) {
        conv_.resize(4096 * 2);
        uint8_t* outPtr = reinterpret_cast<uint8_t*>(conv_.data());
        int got = swr_convert(swr_.get(), &outPtr, 4096, nullptr, 0);
        if (got <= 0) return;
        int64_t at = pos_;
        pos_ += got;
        sink(at, conv_.data(), got);
    }

    // Held apart: the format context keeps its address while we move.
    std::unique_ptr<CancelSet> cancel_ = std::make_unique<CancelSet>();
    std::unique_ptr<AVFormatContext, FormatCloser> fmt_;
    std::unique_ptr<AVCodecContext, CodecCloser> dec_;
    std::unique_ptr<SwrContext, SwrCloser> swr_;
    std::unique_ptr<AVPacket, PacketCloser> pkt_;
    std::unique_ptr<AVFrame, FrameCloser> frame_;
    std::vector<int16_t> conv_;
    int audio_ = -1;
    AVRational tb_{1, 1};
    int64_t origin_ = 0;
    int64_t containerMs_ = -1;
    int nativeRate_ = 0;
    int rate_ = kEngineRate;  // of the output
    int swrFormat_ = -1, swrRate_ = 0, swrChannels_ = 0;
    bool videoOnly_ = false;
    int64_t pos_ = 0;
    int64_t seekTarget_ = 0;
    int64_t lastEnd_ = -1, lastPos_ = -1, lastDur_ = 0, lastSize_ = 0, ptsShift_ = 0;
    std::string target_;
    bool stream_ = false, mpeg_ = false, damaged_ = false, lastJunk_ = false;
    std::shared_ptr<const PacketScan> scan_;
    std::unique_ptr<FrameCheck> check_;
    int steady_ = 0;  // packets in a row of one size
    bool resync_ = false, seeked_ = false, flushed_ = false, anyOutput_ = false;
    int produced_ = 0, errors_ = 0;
};

// Drops the part of a decoded piece that lies before `from`; false when
// nothing is left.
bool TrimBefore(int64_t from, int64_t& pos, const int16_t*& d, int& n) {
    if (pos + n <= from) return false;
    if (pos < from) {
        const int k = static_cast<int>(from - pos);
        d += 2 * k;
        n -= k;
        pos = from;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The background worker of one sound.

class SoundWorker {
public:
    SoundWorker(Sound& s, Decoder d) : s_(s), dec_(std::move(d)), bpm_(2, s.rate) { bpmBuf_.resize(4096 * 2); }

    // Decodes the start before the load returns. A live stream only needs to
    // show it carries sound: what follows arrives at the sender's pace.
    void Prime() {
        CheckDamage();
        while (!s_.stop_.load() && !atEof_) {
            Pump();
            const int64_t prime = PrimeFrames(s_.rate);
            if (s_.isStream ? dec_.AnyOutput()
                            : s_.kind() == Sound::Kind::Whole ? s_.ContiguousFrames() >= prime
                                                              : dec_.Pos() >= prime)
                break;
        }
    }
    bool AtEof() const { return atEof_; }
    bool AnyOutput() const { return dec_.AnyOutput(); }
    Decoder& decoder() { return dec_; }

    void Run() {
        while (!s_.stop_.load()) {
            const int before = repositions_;
            HandleWanted();
            if (resumeAt_ >= 0) {
                // A wait for room was cut short: go on where the output stopped
                // unless the player's wish moved the decoder elsewhere.
                if (repositions_ == before) Reposition(resumeAt_ / kChunkFrames);
                resumeAt_ = -1;
            }
            if (atEof_) {
                FinishBpm();
                if (dec_.Errors() > 0 && !damageLogged_) {
                    damageLogged_ = true;
                    qWarning("audio: %d damaged frames in %s play as silence", dec_.Errors(), s_.path.c_str());
                }
                if (s_.kind() == Sound::Kind::Whole) {
                    int64_t c = FirstIncomplete();
                    // The final length is reported before the end is
                    // announced: whoever waits for the end sees it.
                    if (c < 0) {
                        if (onLength) onLength(s_.LengthMs());
                        s_.complete_.store(true, std::memory_order_release);
                        s_.Notify();
                        break;
                    }
                    Reposition(c);
                    continue;
                }
                if (!endReported_) {
                    endReported_ = true;
                    if (onLength && !s_.isStream) onLength(s_.LengthMs());
                }
                s_.complete_.store(true, std::memory_order_release);
                s_.Notify();
                if (s_.isStream) break;  // a live stream cannot go back
                Sleep(10);
                continue;
            }
            Pump();
        }
        dec_.Close();
    }

    void ReportBpm() {
        if (bpmDone_ && !bpmReported_ && onBpm) {
            bpmReported_ = true;
            onBpm(bpmValue_);
        }
    }

    std::function<void(float)> onBpm;
    std::function<void(int64_t)> onLength;

private:
    enum class WriteResult { Ok, Ahead, Behind, Full, Cap };

    void Sleep(int ms) {
        std::unique_lock<std::mutex> lk(s_.waitMutex_);
        s_.waitCv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return s_.stop_.load(); });
    }

    // One step of decoding and what it ran into.
    void Pump() {
        full_ = behind_ = cap_ = reseek_ = wantedWhileWaiting_ = false;
        bool more = dec_.Next([this](int64_t pos, const int16_t* d, int n) { return Take(pos, d, n); });
        switch (CheckDamage()) {
            case Ordered::Unchanged: break;
            case Ordered::FromHere: full_ = false; break;  // what lay beyond is gone
            case Ordered::FromStart:
                s_.UpdateContiguous();
                s_.Notify();
                return;
        }
        if (!more && !full_ && !behind_ && !cap_ && !reseek_ && !wantedWhileWaiting_ && !s_.stop_.load()) {
            atEof_ = true;
            // A pass that began at a seek ends where the demuxer's guess put
            // it: when that is not the length known, damage lies before it,
            // and only a pass in stream order can tell where the sound ends.
            const int64_t at = std::max<int64_t>(dec_.Pos(), writeFrom_), expected = s_.expected_.load();
            if (s_.end_.load() < 0 && (s_.kind() != Sound::Kind::Whole || passTrusted_ || expected < 0 ||
                                       std::abs(at - expected) <= s_.rate / 10))
                s_.end_.store(at);
        }
        if (cap_) {
            atEof_ = true;
            if (s_.end_.load() < 0) s_.end_.store(capFrames_);
        }
        if (reseek_) {
            if (!dec_.Seek(reseekTo_)) landingTarget_ = -1;
        } else if (full_) {
            int64_t c = FirstIncomplete();
            if (c < 0) {
                atEof_ = true;
            } else {
                Reposition(c);
            }
        } else if (behind_) {
            Reposition(s_.readPos_.load() / kChunkFrames);
        }
        s_.UpdateContiguous();
        s_.Notify();
    }

    bool Take(int64_t pos, const int16_t* d, int n) {
        if (landingTarget_ >= 0) {
            int64_t target = landingTarget_;
            if (pos > target && landingTries_ < 3) {
                // Landed after the place asked for: go back further.
                ++landingTries_;
                reseek_ = true;
                reseekTo_ = std::max<int64_t>(0, target - (pos - target) - int64_t{s_.rate} * landingTries_);
                return false;
            }
            landingTarget_ = -1;
        }
        if (!bpmDone_ && fromStart_) FeedBpm(pos, d, n);
        if (!TrimBefore(writeFrom_, pos, d, n)) return true;
        if (streamOrder_ && pos > passEnd_ && !FillSilence(passEnd_, pos)) return false;
        while (n > 0) {
            int used = 0;
            WriteResult r = Write(pos, d, n, &used);
            pos += used;
            passEnd_ = std::max(passEnd_, pos);
            d += 2 * used;
            n -= used;
            switch (r) {
                case WriteResult::Ok: break;
                case WriteResult::Ahead:
                    // The window is full: wait for the player to move on.
                    if (s_.stop_.load()) return false;
                    if (s_.wanted_.load() >= 0) {
                        wantedWhileWaiting_ = true;
                        resumeAt_ = pos;  // what this packet still held
                        return false;
                    }
                    Sleep(5);
                    break;
                case WriteResult::Behind: behind_ = true; return false;
                case WriteResult::Full: full_ = true; return false;
                case WriteResult::Cap: cap_ = true; return false;
            }
        }
        return true;
    }

    // Frames lost within a pass in stream order: silence of their length,
    // whole seconds included.
    bool FillSilence(int64_t from, int64_t to) {
        static const int16_t kZeros[4096 * 2] = {};
        while (from < to) {
            int used = 0;
            const WriteResult r = Write(from, kZeros, static_cast<int>(std::min<int64_t>(4096, to - from)), &used);
            from += used;
            passEnd_ = std::max(passEnd_, from);
            if (r == WriteResult::Cap) cap_ = true;
            if (r != WriteResult::Ok) return false;
        }
        return true;
    }

    // Damage makes a seek land where the demuxer guesses, not where a pass
    // from the start puts the same sound (the junk or the lost time lies
    // between). From its discovery on, a whole sound is decoded in stream
    // order only: what other passes placed beyond the part decoded in order
    // is dropped and decoded again, and wishes to go elsewhere wait for it.
    // A length the scan corrected is reported as the end's is.
    enum class Ordered { Unchanged, FromHere, FromStart };
    Ordered CheckDamage() {
        if (streamOrder_ || s_.kind() != Sound::Kind::Whole || !dec_.Damaged()) return Ordered::Unchanged;
        streamOrder_ = true;
        noJumpUntil_ = INT64_MAX;
        const bool trusted = passTrusted_ && !reseek_;
        const int64_t keep = trusted ? std::max(passEnd_, writeFrom_) : s_.ContiguousFrames();
        Truncate(keep);
        const int64_t scanned = dec_.ScannedFrames();
        if (scanned > 0 && scanned != s_.expected_.load()) {
            s_.expected_.store(scanned);
            if (onLength) onLength(s_.LengthMs());
        }
        if (trusted) return Ordered::FromHere;
        // This pass began at a seek beyond the part decoded in order: start
        // again from the beginning, which every pass places alike.
        writeFrom_ = passEnd_ = keep;
        landingTarget_ = -1;
        reseek_ = false;
        atEof_ = false;
        passTrusted_ = true;
        dec_.Seek(0);
        return Ordered::FromStart;
    }

    // Forgets every frame from `keep` on (readers see the version change).
    void Truncate(int64_t keep) {
        s_.end_.store(-1);
        s_.contiguous_.store(std::min(s_.contiguous_.load(), keep));
        for (size_t ci = static_cast<size_t>(keep / kChunkFrames); ci < s_.table_.size(); ++ci) {
            SoundChunk* k = s_.table_[ci].load(std::memory_order_relaxed);
            if (!k) continue;
            const int lim = static_cast<int>(std::clamp<int64_t>(keep - static_cast<int64_t>(ci) * kChunkFrames, 0, kChunkFrames));
            if (k->filled.load(std::memory_order_relaxed) <= lim) continue;
            const uint32_t v = k->version.fetch_add(1, std::memory_order_acquire);
            k->filled.store(lim, std::memory_order_relaxed);
            k->version.store(v + 2, std::memory_order_release);
        }
    }

    WriteResult Write(int64_t pos, const int16_t* d, int n, int* used) {
        *used = 0;
        while (n > 0) {
            const int64_t ci = pos / kChunkFrames;
            int off = static_cast<int>(pos % kChunkFrames);
            WriteResult why = WriteResult::Ok;
            SoundChunk* c = Acquire(ci, &why);
            if (!c) return why;
            int m = static_cast<int>(std::min<int64_t>(n, kChunkFrames - off));
            int f = c->filled.load(std::memory_order_relaxed);
            if (f == kChunkFrames && off == 0 && s_.kind() == Sound::Kind::Whole && pos >= noJumpUntil_)
                return WriteResult::Full;  // ran into what an earlier pass decoded
            if (off + m <= f) {
                // Already there.
            } else {
                int skip = std::max(0, f - off);
                for (int z = f; z < off; ++z) {  // a gap: silence
                    StoreSample(c->pcm[2 * z], 0);
                    StoreSample(c->pcm[2 * z + 1], 0);
                }
                for (int i = skip * 2; i < m * 2; ++i) StoreSample(c->pcm[off * 2 + i], d[i]);
                c->filled.store(off + m, std::memory_order_release);
            }
            pos += m;
            d += 2 * m;
            n -= m;
            *used += m;
            maxChunk_ = std::max(maxChunk_, ci);
        }
        return WriteResult::Ok;
    }

    SoundChunk* Acquire(int64_t ci, WriteResult* why) {
        auto fresh = [&](std::atomic<SoundChunk*>& slot) {
            SoundChunk* c = slot.load(std::memory_order_acquire);
            if (!c) {
                c = new SoundChunk;
                c->index.store(ci, std::memory_order_relaxed);
                slot.store(c, std::memory_order_release);
            }
            return c;
        };
        if (s_.kind() == Sound::Kind::Whole) {
            if (ci >= static_cast<int64_t>(s_.table_.size())) {
                capFrames_ = static_cast<int64_t>(s_.table_.size()) * kChunkFrames;
                *why = WriteResult::Cap;
                return nullptr;
            }
            return fresh(s_.table_[static_cast<size_t>(ci)]);
        }
        if (ci < static_cast<int64_t>(s_.head_.size())) return fresh(s_.head_[static_cast<size_t>(ci)]);
        const int64_t lo = s_.readPos_.load(std::memory_order_relaxed) / kChunkFrames - kBehindChunks;
        const int64_t ring = static_cast<int64_t>(s_.table_.size());
        if (ci < lo) {
            *why = WriteResult::Behind;
            return nullptr;
        }
        if (ci >= lo + ring) {
            *why = WriteResult::Ahead;
            return nullptr;
        }
        std::atomic<SoundChunk*>& slot = s_.table_[static_cast<size_t>(ci % ring)];
        SoundChunk* c = fresh(slot);
        if (c->index.load(std::memory_order_relaxed) != ci) {
            // Reuse for another second: readers see the version change.
            // The odd version comes first: acquire keeps the stores below
            // from being seen before it.
            const uint32_t v = c->version.fetch_add(1, std::memory_order_acquire);
            c->index.store(ci, std::memory_order_relaxed);
            c->filled.store(0, std::memory_order_relaxed);
            c->version.store(v + 2, std::memory_order_release);
        }
        return c;
    }

    // Frames a chunk holds when complete.
    int64_t Capacity(int64_t c) const {
        int64_t end = s_.end_.load();
        return end < 0 ? kChunkFrames : std::clamp<int64_t>(end - c * kChunkFrames, 0, kChunkFrames);
    }

    int64_t FirstIncomplete() {
        const int64_t end = s_.end_.load();
        const int64_t last = end < 0 ? maxChunk_ + 1 : (end + kChunkFrames - 1) / kChunkFrames - 1;
        for (int64_t c = s_.ContiguousFrames() / kChunkFrames; c <= last; ++c) {
            if (c >= static_cast<int64_t>(s_.table_.size())) return -1;
            const SoundChunk* k = s_.table_[static_cast<size_t>(c)].load();
            int64_t cap = Capacity(c);
            if (cap == 0) return -1;
            if (!k || k->filled.load() < cap) return c;
        }
        return -1;
    }

    int64_t Filled(int64_t c) const {
        const SoundChunk* k = s_.Lookup(c);
        if (!k || k->index.load() != c || (k->version.load() & 1)) return 0;
        return k->filled.load();
    }

    void Reposition(int64_t c) {
        ++repositions_;
        FinishBpm();
        fromStart_ = false;
        if (s_.kind() == Sound::Kind::Whole && (streamOrder_ || ++tries_[c] > 3)) {
            // This second will not decode where it belongs: silence keeps the
            // rest of the sound in place.
            if (s_.kind() == Sound::Kind::Whole && c < static_cast<int64_t>(s_.table_.size())) {
                WriteResult why;
                SoundChunk* k = Acquire(c, &why);
                if (k) {
                    int cap = static_cast<int>(std::max<int64_t>(Capacity(c), k->filled.load()));
                    for (int z = k->filled.load(); z < cap; ++z) {
                        StoreSample(k->pcm[2 * z], 0);
                        StoreSample(k->pcm[2 * z + 1], 0);
                    }
                    k->filled.store(cap, std::memory_order_release);
                    maxChunk_ = std::max(maxChunk_, c);
                }
            }
            s_.UpdateContiguous();
            return;
        }
        const int64_t start = c * kChunkFrames + Filled(c);
        writeFrom_ = start;
        noJumpUntil_ = 0;
        atEof_ = false;
        if (!dec_.Seek(std::max<int64_t>(0, start - PrerollFrames(s_.rate)))) {
            // Not seekable: decode on from where we are.
            writeFrom_ = 0;
            noJumpUntil_ = INT64_MAX;
            return;
        }
        passTrusted_ = start <= s_.ContiguousFrames();
        passEnd_ = start;
        landingTarget_ = start;
        landingTries_ = 0;
    }

    void HandleWanted() {
        int64_t w = s_.wanted_.exchange(-1);
        if (w < 0 || s_.isStream || streamOrder_) return;
        const int64_t c = w / kChunkFrames;
        if (Filled(c) > w % kChunkFrames) return;
        const int64_t cur = dec_.Pos();
        if (!atEof_ && w >= writeFrom_ && w >= cur && w < cur + 2LL * s_.rate) return;  // soon there
        tries_.erase(c);
        Reposition(c);
    }

    void FeedBpm(int64_t pos, const int16_t* d, int n) {
        if (pos != bpmFed_) return;
        while (n > 0) {
            int k = std::min(n, 4096);
            for (int i = 0; i < k * 2; ++i) bpmBuf_[i] = d[i] * (1.0f / 32768.0f);
            bpm_.inputSamples(bpmBuf_.data(), k);
            bpmFed_ += k;
            d += 2 * k;
            n -= k;
        }
        if (bpmFed_ >= BpmFrames(s_.rate)) FinishBpm();
    }

    void FinishBpm() {
        if (bpmDone_) return;
        bpmDone_ = true;
        bpmValue_ = bpmFed_ >= 2LL * s_.rate ? bpm_.getBpm() : 0.0f;
        ReportBpm();
    }

    Sound& s_;
    Decoder dec_;
    int64_t writeFrom_ = 0, noJumpUntil_ = 0, maxChunk_ = -1, capFrames_ = 0;
    int64_t landingTarget_ = -1, reseekTo_ = 0;
    int landingTries_ = 0, repositions_ = 0;
    int64_t resumeAt_ = -1;
    int64_t passEnd_ = 0;  // where this pass's output has reached
    bool passTrusted_ = true, streamOrder_ = false;  // the pass places sound as one from the start would
    std::map<int64_t, int> tries_;
    bool atEof_ = false, fromStart_ = true, endReported_ = false, damageLogged_ = false;
    bool full_ = false, behind_ = false, cap_ = false, reseek_ = false, wantedWhileWaiting_ = false;
    soundtouch::BPMDetect bpm_;
    std::vector<float> bpmBuf_;
    int64_t bpmFed_ = 0;
    bool bpmDone_ = false, bpmReported_ = false;
    float bpmValue_ = 0;
};

// ---------------------------------------------------------------------------
// Sound

Sound::Sound(Kind kind, bool stream, int r) : rate(EngineRateFor(r)), isStream(stream), kind_(kind) {
    if (kind == Kind::Whole) {
        // The longest sound, in chunks at this rate.
        table_ = std::vector<std::atomic<SoundChunk*>>(
            static_cast<size_t>(kMaxSoundMs * rate / 1000 / kChunkFrames + 2));
    } else if (kind == Kind::Window) {
        table_ = std::vector<std::atomic<SoundChunk*>>(kRingChunks);
        if (!stream) head_ = std::vector<std::atomic<SoundChunk*>>(kHeadChunks);
    }
}

Sound::~Sound() {
    StopDecoding();
    for (auto& c : table_) delete c.load();
    for (auto& c : head_) delete c.load();
}

int64_t Sound::ExpectedFrames() const {
    int64_t e = end_.load(std::memory_order_acquire);
    return e >= 0 ? e : expected_.load(std::memory_order_relaxed);
}

int64_t Sound::LengthMs() const {
    int64_t f = ExpectedFrames();
    return f > 0 ? f * 1000 / rate : 0;
}

const SoundChunk* Sound::Lookup(int64_t i) const {
    if (i < 0) return nullptr;
    if (kind_ == Kind::Whole)
        return i < static_cast<int64_t>(table_.size()) ? table_[static_cast<size_t>(i)].load(std::memory_order_acquire)
                                                       : nullptr;
    if (kind_ == Kind::Window) {
        if (i < static_cast<int64_t>(head_.size())) return head_[static_cast<size_t>(i)].load(std::memory_order_acquire);
        return table_[static_cast<size_t>(i % static_cast<int64_t>(table_.size()))].load(std::memory_order_acquire);
    }
    return nullptr;
}

template <typename T, typename Convert>
int Sound::Copy(int64_t pos, T* out, int frames, Convert conv) const {
    if (pos < 0) return 0;
    if (kind_ == Kind::Silent) {
        int n = static_cast<int>(std::clamp<int64_t>(end_.load() - pos, 0, frames));
        std::fill(out, out + n * 2, conv(0));
        return n;
    }
    int done = 0;
    while (done < frames) {
        const int64_t ci = pos / kChunkFrames;
        const int off = static_cast<int>(pos % kChunkFrames);
        const SoundChunk* c = Lookup(ci);
        if (!c) break;
        uint32_t v = c->version.load(std::memory_order_acquire);
        if ((v & 1) || c->index.load(std::memory_order_relaxed) != ci) break;
        int f = c->filled.load(std::memory_order_acquire);
        if (off >= f) break;
        int n = std::min(frames - done, f - off);
        const int16_t* src = c->pcm + off * 2;
        T* dst = out + done * 2;
        for (int i = 0; i < n * 2; ++i) dst[i] = conv(LoadSample(src[i]));
        // A release read-modify-write reads the latest version and keeps the
        // copy above from being moved after it: a reuse that began meanwhile
        // is always seen.
        if (c->version.fetch_add(0, std::memory_order_release) != v) break;  // reused meanwhile
        done += n;
        pos += n;
    }
    return done;
}

int Sound::Read(int64_t pos, float* out, int frames) const {
    return Copy(pos, out, frames, [](int16_t v) { return v * (1.0f / 32768.0f); });
}

int Sound::ReadPcm(int64_t pos, int16_t* out, int frames) const {
    return Copy(pos, out, frames, [](int16_t v) { return v; });
}

void Sound::Want(int64_t pos) { wanted_.store(pos, std::memory_order_relaxed); }

void Sound::Notify() {
    { std::lock_guard<std::mutex> lk(waitMutex_); }
    waitCv_.notify_all();
}

void Sound::UpdateContiguous() {
    if (kind_ != Kind::Whole) return;
    int64_t c = contiguous_.load() / kChunkFrames;
    while (c < static_cast<int64_t>(table_.size())) {
        const SoundChunk* k = table_[static_cast<size_t>(c)].load();
        if (!k || k->filled.load() < kChunkFrames) break;
        ++c;
    }
    int64_t f = c * kChunkFrames;
    if (c < static_cast<int64_t>(table_.size()))
        if (const SoundChunk* k = table_[static_cast<size_t>(c)].load()) f += k->filled.load();
    int64_t end = end_.load();
    if (end >= 0) f = std::min(f, end);
    contiguous_.store(f, std::memory_order_release);
}

bool Sound::WaitFor(int64_t pos, int timeoutMs) {
    int16_t probe[2];
    auto ready = [&] {
        if (ReadPcm(pos, probe, 1) == 1) return true;
        int64_t end = end_.load();
        return stop_.load() || !running_.load() || (end >= 0 && pos >= end) ||
               (kind_ == Kind::Whole && complete_.load());
    };
    std::unique_lock<std::mutex> lk(waitMutex_);
    waitCv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), ready);
    return ReadPcm(pos, probe, 1) == 1;
}

void Sound::WaitComplete() {
    std::unique_lock<std::mutex> lk(waitMutex_);
    waitCv_.wait(lk, [&] { return complete_.load() || stop_.load() || !running_.load(); });
}

void Sound::StartDecoding(std::function<void(float)> onBpm, std::function<void(int64_t)> onLength) {
    if (!worker_) {
        if (onLength && kind_ == Kind::Silent) onLength(LengthMs());
        return;
    }
    worker_->onBpm = std::move(onBpm);
    worker_->onLength = std::move(onLength);
    worker_->decoder().SetStop(&stop_);
    worker_->ReportBpm();
    if (kind_ == Kind::Whole && worker_->AtEof()) {
        worker_->Run();  // nothing left but to finish
        return;
    }
    running_.store(true);
    thread_ = std::thread([this] {
        worker_->Run();
        running_.store(false);
        Notify();
    });
}

void Sound::StopDecoding() {
    stop_.store(true);
    Notify();
    if (thread_.joinable()) thread_.join();
    running_.store(false);
    if (worker_) worker_->decoder().Close();
    Notify();
}

// ---------------------------------------------------------------------------

bool IsAllowedStreamUrl(const std::string& text) {
    std::string lower;
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    size_t hostStart;
    if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else
        return false;
    if (hostStart >= text.size()) return false;
    // A host must follow; no control characters or spaces anywhere.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) return false;
    char first = text[hostStart];
    return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

int OpenSound(const std::string& target, const DecodeOptions& opt, std::shared_ptr<Sound>& out) {
    const int rate = EngineRateFor(opt.rate);
    Decoder dec;
    int code = dec.Open(target, opt.isStream, opt.cancel, rate);
    if (code != kLoadOk) return code;
    const int64_t containerMs = dec.ContainerMsValue();
    if (containerMs > kMaxSoundMs && !opt.isStream) return kLoadTooLong;
    if (dec.VideoOnly()) {
        auto s = std::make_shared<Sound>(Sound::Kind::Silent, false, rate);
        s->path = target;
        s->nativeRate = rate;
        int64_t frames = containerMs * rate / 1000;
        s->end_.store(frames);
        s->expected_.store(frames);
        s->contiguous_.store(frames);
        s->complete_.store(true);
        out = s;
        return kLoadOk;
    }
    int64_t expected = -1;
    if (!opt.isStream) {
        if (opt.scanLength) {
            CancelSet cancel;
            cancel.open = opt.cancel;
            PacketScan scan = ScanPackets(target, cancel, rate);
            expected = scan.frames;
            dec.SetScan(std::move(scan));
        }
        if (expected < 0 && containerMs > 0) expected = containerMs * rate / 1000;
        if (expected > kMaxSoundMs * rate / 1000) return kLoadTooLong;
    }
    if (opt.cancel && opt.cancel->load()) return kLoadCannotOpen;
    const bool window = opt.isStream || expected > kMaxInMemoryMs * rate / 1000;
    auto s = std::make_shared<Sound>(window ? Sound::Kind::Window : Sound::Kind::Whole, opt.isStream, rate);
    s->path = target;
    s->nativeRate = dec.NativeRate();
    s->expected_.store(expected);
    s->worker_ = std::make_unique<SoundWorker>(*s, std::move(dec));
    s->worker_->Prime();
    if (opt.cancel && opt.cancel->load()) return kLoadCannotOpen;
    if (!s->worker_->AnyOutput()) return kLoadUnsupported;
    out = s;
    return kLoadOk;
}

int DecodeToPcm(const std::string& path, const DecodeOptions& opt, DecodedPcm& out) {
    int rate = EngineRateFor(opt.rate);
    // Held by pointer: a reopen destroys the first decoder whole before the
    // second is used (its demuxer's interrupt callback points into it).
    auto dec = std::make_unique<Decoder>();
    int code = dec->Open(path, opt.isStream, opt.cancel, rate);
    if (code != kLoadOk) return code;
    if (opt.keepNativeRate && dec->NativeRate() != rate && EngineRateFor(dec->NativeRate()) == dec->NativeRate()) {
        rate = dec->NativeRate();
        dec = std::make_unique<Decoder>();
        code = dec->Open(path, opt.isStream, opt.cancel, rate);
        if (code != kLoadOk) return code;
    }
    if (dec->VideoOnly()) return kLoadUnsupported;
    const int64_t cap = opt.maxMs * rate / 1000;
    if (dec->ContainerMsValue() > opt.maxMs) return kLoadTooLong;
    out = DecodedPcm{};
    out.nativeRate = dec->NativeRate();
    out.rate = rate;
    if (dec->ContainerMsValue() > 0)
        out.pcm.reserve(static_cast<size_t>(dec->ContainerMsValue() * rate / 1000 + rate) * 2);
    bool tooLong = false;
    while (dec->Next([&](int64_t pos, const int16_t* d, int n) {
        if (pos > out.frames) out.pcm.resize(static_cast<size_t>(pos) * 2, 0);  // lost frames: silence
        if (pos < out.frames) return true;
        out.pcm.insert(out.pcm.end(), d, d + n * 2);
        out.frames = pos + n;
        if (out.frames > cap) {
            tooLong = true;
            return false;
        }
        return !(opt.cancel && opt.cancel->load(std::memory_order_relaxed));
    })) {
    }
    if (opt.cancel && opt.cancel->load()) return kLoadCannotOpen;
    if (tooLong) return kLoadTooLong;
    if (!dec->AnyOutput()) return kLoadUnsupported;
    out.frames = static_cast<int64_t>(out.pcm.size() / 2);
    return kLoadOk;
}

bool ScanSoundFile(const std::string& path, int64_t fromFrame,
                   const std::function<bool(int64_t, const int16_t*, int)>& sink, int rate) {
    rate = EngineRateFor(rate);
    const int64_t preroll = PrerollFrames(rate);
    Decoder dec;
    if (dec.Open(path, false, nullptr, rate) != kLoadOk || dec.VideoOnly()) return false;
    if (fromFrame > preroll) {
        // Two frames from the start fix where time zero lies before the seek.
        int taken = 0;
        while (taken < 2 && dec.Next([&](int64_t, const int16_t*, int) { return ++taken < 2; })) {
        }
        if (!dec.Seek(fromFrame - preroll)) fromFrame = 0;
    }
    bool go = true;
    while (go && dec.Next([&](int64_t pos, const int16_t* d, int n) {
        if (!TrimBefore(fromFrame, pos, d, n)) return true;
        go = sink(pos, d, n);
        return go;
    })) {
    }
    return true;
}

namespace {

std::string MetaField(const AVFormatContext* fmt, int stream, const char* key) {
    const AVDictionaryEntry* e = av_dict_get(fmt->metadata, key, nullptr, 0);
    // Some containers keep their tags on the audio stream instead.
    if ((!e || !e->value || !*e->value) && stream >= 0)
        e = av_dict_get(fmt->streams[stream]->metadata, key, nullptr, 0);
    return e && e->value ? std::string(e->value) : std::string();
}

}  // namespace

namespace {

// An ID3v2 text frame's value in UTF-8 (its first string).
std::string Id3Text(const std::vector<uint8_t>& f) {
    if (f.empty()) return {};
    const uint8_t enc = f[0];
    const uint8_t* d = f.data() + 1;
    const size_t n = f.size() - 1;
    if (enc == 1 || enc == 2) {
        std::u16string u;
        bool big = enc == 2;
        size_t i = 0;
        if (enc == 1 && n >= 2) {
            big = d[0] == 0xFE && d[1] == 0xFF;
            if ((d[0] == 0xFE && d[1] == 0xFF) || (d[0] == 0xFF && d[1] == 0xFE)) i = 2;
        }
        for (; i + 1 < n; i += 2) {
            const char16_t c = big ? char16_t(d[i] << 8 | d[i + 1]) : char16_t(d[i + 1] << 8 | d[i]);
            if (c == 0) break;
            u.push_back(c);
        }
        return QString::fromStdU16String(u).toStdString();
    }
    std::string out;
    for (size_t i = 0; i < n && d[i] != 0; ++i) {
        if (enc == 3 || d[i] < 0x80) {
            out.push_back(static_cast<char>(d[i]));
        } else {  // ISO-8859-1
            out.push_back(static_cast<char>(0xC0 | (d[i] >> 6)));
            out.push_back(static_cast<char>(0x80 | (d[i] & 0x3F)));
        }
    }
    return out;
}

// Title, artist and composer of an ID3v2 tag, reading only frame headers and
// those three frames (each at most 64 KiB): a bounded read of any tag.
void ReadId3Names(const std::string& path, MediaTags& tags) {
    std::ifstream in(path, std::ios::binary);
    uint8_t h[10] = {};
    in.read(reinterpret_cast<char*>(h), 10);
    if (in.gcount() < 10 || h[0] != 'I' || h[1] != 'D' || h[2] != '3') return;
    const int version = h[3];
    if (version < 2 || version > 4) return;
    const int64_t end = LeadingId3Bytes(path) - ((h[5] & 0x10) ? 10 : 0);
    int64_t at = 10;
    auto be = [](const uint8_t* b, int n, bool safe) {
        int64_t v = 0;
        for (int i = 0; i < n; ++i) v = safe ? (v << 7 | (b[i] & 0x7F)) : (v << 8 | b[i]);
        return v;
    };
    if (version >= 3 && (h[5] & 0x40)) {  // an extended header
        uint8_t e[4] = {};
        in.read(reinterpret_cast<char*>(e), 4);
        if (in.gcount() < 4) return;
        at += version == 4 ? be(e, 4, true) : be(e, 4, false) + 4;
    }
    const int head = version == 2 ? 6 : 10;
    for (int frames = 0; frames < 4096 && at + head <= end; ++frames) {
        uint8_t f[10] = {};
        in.clear();
        in.seekg(at);
        in.read(reinterpret_cast<char*>(f), head);
        if (in.gcount() < head || f[0] == 0) return;  // padding
        const std::string id(reinterpret_cast<const char*>(f), version == 2 ? 3 : 4);
        const int64_t size = version == 2 ? be(f + 3, 3, false) : be(f + 4, 4, version == 4);
        at += head + size;
        std::string* field = nullptr;
        if (id == "TIT2" || id == "TT2") field = &tags.title;
        if (id == "TPE1" || id == "TP1") field = &tags.artist;
        if (id == "TCOM" || id == "TCM") field = &tags.composer;
        if (!field || !field->empty() || size <= 0 || size > (64 << 10) || at > end) continue;
        std::vector<uint8_t> body(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(body.data()), size);
        if (in.gcount() == size) *field = Id3Text(body);
    }
}

}  // namespace

int64_t ProbeMediaLength(const std::string& path, int* result, MediaTags* tags) {
    int code = kLoadOk;
    if (tags) *tags = MediaTags{};
    auto fmt = OpenInput(path, false, nullptr, &code);
    if (!fmt) {
        if (result) *result = code;
        return -1;
    }
    int audio = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio < 0) {
        if (result) *result = kLoadUnsupported;
        return -1;
    }
    if (tags) {
        tags->title = MetaField(fmt.get(), audio, "title");
        tags->artist = MetaField(fmt.get(), audio, "artist");
        tags->composer = MetaField(fmt.get(), audio, "composer");
        // A tag FFmpeg passed over: its names read by us, within bounds.
        if (fmt->skip_initial_bytes > 0) {
            MediaTags own;
            ReadId3Names(path, own);
            if (!own.title.empty()) tags->title = own.title;
            if (!own.artist.empty()) tags->artist = own.artist;
            if (!own.composer.empty()) tags->composer = own.composer;
        }
    }
    int64_t ms = ContainerMs(fmt.get());
    if (ms > kMaxSoundMs) {
        if (result) *result = kLoadTooLong;
        return -1;
    }
    if (result) *result = kLoadOk;
    return std::max<int64_t>(ms, 0);
}

}  // namespace zv::platform
