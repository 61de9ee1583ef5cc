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
    // picture's time, never earlier than the one before it.
    bool Next(std::int64_t& ms);
    // The last decoded picture in `out` at `size` (Format_RGB32; an empty
    // size means the picture's own). The buffer
    // of `out` is reused when nobody else holds it and it has that size.
    bool Convert(QImage& out, QSize size, bool smooth);
    // Decoding goes on from the key frame at or before ms.
    void Seek(std::int64_t ms);

private:
    void CloseAll();

    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* dec_ = nullptr;
    SwsContext* sws_ = nullptr;
    AVPacket* pkt_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int threads_ = 0;
    int timeBaseNum_ = 1;
    int timeBaseDen_ = 1000;
    std::int64_t periodMs_ = 40;
    std::int64_t skipBefore_ = -1;
    std::int64_t lastMs_ = -1;
    bool draining_ = false;
    bool haveFrame_ = false;
    // The conversion the cached scaler was made for.
    int swsSrcW_ = 0, swsSrcH_ = 0, swsSrcFmt_ = -1, swsDstW_ = 0, swsDstH_ = 0;
    bool swsSmooth_ = false;
};

}  // namespace zv::platform
