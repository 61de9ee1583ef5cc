/*
 * Makes test signals and measures what the engine renders from them. A signal starts as a function
 * of frame and channel, which MakePcm turns into interleaved 16-bit samples and WriteWav stores on
 * disk; WriteSine chains the two. On the way back, RenderUntil collects interleaved stereo floats,
 * Channel cuts one side out, and the tone and frequency functions expect such a single channel.
 */
#include "tests/media/audio_test_util.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace zv::test {
inline namespace audio_util {

TempDir::TempDir() {
    // The process id keeps parallel test processes apart, the counter keeps folders within one
    // process apart.
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("zv_media_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure instead of throwing, which would end the
    // process from a destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

}  // namespace audio_util

std::vector<int16_t> MakePcm(int rate, int channels, double seconds,
                             const std::function<double(int64_t, int)>& fn) {
    // Rounded, not truncated, so a product just below a whole number loses no frame: 0.2 s at
    // 48000 is 9600 frames.
    int64_t frames = static_cast<int64_t>(std::llround(seconds * rate));
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<size_t>(i * channels + c)] =
                platform::ToPcm16(static_cast<float>(fn(i, c)));
    return pcm;
}

double DbToAmp(double db) { return std::pow(10.0, db / 20.0); }
// The floor keeps silence finite, at -240 dB.
double AmpToDb(double amp) { return 20.0 * std::log10(std::max(amp, 1e-12)); }

std::string WriteWav(const fs::path& path, const std::vector<int16_t>& pcm, int channels, int rate) {
    platform::WriteFileAtomic(path, platform::EncodeWav16(pcm.data(),
                                                          static_cast<int64_t>(pcm.size()) / channels,
                                                          channels, rate));
    return path.string();
}

std::string WriteSine(const fs::path& path, double hz, double seconds, double dbfs, int rate,
                      int channels) {
    const double a = DbToAmp(dbfs);
    auto pcm = MakePcm(rate, channels, seconds, [&](int64_t i, int) {
        return a * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
    });
    return WriteWav(path, pcm, channels, rate);
}

std::vector<float> Channel(const std::vector<float>& lr, int ch, size_t from, size_t to) {
    to = std::min(to, lr.size() / 2);
    std::vector<float> out;
    for (size_t i = from; i < to; ++i) out.push_back(lr[i * 2 + static_cast<size_t>(ch)]);
    return out;
}

double ToneAmplitude(const std::vector<float>& x, double hz, int rate) {
    if (x.empty()) return 0;
    double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x) {
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    // A sine of peak a over N samples has magnitude a*N/2, hence the factor 2/N; rounding can push
    // the power slightly below zero.
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(x.size());
}

double MeasureFrequency(const std::vector<float>& x, int rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            // Straight line between the two samples: -0.25 then 0.75 crosses a quarter of a sample
            // after i - 1.
            double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    if (crossings == 0) return 0;
    // The first crossing only sets the start, so the count is whole periods: 10 over 1000 samples
    // at 48000 give 480 Hz.
    return crossings * rate / (last - first);
}

double Peak(const std::vector<float>& x) {
    double p = 0;
    for (float v : x) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

int EventLog::Count(int code, int slot) const {
    int n = 0;
    for (auto& e : events)
        if (e.code == code && (slot < 0 || e.slot == slot)) ++n;
    return n;
}

// The pointer goes into the events vector, so a later event may invalidate it.
const platform::AudioEvent* EventLog::Last(int code) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->code == code) return &*it;
    return nullptr;
}

std::vector<float> RenderUntil(platform::Amp3dj& amp, int64_t maxFrames,
                               const std::function<bool()>& done) {
    std::vector<float> out;
    std::vector<float> block(platform::Amp3dj::kBlockFrames * 2);
    // Whole blocks only, so the output can run past maxFrames by part of a block.
    for (int64_t f = 0; f < maxFrames; f += platform::Amp3dj::kBlockFrames) {
        amp.RenderOffline(block.data(), platform::Amp3dj::kBlockFrames);
        out.insert(out.end(), block.begin(), block.end());
        // Delivered before the test of done, so done can react to this block's events.
        amp.DeliverEvents();
        if (done && done()) break;
    }
    return out;
}

}  // namespace zv::test
