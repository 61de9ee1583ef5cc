/*
 * Builds 16-bit PCM WAV data, as one string or streamed to a file. The writer expects Open, any
 * number of Write calls, then Commit. Write gathers samples in pending_ and passes them on in
 * large pieces, while frames_ counts what the final header must declare. The flag open_ guards
 * Write and Commit, and a failed write clears it, so a damaged file cannot be committed.
 */
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zv::platform {

namespace {

constexpr size_t kStageBytes = 64 * 1024;
// The RIFF size field holds the data size plus 36, so the data limit is lowered by 36 to keep that
// sum within 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;  // RIFF sizes are 32-bit

// Shifting makes the byte order independent of the host: 44100 in 4 bytes comes out as 44 AC 00 00
// in hex.
void PutLe(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void AppendSamples(std::string& out, const int16_t* pcm, size_t samples) {
    if (samples == 0) return;
    const size_t at = out.size();
    out.resize(at + samples * 2);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.data() + at, pcm, samples * 2);
    } else {
        for (size_t i = 0; i < samples; ++i) {
            const auto v = static_cast<uint16_t>(pcm[i]);
            out[at + 2 * i] = static_cast<char>(v & 0xff);
            out[at + 2 * i + 1] = static_cast<char>(v >> 8);
        }
    }
}

}  // namespace

std::string WavHeader16(int64_t frames, int channels, int rate) {
    // A negative frame count is treated as zero. For 100 stereo frames the data size is 400 and
    // the RIFF size 436.
    const uint64_t bytes = static_cast<uint64_t>(std::max<int64_t>(frames, 0)) * channels * 2;
    const auto dataBytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, kMaxDataBytes));
    std::string s;
    s.reserve(44);
    s += "RIFF";
    PutLe(s, 36 + dataBytes, 4);
    s += "WAVEfmt ";
    PutLe(s, 16, 4);
    PutLe(s, 1, 2);  // PCM
    PutLe(s, static_cast<uint32_t>(channels), 2);
    PutLe(s, static_cast<uint32_t>(rate), 4);
    PutLe(s, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLe(s, static_cast<uint32_t>(channels * 2), 2);
    PutLe(s, 16, 2);
    s += "data";
    PutLe(s, dataBytes, 4);
    return s;
}

std::string EncodeWav16(const int16_t* pcm, int64_t frames, int channels, int rate) {
    std::string s = WavHeader16(frames, channels, rate);
    s.reserve(s.size() + static_cast<size_t>(frames) * channels * 2);
    AppendSamples(s, pcm, static_cast<size_t>(frames) * channels);
    return s;
}

WavFileWriter::WavFileWriter(std::filesystem::path path, int channels, int rate)
    : file_(std::move(path)), channels_(channels), rate_(rate) {}

bool WavFileWriter::Open(std::string* error) {
    frames_ = 0;
    pending_.clear();
    // Staged data is flushed only after it reaches kStageBytes, so it can overshoot by one write.
    // The spare 4096 bytes absorb a write of up to 1024 stereo frames without reallocation.
    pending_.reserve(kStageBytes + 4096);
    open_ = file_.Open(error) && file_.Write(WavHeader16(0, channels_, rate_), error);
    return open_;
}

bool WavFileWriter::Flush(std::string* error) {
    if (pending_.empty()) return true;
    const bool ok = file_.Write(pending_, error);
    // Dropped even on failure: open_ goes false then, so these bytes are never retried.
    pending_.clear();
    if (!ok) open_ = false;
    return ok;
}

bool WavFileWriter::Write(const int16_t* pcm, int64_t frames, std::string* error) {
    if (!open_) {
        if (error && error->empty()) *error = "the WAV file is not open";
        return false;
    }
    if (frames <= 0) return true;
    // Checked before anything is staged, so frames_ never exceeds what the header can express.
    // Stereo at 48000 Hz uses 192000 bytes a second and reaches the limit after a little over six
    // hours.
    const uint64_t after = static_cast<uint64_t>(frames_ + frames) * channels_ * 2;
    if (after > kMaxDataBytes) {
        if (error) *error = "the WAV file would exceed 4 GiB";
        Discard();
        return false;
    }
    AppendSamples(pending_, pcm, static_cast<size_t>(frames) * channels_);
    frames_ += frames;
    return pending_.size() < kStageBytes || Flush(error);
}

bool WavFileWriter::Commit(std::string* error) {
    if (!open_) {
        if (error && error->empty()) *error = "the WAV file is not open";
        return false;
    }
    // Cleared first, so a Commit that fails cannot be repeated. The chain below stops at the first
    // failure, which keeps the final commit from running on a file with missing samples or an
    // unfinished header.
    open_ = false;
    return Flush(error) && file_.WriteAt(0, WavHeader16(frames_, channels_, rate_), error) && file_.Commit(error);
}

void WavFileWriter::Discard() {
    open_ = false;
    pending_.clear();
    file_.Discard();
}

}  // namespace zv::platform
