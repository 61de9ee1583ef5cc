#pragma once
// The sound track of a media file as a 16-bit PCM WAV file: the source's
// sample rate, at most 2 channels (more are mixed down).

#include <cstdint>
#include <string>
#include <vector>

namespace zv::platform {

struct ExtractedSound {
    std::vector<std::int16_t> pcm;  // interleaved
    int channels = 0;
    int rate = 0;
};

// Decodes the first audio stream of media. False with a readable error when
// the file cannot be read or has no sound.
bool DecodeSoundTrack(const std::string& media, ExtractedSound& out, std::string* error);

// The bytes of a canonical 44-byte-header PCM WAV file.
std::string WavBytes(const ExtractedSound& sound);

}  // namespace zv::platform
