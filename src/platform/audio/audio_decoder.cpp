#include "platform/audio/audio_decoder.h"
#include "platform/ffmpeg_handles.h"

#include <soundtouch/BPMDetect.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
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


int InterruptCb(void* opaque) {
    auto* cancel = static_cast<const std::atomic<bool>*>(opaque);
    return cancel && cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

// Opens with the whitelists; result code in *code on failure.
std::unique_ptr<AVFormatContext, FormatCloser> OpenInput(const std::string& target, bool stream,
                                                         const std::atomic<bool>* cancel,
                                                         int* code) {
    // Damaged frames are decoded as silence; only real errors are logged.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt) {
        *code = kLoadCannotOpen;
        return nullptr;
    }
    fmt->interrupt_callback.callback = InterruptCb;
    fmt->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(cancel);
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
    }
    fmt->format_whitelist = av_strdup(kFormatWhitelist);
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

}  // namespace

int64_t Sound::LengthMs() const {
    int64_t f = complete.load(std::memory_order_acquire) ? frames.load() : expectedFrames;
    return f * 1000 / kEngineRate;
}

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

int DecodeSound(const std::string& target, const DecodeOptions& opt, std::shared_ptr<Sound>& out) {
    int code = kLoadOk;
    auto fmt = OpenInput(target, opt.isStream, opt.cancel, &code);
    if (!fmt) return code;

    const AVCodec* codec = nullptr;
    int audioIndex = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    auto sound = std::make_shared<Sound>();
    sound->path = target;
    sound->isStream = opt.isStream;
    const int64_t containerMs = ContainerMs(fmt.get());
    if (containerMs > kMaxSoundMs) return kLoadTooLong;

    if (audioIndex < 0) {
        // A video without sound still needs a clock for its pictures.
        bool hasVideo = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0;
        if (!hasVideo || containerMs <= 0) return kLoadUnsupported;
        int64_t frames = containerMs * kEngineRate / 1000;
        sound->pcm.assign(static_cast<size_t>(frames) * 2, 0);
        sound->nativeRate = kEngineRate;
        sound->expectedFrames = frames;
        sound->frames.store(frames);
        sound->complete.store(true);
        out = sound;
        return kLoadOk;
    }
    AVStream* st = fmt->streams[audioIndex];
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (static_cast<int>(i) != audioIndex) fmt->streams[i]->discard = AVDISCARD_ALL;

    std::unique_ptr<AVCodecContext, CodecCloser> dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0) return kLoadUnsupported;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0) return kLoadUnsupported;
    if (dec->sample_rate < 8000 || dec->sample_rate > 384000) return kLoadUnsupported;
    sound->nativeRate = dec->sample_rate;

    AVChannelLayout inLayout;
    if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec->ch_layout.nb_channels <= 0) {
        av_channel_layout_default(&inLayout, std::max(1, dec->ch_layout.nb_channels));
    } else {
        av_channel_layout_copy(&inLayout, &dec->ch_layout);
    }
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swrRaw = nullptr;
    if (swr_alloc_set_opts2(&swrRaw, &outLayout, AV_SAMPLE_FMT_S16, kEngineRate, &inLayout,
                            dec->sample_fmt, dec->sample_rate, 0, nullptr) < 0) {
        av_channel_layout_uninit(&inLayout);
        return kLoadUnsupported;
    }
    av_channel_layout_uninit(&inLayout);
    std::unique_ptr<SwrContext, SwrCloser> swr(swrRaw);
    if (swr_init(swr.get()) < 0) return kLoadUnsupported;

    int64_t expectedMs = containerMs;
    if (expectedMs > 0) {
        sound->expectedFrames = expectedMs * kEngineRate / 1000;
        sound->pcm.reserve(static_cast<size_t>(sound->expectedFrames + kEngineRate) * 2);
    }
    const int64_t capFrames = kMaxSoundMs * kEngineRate / 1000;

    std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::vector<int16_t> conv;
    bool anyFrame = false;
    bool tooLong = false;
    int errors = 0;

    auto drainFrames = [&]() -> bool {
        for (;;) {
            int r = avcodec_receive_frame(dec.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) {
                ++errors;
                return true;
            }
            anyFrame = true;
            int maxOut = swr_get_out_samples(swr.get(), frame->nb_samples) + 16;
            conv.resize(static_cast<size_t>(maxOut) * 2);
            uint8_t* outPtr = reinterpret_cast<uint8_t*>(conv.data());
            int got = swr_convert(swr.get(), &outPtr, maxOut,
                                  const_cast<const uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
            av_frame_unref(frame.get());
            if (got > 0) sound->pcm.insert(sound->pcm.end(), conv.begin(), conv.begin() + got * 2);
            if (static_cast<int64_t>(sound->pcm.size() / 2) > capFrames) {
                tooLong = true;
                return false;
            }
        }
    };

    while (true) {
        if (opt.cancel && opt.cancel->load(std::memory_order_relaxed)) return kLoadCannotOpen;
        int r = av_read_frame(fmt.get(), pkt.get());
        if (r < 0) break;
        if (pkt->stream_index == audioIndex) {
            if (avcodec_send_packet(dec.get(), pkt.get()) < 0) ++errors;  // damaged frame: skipped
            av_packet_unref(pkt.get());
            if (!drainFrames()) break;
        } else {
            av_packet_unref(pkt.get());
        }
    }
    if (tooLong) return kLoadTooLong;
    avcodec_send_packet(dec.get(), nullptr);
    drainFrames();
    // Flush what the resampler still holds.
    {
        int maxOut = 4096;
        conv.resize(static_cast<size_t>(maxOut) * 2);
        uint8_t* outPtr = reinterpret_cast<uint8_t*>(conv.data());
        int got = swr_convert(swr.get(), &outPtr, maxOut, nullptr, 0);
        if (got > 0) sound->pcm.insert(sound->pcm.end(), conv.begin(), conv.begin() + got * 2);
    }
    if (!anyFrame) return kLoadUnsupported;
    if (opt.cancel && opt.cancel->load()) return kLoadCannotOpen;
    int64_t frames = static_cast<int64_t>(sound->pcm.size() / 2);
    sound->expectedFrames = frames;
    sound->frames.store(frames, std::memory_order_release);
    sound->complete.store(true, std::memory_order_release);
    out = sound;
    return kLoadOk;
}

int64_t ProbeMediaLength(const std::string& path, int* result) {
    int code = kLoadOk;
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
    int64_t ms = ContainerMs(fmt.get());
    if (ms > kMaxSoundMs) {
        if (result) *result = kLoadTooLong;
        return -1;
    }
    if (result) *result = kLoadOk;
    return std::max<int64_t>(ms, 0);
}

float DetectBpm(const Sound& s) {
    int64_t frames = s.frames.load(std::memory_order_acquire);
    if (frames < kEngineRate * 2) return 0.0f;
    soundtouch::BPMDetect bpm(2, kEngineRate);
    // At most two minutes are enough for a stable figure.
    int64_t limit = std::min<int64_t>(frames, int64_t{kEngineRate} * 120);
    std::vector<float> buf(4096 * 2);
    for (int64_t pos = 0; pos < limit; pos += 4096) {
        int n = static_cast<int>(std::min<int64_t>(4096, limit - pos));
        for (int i = 0; i < n * 2; ++i) buf[i] = s.pcm[static_cast<size_t>(pos * 2 + i)] / 32768.0f;
        bpm.inputSamples(buf.data(), n);
    }
    return bpm.getBpm();
}

}  // namespace zv::platform
