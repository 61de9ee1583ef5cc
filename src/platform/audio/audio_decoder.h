#pragma once
// Decoding of audio files and http/https streams into the engine's format:
// the engine's rate (48 kHz unless the engine was made for another), stereo,
// 16-bit (mono to both sides, more channels mixed down, any rate from 8 to
// 384 kHz resampled; a file already at the engine's rate is not resampled,
// and a 16-bit one keeps its samples). Files open only through the "file"
// protocol and a whitelist of audio/video containers, so a crafted file with
// an audio name cannot pull in playlists, concatenations, image sequences or
// other files and URLs. Streams open only as well-formed http:// or https://
// URLs with certificate checks, and no redirect can leave those schemes.
//
// A loaded sound is decoded progressively: opening returns once the header
// is read, the length known and the first two seconds decoded; a worker
// decodes the rest while the song may already play. Songs up to 30 minutes
// are kept whole in memory, so positions, loops and silence scans are exact
// and a slow disk cannot make a loaded song stutter. Longer files (up to two
// hours) and live streams keep only a window around the playing position,
// so memory stays bounded; the worker reads ahead of the player.

#include "platform/audio/audio_player.h"
#include "platform/audio/engine_rate.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::platform {

constexpr int64_t kMaxSoundMs = 120LL * 60 * 1000;
constexpr int64_t kMaxInMemoryMs = 30LL * 60 * 1000;
// Sounds are stored in chunks of this many frames (a second at 48 kHz).
constexpr int64_t kChunkFrames = kEngineRate;

struct SoundChunk;
class SoundWorker;

struct DecodeOptions {
    bool scanLength = true;  // exact length from a packet scan
    const std::atomic<bool>* cancel = nullptr;
    bool isStream = false;
    int64_t maxMs = kMaxSoundMs;  // DecodeToPcm: stop (and fail) beyond this
    int rate = kEngineRate;  // frames per second of the decoded sound
    // DecodeToPcm: decode at the file's own rate where the engine can take
    // it, so a re-encode of a 44.1 kHz file is not resampled twice.
    bool keepNativeRate = false;
};

// A sound being decoded, shared by its decoding worker and the mixer. The
// mixer's calls (Read, Want, SetReadPos, EndFrames) never lock, wait or
// allocate.
class Sound {
public:
    enum class Kind { Whole, Window, Silent };
    Sound(Kind kind, bool stream, int rate = kEngineRate);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    std::string path;
    int nativeRate = 0;  // the file's own sample rate
    const int rate;      // the rate it is decoded to: its frames are at this rate
    bool isStream = false;
    Kind kind() const { return kind_; }

    // Length in ms: exact once the end was decoded or the packets counted,
    // else the container's figure; 0 for a live stream of unknown length.
    int64_t LengthMs() const;
    // The exact end in frames once decoding reached it, else -1.
    int64_t EndFrames() const { return end_.load(std::memory_order_acquire); }
    // The end as far as known (exact, counted or estimated), -1 unknown.
    int64_t ExpectedFrames() const;
    // Everything is decoded (a whole sound) or the end was reached (window).
    bool Complete() const { return complete_.load(std::memory_order_acquire); }
    // Frames decoded from the start without a gap.
    int64_t ContiguousFrames() const { return contiguous_.load(std::memory_order_acquire); }

    // --- Mixer side -------------------------------------------------------
    // Copies (as floats) the decoded frames from `pos` on, up to `frames`;
    // returns how many were there (0: not decoded yet or already dropped).
    int Read(int64_t pos, float* out, int frames) const;
    // Asks the worker to decode `pos` first (a seek beyond the decoded part,
    // or a window that lost it).
    void Want(int64_t pos);
    // Where the player reads: a window keeps what lies around it.
    void SetReadPos(int64_t pos) { readPos_.store(pos, std::memory_order_relaxed); }

    // --- Other readers ----------------------------------------------------
    // Like Read, as 16-bit samples.
    int ReadPcm(int64_t pos, int16_t* out, int frames) const;
    // Blocks until `pos` is decoded, decoding ended or stopped, or the time
    // ran out; true when the frame is there. Offline renders and scans use
    // it; the real-time mixer never does.
    bool WaitFor(int64_t pos, int timeoutMs);
    // Blocks until decoding finished or stopped.
    void WaitComplete();

    // --- Owner ------------------------------------------------------------
    // Starts the background worker on what the opening left undecoded.
    // `onBpm` gets the tempo found in the sound's first two minutes (or
    // all of it), once; `onLength` the length in ms when decoding past
    // damage corrected it and the exact length once decoding has reached
    // the end (before Complete() turns true, so a waiter for the end has
    // it). Both run on the worker (or in this call).
    void StartDecoding(std::function<void(float)> onBpm, std::function<void(int64_t)> onLength);
    // Stops the worker and closes the file; returns once it is closed.
    void StopDecoding();

private:
    friend class SoundWorker;
    friend int OpenSound(const std::string&, const DecodeOptions&, std::shared_ptr<Sound>&);

    const SoundChunk* Lookup(int64_t index) const;
    SoundChunk* Acquire(int64_t index, bool* mayWrite);
    template <typename T, typename Convert>
    int Copy(int64_t pos, T* out, int frames, Convert conv) const;
    void Notify();
    void UpdateContiguous();

    Kind kind_;
    // Whole: chunk i at table_[i]. Window: chunk i in ring_[i % size] (its
    // own index says which it holds), the first seconds kept in head_.
    std::vector<std::atomic<SoundChunk*>> table_;
    std::vector<std::atomic<SoundChunk*>> head_;
    std::atomic<int64_t> end_{-1};
    std::atomic<int64_t> expected_{-1};
    std::atomic<int64_t> contiguous_{0};
    std::atomic<bool> complete_{false};
    std::atomic<int64_t> wanted_{-1};
    std::atomic<int64_t> readPos_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};  // the background worker runs
    mutable std::mutex waitMutex_;
    std::condition_variable waitCv_;
    std::unique_ptr<SoundWorker> worker_;
    std::thread thread_;
};

// Is this text a well-formed http/https URL we may open?
bool IsAllowedStreamUrl(const std::string& text);


// Opens a file or stream: header, length (packet scan unless told not to),
// the first two seconds decoded. Returns a LoadResult; `out` is set only on
// kLoadOk. The caller starts the rest with StartDecoding. A file without an
// audio stream but with a video stream of known length opens as silence of
// that length, so the pictures have a clock.
int OpenSound(const std::string& pathOrUrl, const DecodeOptions& opt, std::shared_ptr<Sound>& out);

// A whole file decoded at once into one buffer (for encoders).
struct DecodedPcm {
    std::vector<int16_t> pcm;  // interleaved L R at `rate`
    int64_t frames = 0;
    int nativeRate = 0;
    int rate = kEngineRate;  // the options' rate
};
int DecodeToPcm(const std::string& path, const DecodeOptions& opt, DecodedPcm& out);

// Decodes a file from `fromFrame` on, handing each piece (position, L R
// samples, frames, all at `rate`) to `sink` until it returns false or the
// file ends. For scans of sounds not kept whole. Returns false when the file
// cannot open.
bool ScanSoundFile(const std::string& path, int64_t fromFrame,
                   const std::function<bool(int64_t, const int16_t*, int)>& sink, int rate = kEngineRate);

// The tags a header probe reads (UTF-8; "" when the file has none): ID3v2
// TIT2, TPE1 and TCOM of an MP3 (ID3v1 when it has no v2 tag), the INFO
// chunk of a WAV, the container's fields elsewhere.
struct MediaTags {
    std::string title;
    std::string artist;
    std::string composer;
};

// Only the header: the length in ms, or -1 when the file cannot be opened as
// audio (used to refuse a file before anything changes). Uses no player slot,
// decodes no audio and may run on any thread; with `tags` it also reads the
// title, artist and composer.
int64_t ProbeMediaLength(const std::string& path, int* result = nullptr, MediaTags* tags = nullptr);

}  // namespace zv::platform
