#pragma once
// Helpers of the audio tests: fixture files written by code, level and
// frequency measurements, an event recorder and an offline render loop.

#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_sink.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

namespace fs = std::filesystem;

// A folder of its own for each test, removed at the end.
// (Its own inline namespace: other suites' TempDir classes share the test binary.)
inline namespace audio_util {
class TempDir {
public:
    TempDir();
    ~TempDir();
    fs::path operator/(const std::string& name) const { return dir_ / name; }
    const fs::path& path() const { return dir_; }

private:
    fs::path dir_;
};
}  // namespace audio_util

#ifdef ZV_VIDEO_MEDIA
// A file the build made with the ffmpeg command (cmake/zavora.cmake); it is
// missing where the build found no ffmpeg. (A test never starts a program:
// a fork in a threaded process is what the thread checker cannot follow.)
inline std::string BuildMedia(const std::string& name) {
    const std::string path = std::string(ZV_VIDEO_MEDIA) + "/" + name;
    return fs::exists(path) ? path : std::string();
}
#endif

// Interleaved 16-bit PCM described sample by sample: fn(frame, channel) in -1..1.
std::vector<int16_t> MakePcm(int rate, int channels, double seconds,
                             const std::function<double(int64_t, int)>& fn);
double DbToAmp(double db);
double AmpToDb(double amp);

// Writes a WAV file of the PCM; returns its path as text.
std::string WriteWav(const fs::path& path, const std::vector<int16_t>& pcm, int channels, int rate);
// A sine (both channels alike) at `dbfs` peak.
std::string WriteSine(const fs::path& path, double hz, double seconds, double dbfs = -6.0,
                      int rate = 48000, int channels = 2);

// One channel (0 left, 1 right) of interleaved stereo, frames [from, to).
std::vector<float> Channel(const std::vector<float>& lr, int ch, size_t from, size_t to);
// Amplitude of `hz` in the signal (Goertzel), as a sine peak.
double ToneAmplitude(const std::vector<float>& x, double hz, int rate = 48000);
// Frequency by interpolated rising zero crossings.
double MeasureFrequency(const std::vector<float>& x, int rate = 48000);
double Peak(const std::vector<float>& x);

struct EventLog : platform::IAudioEvents {
    std::vector<platform::AudioEvent> events;
    std::vector<std::thread::id> threads;
    void OnAudioEvent(const platform::AudioEvent& ev) override {
        events.push_back(ev);
        threads.push_back(std::this_thread::get_id());
    }
    int Count(int code, int slot = -1) const;
    const platform::AudioEvent* Last(int code) const;
};

// Renders offline until `done` or `maxFrames`, delivering events after each
// block; returns the output.
std::vector<float> RenderUntil(platform::Amp3dj& amp, int64_t maxFrames,
                               const std::function<bool()>& done = {});

}  // namespace zv::test
