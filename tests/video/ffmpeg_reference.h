#pragma once
// FFmpeg's own reading of a file, in this process, as the reference the tests
// compare our output with. (A test never starts the ffmpeg command: a fork in
// a threaded process is what the thread checker cannot follow.)

#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zv::videotest {

// The first audio stream as FFmpeg's prober sees it.
struct AudioStreamInfo {
    std::string codec;  // FFmpeg's codec name ("pcm_s16le", "mp3")
    int rate = 0;
    int channels = 0;
    std::int64_t bitRate = 0;  // 0 when unknown
};
std::optional<AudioStreamInfo> ProbeFirstAudio(const std::string& path);

// Seconds of sound FFmpeg's decoder gives for the file's first audio stream
// (priming and padding the container marks are dropped); -1 if unreadable.
double DecodedSeconds(const std::string& path);

// FFmpeg's CD+G decoder over a file, picture by picture, in RGB.
class CdgReference {
public:
    explicit CdgReference(std::string path);
    ~CdgReference();
    bool Ok() const;
    // The last picture of a packet before `packetLimit` (packet index = time
    // in 1/300 s), or a null image when none. Growing limits decode onward;
    // a smaller one starts over.
    QImage FrameBefore(int packetLimit);

private:
    struct Decoder;
    std::string path_;
    std::unique_ptr<Decoder> d_;
};

}  // namespace zv::videotest
