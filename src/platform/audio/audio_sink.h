#pragma once
// Where a mixer's blocks go: a sound device (ALSA), a file, memory, or
// nowhere at the pace of a clock. The mixer thread writes interleaved stereo
// float blocks at the engine rate; a sink converts to its own format, clipping
// (never wrapping) and turning anything non-finite into silence.

#include "platform/audio/engine_rate.h"
#include "platform/audio/wav_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SwrContext;  // FFmpeg's resampler

namespace zv::platform {

// Time source of the real-time null sink; tests inject a manual one.
class IAudioClock {
public:
    virtual ~IAudioClock() = default;
    virtual int64_t NowNs() = 0;
    virtual void SleepUntilNs(int64_t deadline) = 0;
};

std::shared_ptr<IAudioClock> SteadyAudioClock();

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Blocks while the sink is full (real-time sinks) and returns false when
    // the device was lost.
    virtual bool Write(const float* lr, int frames) = 0;
    // Frames written but not yet heard (for the audible position).
    virtual int64_t QueuedFrames() = 0;
    // True when Write keeps the pace of a listener (a device or a clock);
    // false when the mixer may render as fast as it can.
    virtual bool RealTime() const = 0;
    virtual std::string Name() const = 0;
};

// Clips a float sample to 16 bits; non-finite input is silence.
int16_t ToPcm16(float v);

// Collects the output in memory (tests, analysis).
class MemorySink : public AudioSink {
public:
    bool Write(const float* lr, int frames) override;
    int64_t QueuedFrames() override { return 0; }  // nothing waits to be heard
    bool RealTime() const override { return false; }
    std::string Name() const override { return "memory"; }
    std::vector<float> samples;  // interleaved L R
};

// Writes a 16-bit stereo WAV, pulled as fast as the mixer renders. The
// samples stream to a temporary file beside the target as they come (memory
// stays flat whatever the length); Close() completes the header and puts the
// file in place. The file has the rate of the engine that feeds it (48 kHz
// unless it was made for another), whose blocks are then only converted to
// 16 bits, or another rate (44.1 kHz for CD and export files) to which the
// blocks are resampled as they come. An export renders best with the engine
// at the file's rate: a file at that rate passes through unresampled.
class FileSink : public AudioSink {
public:
    explicit FileSink(std::string path, int rate = kEngineRate, int engineRate = kEngineRate);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    bool Write(const float* lr, int frames) override;
    int64_t QueuedFrames() override { return 0; }  // a file is never heard
    bool RealTime() const override { return false; }
    std::string Name() const override { return path_; }
    int Rate() const { return rate_; }
    int EngineRate() const { return engineRate_; }
    // False when the file could not be written (the target is then untouched).
    bool Close();

private:
    bool Put(int frames);

    std::string path_;
    int rate_, engineRate_;
    std::optional<WavFileWriter> file_;
    bool ok_ = false;
    std::vector<int16_t> pcm_;        // one converted block
    std::vector<float> clean_;        // the block with non-finite samples silenced
    ::SwrContext* swr_ = nullptr;  // only when the rate differs
};

// Discards blocks at real-time pace of the clock: a machine without a sound
// card still plays (positions advance, events fire).
class NullSink : public AudioSink {
public:
    explicit NullSink(std::shared_ptr<IAudioClock> clock, int rate = kEngineRate);
    bool Write(const float* lr, int frames) override;
    // Each block is gone when Write returns: the clock paced it already.
    int64_t QueuedFrames() override { return 0; }
    bool RealTime() const override { return true; }
    std::string Name() const override { return "null"; }

private:
    std::shared_ptr<IAudioClock> clock_;
    int rate_;
    int64_t next_ = -1;
};

// An ALSA PCM output ("default" or a listed device). nullptr when it cannot open.
std::unique_ptr<AudioSink> OpenAlsaSink(const std::string& device, int bufferMs, int rate = kEngineRate);

}  // namespace zv::platform
