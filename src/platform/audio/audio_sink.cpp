/*
 * Delivers a mixer's float blocks to ALSA, a WAV file, memory, or a clock that only keeps time.
 * Samples become 16-bit through ToPcm16, except in a FileSink with a resampler, which makes the
 * 16-bit frames itself. The ALSA sink is paced by its blocking device, the null sink by sleeping
 * until a running deadline. A FileSink needs Close after its last Write, since that is where the
 * resampler is drained and the file committed.
 */
#include "platform/audio/audio_sink.h"

#include "platform/atomic_file.h"
#include "platform/audio/audio_decoder.h"

#include <alsa/asoundlib.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace zv::platform {

namespace {

class SteadyClock : public IAudioClock {
public:
    int64_t NowNs() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void SleepUntilNs(int64_t deadline) override {
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::nanoseconds(deadline)));
    }
};

class AlsaSink : public AudioSink {
public:
    AlsaSink(snd_pcm_t* pcm, std::string name) : pcm_(pcm), name_(std::move(name)) {}
    ~AlsaSink() override {
        // Dropping discards the frames still queued, so destruction does not wait for them to
        // play.
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }
    bool Write(const float* lr, int frames) override {
        if (static_cast<int>(buf_.size()) < frames * 2) return false;  // block larger than set up
        for (int i = 0; i < frames * 2; ++i) buf_[i] = ToPcm16(lr[i]);
        const int16_t* p = buf_.data();
        int left = frames;
        while (left > 0) {
            // The device may take fewer frames than offered, so the loop advances by what it
            // accepted, two samples per frame.
            snd_pcm_sframes_t n = snd_pcm_writei(pcm_, p, left);
            if (n < 0) {
                // Recovery prepares the stream again after an underrun or a suspend; the same
                // remaining frames are then offered once more.
                if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
                continue;
            }
            p += n * 2;
            left -= static_cast<int>(n);
        }
        return true;
    }
    int64_t QueuedFrames() override {
        snd_pcm_sframes_t d = 0;
        if (snd_pcm_delay(pcm_, &d) < 0 || d < 0) return 0;
        return d;
    }
    bool RealTime() const override { return true; }
    std::string Name() const override { return name_; }
    // Must run before the first Write, which refuses blocks larger than this and so never
    // allocates.
    void Reserve(int frames) { buf_.assign(static_cast<size_t>(frames) * 2, 0); }

private:
    snd_pcm_t* pcm_;
    std::string name_;
    std::vector<int16_t> buf_;
};

}  // namespace

std::shared_ptr<IAudioClock> SteadyAudioClock() { return std::make_shared<SteadyClock>(); }

int16_t ToPcm16(float v) {
    // NaN would fail both range tests below and reach the integer conversion, so it is caught
    // first.
    if (!std::isfinite(v)) return 0;
    // 0.5 gives 16384, while 1.0 gives 32768, one more than int16_t holds, and is clipped to
    // 32767.
    float s = v * 32768.0f;
    if (s >= 32767.0f) return 32767;
    if (s <= -32768.0f) return -32768;
    return static_cast<int16_t>(std::lrint(s));
}

bool MemorySink::Write(const float* lr, int frames) {
    samples.insert(samples.end(), lr, lr + frames * 2);
    return true;
}

FileSink::FileSink(std::string path, int rate, int engineRate)
    : path_(std::move(path)), engineRate_(EngineRateFor(engineRate)) {
    rate_ = rate > 0 ? rate : engineRate_;
    if (rate_ != engineRate_) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, rate_, &stereo, AV_SAMPLE_FMT_FLT, engineRate_,
                                0, nullptr) < 0 ||
            swr_init(swr_) < 0) {
            // swr_free also sets swr_ to null, which sends Write down its plain conversion path.
            swr_free(&swr_);
            rate_ = engineRate_;  // no resampler: the file keeps the engine's rate
        }
    }
    // Made last, because the writer must get the rate that holds after a failed resampler setup.
    file_.emplace(path_, 2, rate_);
    ok_ = file_->Open();
}

FileSink::~FileSink() { swr_free(&swr_); }

bool FileSink::Put(int frames) {
    // The first failed write clears ok_, and later calls then write nothing. Zero frames, as when
    // the resampler keeps all its input, leave it unchanged.
    if (ok_ && frames > 0) ok_ = file_->Write(pcm_.data(), frames);
    return ok_;
}

bool FileSink::Write(const float* lr, int frames) {
    if (!ok_) return false;
    if (!swr_) {
        pcm_.resize(static_cast<size_t>(frames) * 2);
        for (int i = 0; i < frames * 2; ++i) pcm_[static_cast<size_t>(i)] = ToPcm16(lr[i]);
        return Put(frames);
    }
    clean_.resize(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames * 2; ++i) {
        const float v = lr[i];
        // The resampler mixes neighbouring samples, so one NaN here would spread over many output
        // frames.
        clean_[static_cast<size_t>(i)] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
    const int room = swr_get_out_samples(swr_, frames) + 16;
    pcm_.resize(static_cast<size_t>(room) * 2);
    auto* out = reinterpret_cast<uint8_t*>(pcm_.data());
    const auto* in = reinterpret_cast<const uint8_t*>(clean_.data());
    return Put(swr_convert(swr_, &out, room, &in, frames));
}

bool FileSink::Close() {
    if (swr_) {
        // What the resampler still holds.
        const int room = swr_get_out_samples(swr_, 0) + 16;
        pcm_.resize(static_cast<size_t>(room) * 2);
        auto* out = reinterpret_cast<uint8_t*>(pcm_.data());
        // A null input flushes the resampler. This has to precede Commit, or the end of the sound
        // would be lost.
        Put(swr_convert(swr_, &out, room, nullptr, 0));
        swr_free(&swr_);
    }
    if (!ok_) {
        file_->Discard();
        return false;
    }
    ok_ = false;
    return file_->Commit();
}

NullSink::NullSink(std::shared_ptr<IAudioClock> clock, int rate)
    : clock_(std::move(clock)), rate_(EngineRateFor(rate)) {}

bool NullSink::Write(const float*, int frames) {
    int64_t now = clock_->NowNs();
    if (next_ < 0 || next_ < now - 1'000'000'000) next_ = now;  // start, or after a long stall
    // Each deadline builds on the previous one, not on the wake-up time, so late wake-ups do not
    // add up. 480 frames at 48000 Hz move it by 10 ms.
    next_ += static_cast<int64_t>(frames) * 1'000'000'000 / rate_;
    clock_->SleepUntilNs(next_);
    return true;
}

std::unique_ptr<AudioSink> OpenAlsaSink(const std::string& device, int bufferMs, int rate) {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
    // Buffer as asked (kept full), periods of about 5 ms.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                           static_cast<unsigned>(EngineRateFor(rate)), 1, static_cast<unsigned>(bufferMs) * 1000) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    auto sink = std::make_unique<AlsaSink>(pcm, device);
    sink->Reserve(4096);
    return sink;
}

}  // namespace zv::platform
