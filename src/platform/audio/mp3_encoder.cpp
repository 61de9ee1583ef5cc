/*
 * Encodes 16-bit PCM to MP3 in memory and writes the finished file in one step. EncodeMp3 does the
 * work synchronously; Mp3Encoder runs it on a worker, either on samples handed over or on a file
 * the worker decodes first. Caller and worker share the atomic cancel flag, while the result is a
 * plain int that is read only after the worker has been joined.
 */
#include "platform/audio/mp3_encoder.h"

#include "platform/atomic_file.h"
#include "platform/audio/audio_decoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>

namespace zv::platform {

Mp3Settings Mp3QualityPreset(int q) {
    switch (q) {
        case 1: return {16, true};
        case 2: return {32, true};
        case 3: return {48, false};
        case 4: return {64, true};
        case 5: return {96, false};
        case 7: return {192, false};
        case 8: return {256, false};
        case 9: return {320, false};
        default: return {128, false};
    }
}

int EncodeMp3(const int16_t* pcm, int64_t frames, int channels, int rate, const Mp3Settings& s,
              const std::string& path, const std::function<void(int)>& progress,
              const std::atomic<bool>* cancel) {
    // Zero frames pass as long as pcm is not null: the loop below is then skipped and only the
    // flush yields data.
    if (!pcm || frames < 0 || (channels != 1 && channels != 2) || rate < 8000 || rate > 48000)
        return kMp3BadInput;
    // The deleter closes the encoder on every return path below, including cancellation and
    // errors.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> gf(lame_init(), lame_close);
    if (!gf) return kMp3EncoderFailed;
    lame_set_in_samplerate(gf.get(), rate);
    lame_set_num_channels(gf.get(), channels);
    // The full-rate MP3 layer has no bit rate below 32 kbit/s: lower ones
    // need a lower sample rate, which the encoder then picks itself.
    lame_set_out_samplerate(gf.get(), s.bitrateKbps < 32 ? 0 : rate);
    lame_set_brate(gf.get(), s.bitrateKbps);
    lame_set_VBR(gf.get(), vbr_off);
    lame_set_mode(gf.get(), s.mono ? MONO : JOINT_STEREO);
    lame_set_bWriteVbrTag(gf.get(), 1);  // the info tag carries the exact length
    lame_set_quality(gf.get(), 2);
    if (lame_init_params(gf.get()) < 0) return kMp3EncoderFailed;

    std::string out;
    const int chunk = 8192;
    // This is LAME's worst-case output size for one call, 1.25 bytes per sample plus 7200, which
    // makes 17440 bytes for a chunk of 8192.
    std::vector<unsigned char> buf(static_cast<size_t>(1.25 * chunk + 7200));
    std::vector<int16_t> left(chunk), right(chunk);
    int lastPc = -1;
    // Cancellation is polled once per chunk, and since nothing reaches the disk before the end, a
    // cancelled run leaves the target alone. An input of 20000 frames is encoded as 8192, 8192 and
    // 3616.
    for (int64_t pos = 0; pos < frames; pos += chunk) {
        if (cancel && cancel->load()) return kMp3Cancelled;
        int n = static_cast<int>(std::min<int64_t>(chunk, frames - pos));
        for (int i = 0; i < n; ++i) {
            left[i] = pcm[(pos + i) * channels];
            right[i] = channels == 2 ? pcm[(pos + i) * 2 + 1] : left[i];
        }
        int got = lame_encode_buffer(gf.get(), left.data(), right.data(), n, buf.data(),
                                     static_cast<int>(buf.size()));
        if (got < 0) return kMp3EncoderFailed;
        out.append(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(got));
        // The product is 64-bit, so long inputs do not overflow it. With 20000 frames the values
        // are 40, 81 and 100; lastPc holds back repeats when many chunks fall within one per cent.
        int pc = static_cast<int>((pos + n) * 100 / std::max<int64_t>(1, frames));
        if (progress && pc != lastPc) progress(lastPc = pc);
    }
    int got = lame_encode_flush(gf.get(), buf.data(), static_cast<int>(buf.size()));
    if (got < 0) return kMp3EncoderFailed;
    out.append(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(got));
    // The info tag replaces the placeholder frame at the start.
    std::vector<unsigned char> tag(4096);
    // Fetched only after the flush, because the tag records totals that are not final before it.
    size_t tagLen = lame_get_lametag_frame(gf.get(), tag.data(), tag.size());
    if (tagLen > 0 && tagLen <= out.size()) std::copy(tag.begin(), tag.begin() + static_cast<long>(tagLen), out.begin());
    // Covers the empty input, for which the loop reports nothing. The 100 comes before the file is
    // written, so kMp3WriteFailed can still follow it.
    if (progress && lastPc != 100) progress(100);
    return WriteFileAtomic(path, out) ? kMp3Ok : kMp3WriteFailed;
}

Mp3Encoder::~Mp3Encoder() {
    // Set before the join so that a running encode ends at its next chunk instead of finishing.
    // The join itself is needed because destroying a joinable std::thread terminates the program.
    cancel_.store(true);
    if (worker_.joinable()) worker_.join();
}

void Mp3Encoder::Start(std::vector<int16_t> pcm, int channels, int rate, Mp3Settings s,
                       std::string path, std::function<void(int)> progress) {
    // Waits for an earlier run to end without cancelling it, so this call can block. The flag is
    // cleared only after the join; cleared sooner, it could let a cancelled run carry on.
    if (worker_.joinable()) worker_.join();
    cancel_.store(false);
    worker_ = std::thread([this, pcm = std::move(pcm), channels, rate, s, path = std::move(path),
                           progress = std::move(progress)] {
        result_ = EncodeMp3(pcm.data(), static_cast<int64_t>(pcm.size()) / channels, channels, rate,
                            s, path, progress, &cancel_);
    });
}

void Mp3Encoder::StartFromFile(std::string input, Mp3Settings s, std::string path,
                               std::function<void(int)> progress) {
    if (worker_.joinable()) worker_.join();
    cancel_.store(false);
    worker_ = std::thread([this, input = std::move(input), s, path = std::move(path),
                           progress = std::move(progress)] {
        DecodeOptions opt;
        opt.cancel = &cancel_;
        opt.keepNativeRate = true;
        DecodedPcm sound;
        // The decoder watches the same flag, so a failure with the flag set is reported as a
        // cancellation. Any other decoding error becomes kMp3BadInput.
        if (DecodeToPcm(input, opt, sound) != kLoadOk) {
            result_ = cancel_.load() ? kMp3Cancelled : kMp3BadInput;
            return;
        }
        result_ = EncodeMp3(sound.pcm.data(), sound.frames, 2, sound.rate, s, path, progress, &cancel_);
    });
}

// Can be called repeatedly: later calls find nothing to join and return the same result. Before
// any start it returns kMp3Ok.
int Mp3Encoder::Wait() {
    if (worker_.joinable()) worker_.join();
    return result_;
}

}  // namespace zv::platform
