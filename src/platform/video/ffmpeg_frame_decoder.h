#pragma once
// The picture stream of one media file, decoded on the caller's thread: the
// FFmpeg video source runs it on its decode thread, the benchmarks directly.
// Opening is limited to local files in a whitelist of containers.

#include "platform/video/video_source.h"

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace zv::platform {

class FfmpegFrameDecoder {
public:
    FfmpegFrameDecoder() = default;
    ~FfmpegFrameDecoder();
    FfmpegFrameDecoder(const FfmpegFrameDecoder&) = delete;
    FfmpegFrameDecoder& operator=(const FfmpegFrameDecoder&) = delete;

    // Decoder threads for the next Open: 0 as many as the machine has.
    void SetThreads(int threads) { threads_ = threads < 0 ? 0 : threads; }
    // Opens path; decoding starts at 0 when it has a picture stream.
    VideoInfo Open(const std::string& path);
    void Close();
    bool HasVideo() const { return stream_ >= 0; }
    std::int64_t PeriodMs() const { return periodMs_; }

    // Decodes the next picture that shows at or after the last seek target
    // (pictures that end before it are decoded but never converted). False at
    // the end of the stream or when the decoder gives up. `ms` is the
    // picture's time, counted from the start of the file's sound (or of the
    // file, when it has none): the clock the sound plays on. It is never
    // earlier than the one before it, and a single time stamp that jumps far
    // beyond its neighbours is taken for damage, not followed.
    bool Next(std::int64_t& ms);
    // The last decoded picture in `out` at `size` (Format_RGB32; an empty
    // size means the picture's own). The buffer
    // of `out` is reused when nobody else holds it and it has that size.
    bool Convert(QImage& out, QSize size, bool smooth);
    // Decoding goes on from the key frame at or before ms, and the next
    // picture is the one showing at ms (the first one for a time before it).
    void Seek(std::int64_t ms);

private:
    void CloseAll();
    // Puts the demuxer at the key frame at or before the stream time ts.
    bool SeekTo(std::int64_t ts);
    // The landing of the last seek came after its target: seeks again,
    // further before it.
    void StepBack();
    // The next picture the codec gives (of a size we take) into `into`, with
    // its time; false at the end.
    bool Decode(AVFrame* into, std::int64_t& ms);
    // The next picture into frame_: the one looked ahead at, or a new one.
    bool Pull(std::int64_t& ms);
    std::int64_t ToMs(std::int64_t ts) const;
    std::int64_t ToTs(std::int64_t ms) const;

    std::string path_;
    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* dec_ = nullptr;
    SwsContext* sws_ = nullptr;
    AVPacket* pkt_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* ahead_ = nullptr;  // decoded after frame_, looked at to judge a jump
    std::int64_t aheadMs_ = 0;
    bool haveAhead_ = false;
    int stream_ = -1;
    int threads_ = 0;
    int timeBaseNum_ = 1;
    int timeBaseDen_ = 1000;
    std::int64_t originTs_ = 0;   // time zero, in the stream's time base
    std::int64_t firstTs_ = 0;    // the stream's first picture, same base
    std::int64_t lengthMs_ = 0;
    std::int64_t periodMs_ = 40;
    std::int64_t skipBefore_ = -1;
    std::int64_t lastMs_ = -1;
    // After a seek: the target whose landing is still to be checked, how far
    // before it the demuxer was last put, and whether that was the start.
    std::int64_t landingTarget_ = -1;
    std::int64_t landingBackMs_ = 0;
    bool landedAtStart_ = false;
    // Packets before the first key frame after a seek only decode to garbage.
    bool needKey_ = false;
    bool keysUnflagged_ = false;
    int droppedForKey_ = 0;
    bool draining_ = false;
    bool haveFrame_ = false;
    // The conversion the cached scaler was made for.
    int swsSrcW_ = 0, swsSrcH_ = 0, swsSrcFmt_ = -1, swsDstW_ = 0, swsDstH_ = 0;
    bool swsSmooth_ = false;
};

}  // namespace zv::platform
