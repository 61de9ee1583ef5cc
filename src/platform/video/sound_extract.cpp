/*
 * Decodes the best audio stream of a media file with libavformat and libavcodec, converts it with
 * libswresample to interleaved 16-bit samples in memory, and packs such samples into WAV bytes.
 * Packets are read in file order, and each frame they yield is converted and appended to the
 * output at once. After the last packet the decoder is emptied first and the resampler second,
 * because the decoder's last frames still have to pass through the resampler.
 */
#include "platform/video/sound_extract.h"
#include "platform/audio/wav_file.h"
#include "platform/ffmpeg_handles.h"

#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace zv::platform {

namespace {

std::string AvError(int rc) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, buf, sizeof buf);
    return buf;
}

}  // namespace

bool DecodeSoundTrack(const std::string& media, ExtractedSound& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Every failing return comes before the first conversion, so on false pcm is empty, though
    // channels and rate may already be set.
    out = {};
    AVDictionary* opts = nullptr;
    // Limits libavformat to the file protocol, so a playlist that names a network address cannot
    // make it connect.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, media.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) return fail(AvError(rc));
    std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
    if ((rc = avformat_find_stream_info(fmt.get(), nullptr)) < 0) return fail(AvError(rc));
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return fail("the file has no sound track");
    std::unique_ptr<AVCodecContext, CodecCloser> dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), fmt->streams[stream]->codecpar) < 0)
        return fail("cannot set up the sound decoder");
    if ((rc = avcodec_open2(dec.get(), codec, nullptr)) < 0) return fail(AvError(rc));

    const int inChannels = dec->ch_layout.nb_channels;
    if (inChannels <= 0 || dec->sample_rate <= 0) return fail("the sound track has no channels");
    out.channels = inChannels >= 2 ? 2 : 1;
    out.rate = dec->sample_rate;
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, out.channels);
    SwrContext* swrRaw = nullptr;
    if (swr_alloc_set_opts2(&swrRaw, &outLayout, AV_SAMPLE_FMT_S16, out.rate, &dec->ch_layout, dec->sample_fmt,
                            dec->sample_rate, 0, nullptr) < 0 ||
        !swrRaw)
        return fail("cannot set up the sample conversion");
    std::unique_ptr<SwrContext, SwrCloser> swr(swrRaw);
    if ((rc = swr_init(swr.get())) < 0) return fail(AvError(rc));

    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());
    if (!frame || !pkt) return fail("out of memory");
    auto convert = [&](const AVFrame* f) {
        const int maxOut = swr_get_out_samples(swr.get(), f ? f->nb_samples : 0);
        if (maxOut <= 0) return;
        const std::size_t at = out.pcm.size();
        // Grows pcm to the upper bound, converts in place, then trims to what came out: in stereo,
        // with a bound of 1056 and 1024 produced, 2112 values are added and 2048 kept.
        out.pcm.resize(at + static_cast<std::size_t>(maxOut) * static_cast<std::size_t>(out.channels));
        uint8_t* dst = reinterpret_cast<uint8_t*>(out.pcm.data() + at);
        const int got = swr_convert(swr.get(), &dst, maxOut, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                                    f ? f->nb_samples : 0);
        out.pcm.resize(at + static_cast<std::size_t>(got > 0 ? got : 0) * static_cast<std::size_t>(out.channels));
    };
    auto drain = [&] {
        while (avcodec_receive_frame(dec.get(), frame.get()) == 0) {
            convert(frame.get());
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(fmt.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == stream && avcodec_send_packet(dec.get(), pkt.get()) >= 0) drain();
        av_packet_unref(pkt.get());
    }
    // A null packet tells the decoder that its input has ended, so the drain below gets the frames
    // it was still holding back.
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    convert(nullptr);  // what the resampler still holds
    return true;
}

std::string WavBytes(const ExtractedSound& sound) {
    // A frame is one sample per channel, so 2000 stereo values are 1000 frames. Zero channels give
    // 0 frames instead of a division by zero.
    const int64_t frames = sound.channels > 0 ? static_cast<int64_t>(sound.pcm.size()) / sound.channels : 0;
    return EncodeWav16(sound.pcm.data(), frames, sound.channels, sound.rate);
}

}  // namespace zv::platform
