#pragma once
// Encoding an export to MP3 inside the program (the decoder, then LAME), and
// the end of the slot-14 render that hands its WAV to it.

#include "platform/audio/mp3_encoder.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace zv {

struct App;

// One encoding on a worker thread.
class IMp3Job {
public:
    virtual ~IMp3Job() = default;
    // Decodes `source` (any format the engine reads) and writes `target`
    // through a temporary file in its folder.
    virtual void Start(const std::string& source, const platform::Mp3Settings& settings,
                       const std::string& target) = 0;
    virtual bool Done() const = 0;
    virtual void Cancel() = 0;
    // Waits for the worker; its platform::Mp3Result.
    virtual int Finish() = 0;
};

// The engine's decoder and LAME encoder.
class EngineMp3Job : public IMp3Job {
public:
    ~EngineMp3Job() override;
    void Start(const std::string& source, const platform::Mp3Settings& settings,
               const std::string& target) override;
    bool Done() const override { return done_.load(); }
    void Cancel() override { cancel_.store(true); }
    int Finish() override;

private:
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    int result_ = platform::kMp3Ok;
};

using Mp3JobFactory = std::function<std::unique_ptr<IMp3Job>()>;

struct Mp3ExportResult {
    bool ok = false;
    std::string reason;  // why it failed
};

// The longest an encoding may hold up its caller.
inline constexpr int64_t kMp3ExportTimeoutMs = 300000;

// Encodes `source` into the MP3 `target` at `quality` (1 to 9, anything else
// taken as 6). The UI waits (no user input, windows keep painting) at most
// kMp3ExportTimeoutMs, then cancels. A failure shows the critical box "Error!"
// with "Error in module source*target*quality" and the reason, and leaves no
// target behind.
Mp3ExportResult RunCdHelper(App& app, const std::string& source, const std::string& target, int quality);

// The render of slot 14 has finished with `result` (0 = ok): encodes the WAV
// when an MP3 was asked, loads the result as the current song when the MIDI
// file had lyrics, removes the temporary files and tells the performer.
void OnRenderFinished(App& app, int slot, int result);

}  // namespace zv
