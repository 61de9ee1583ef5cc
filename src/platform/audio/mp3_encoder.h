#pragma once
// MP3 encoding (LAME) at a constant bit rate, with the LAME info tag so
// decoders know the exact length (no padding at either end). The file is
// written through a temporary file and a rename. Runs on a worker with a
// progress callback, cancellation and a result.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zv::platform {

struct Mp3Settings {
    int bitrateKbps = 128;
    bool mono = false;
};

// Quality 1..9: 16 mono, 32 mono, 48 stereo, 64 mono, 96, 128, 192, 256,
// 320 stereo; anything else is 6 (128 kbit/s stereo).
Mp3Settings Mp3QualityPreset(int quality);

enum Mp3Result : int { kMp3Ok = 0, kMp3BadInput = 1, kMp3EncoderFailed = 2, kMp3WriteFailed = 3, kMp3Cancelled = 4 };

// Synchronous: interleaved 16-bit PCM of `channels` (1 or 2) at `rate`.
int EncodeMp3(const int16_t* pcm, int64_t frames, int channels, int rate, const Mp3Settings& s,
              const std::string& path, const std::function<void(int)>& progress = {},
              const std::atomic<bool>* cancel = nullptr);

class Mp3Encoder {
public:
    ~Mp3Encoder();
    // Encodes `pcm` on a worker; `progress` (per cent) runs on the worker.
    void Start(std::vector<int16_t> pcm, int channels, int rate, Mp3Settings s, std::string path,
               std::function<void(int)> progress = {});
    // Decodes any audio file with the engine's decoder (stereo, at the file's
    // own rate where the engine can run at it) and encodes it.
    void StartFromFile(std::string input, Mp3Settings s, std::string path,
                       std::function<void(int)> progress = {});
    void Cancel() { cancel_.store(true); }
    // Waits for the worker and returns its Mp3Result.
    int Wait();

private:
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    int result_ = kMp3Ok;
};

}  // namespace zv::platform
