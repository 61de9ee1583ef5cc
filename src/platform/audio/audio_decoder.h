#pragma once
// Decoding of audio files and http/https streams into the engine's format:
// 48 kHz, stereo, 16-bit (mono to both sides, more channels mixed down, any
// rate from 8 to 384 kHz resampled). Files open only through the "file"
// protocol and a whitelist of audio/video containers, so a crafted file with
// an audio name cannot pull in playlists, concatenations, image sequences or
// other files and URLs. Streams open only as well-formed http:// or https://
// URLs with certificate checks, and no redirect can leave those schemes.

#include "platform/audio/audio_player.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::platform {

constexpr int kEngineRate = 48000;
constexpr int64_t kMaxSoundMs = 120LL * 60 * 1000;

// A decoded sound, shared between the loader and the mixer. `frames` grows
// while a worker decodes (the mixer reads up to `frames`); `pcm` is reserved
// in full first, so it never reallocates under the reader.
struct Sound {
    std::vector<int16_t> pcm;           // interleaved L R at kEngineRate
    std::atomic<int64_t> frames{0};     // decoded so far
    std::atomic<bool> complete{false};  // decoding finished
    int64_t expectedFrames = 0;         // from the container or the packet scan
    int nativeRate = 0;                 // the file's own sample rate
    bool isStream = false;
    std::string path;

    int64_t LengthMs() const;
};

// Is this text a well-formed http/https URL we may open?
bool IsAllowedStreamUrl(const std::string& text);

struct DecodeOptions {
    bool scanLength = true;                 // exact length from a packet scan
    const std::atomic<bool>* cancel = nullptr;
    bool isStream = false;
};

// Opens and decodes a whole file (or a stream up to the length cap). Returns
// a LoadResult; `out` is set only on kLoadOk. A file without an audio stream
// but with a video stream of known length decodes as silence of that length.
int DecodeSound(const std::string& pathOrUrl, const DecodeOptions& opt,
                std::shared_ptr<Sound>& out);

// Only the header: the length in ms, or -1 when the file cannot be opened as
// audio (used to refuse a file before anything changes).
int64_t ProbeMediaLength(const std::string& path, int* result = nullptr);

// Tempo of a decoded sound as found in it, 0 when none is detected.
float DetectBpm(const Sound& s);

}  // namespace zv::platform
