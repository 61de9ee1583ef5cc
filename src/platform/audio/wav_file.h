#pragma once
// 16-bit PCM WAV files: the one writer of the canonical 44-byte header, for
// whole files built in memory (short sounds) and for files streamed to disk
// as they are rendered (exports of any length, memory flat).

#include "platform/atomic_file.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zv::platform {

// The 44-byte header of `frames` frames of interleaved 16-bit PCM.
std::string WavHeader16(int64_t frames, int channels, int rate);

// Header and samples in one string.
std::string EncodeWav16(const int16_t* interleaved, int64_t frames, int channels, int rate);

// Streams a WAV through a temporary file beside the target: the header goes
// first with no sizes, samples follow in large writes, and Commit() writes
// the sizes and renames the file over the target. Until then (and when
// anything fails, or the writer is dropped) the target is untouched.
class WavFileWriter {
public:
    WavFileWriter(std::filesystem::path path, int channels, int rate);
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    bool Open(std::string* error = nullptr);
    // False when the file could not be written or would outgrow the 4 GiB
    // the header can describe; the writer is then closed.
    bool Write(const int16_t* interleaved, int64_t frames, std::string* error = nullptr);
    bool Commit(std::string* error = nullptr);
    void Discard();
    int64_t Frames() const { return frames_; }
    int Rate() const { return rate_; }

private:
    bool Flush(std::string* error);

    AtomicFileWriter file_;
    int channels_, rate_;
    int64_t frames_ = 0;
    bool open_ = false;
    std::string pending_;  // samples staged for one large write
};

}  // namespace zv::platform
