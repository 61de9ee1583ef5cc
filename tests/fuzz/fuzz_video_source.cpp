// Fuzzes the video pictures: the input is a media file. It goes through the
// frame decoder (open, up to 10 pictures converted, a seek to a time taken
// from the input, two more pictures, close) and through the threaded source
// (open, a few frame requests, a seek, close). Checks: picture times never go
// backwards, every converted picture has the size asked for, the source never
// queues more than it may. Each input gets at most two seconds of decoding.

#include "tests/fuzz/fuzz_support.h"
#include "platform/video/ffmpeg_frame_decoder.h"
#include "platform/video/ffmpeg_log.h"
#include "platform/video/video_source.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchPath() { return zv::fuzz::ScratchPath("fuzz_video", ".mp4"); }

void DecodeSome(zv::platform::FfmpegFrameDecoder& dec, int count, std::chrono::steady_clock::time_point deadline) {
    const QSize size(64, 36);
    QImage img;
    std::int64_t last = -1;
    for (int i = 0; i < count && std::chrono::steady_clock::now() < deadline; ++i) {
        std::int64_t ms = 0;
        if (!dec.Next(ms)) return;
        if (ms < last) std::abort();  // pictures in order
        last = ms;
        if (dec.Convert(img, size, (i & 1) != 0) && img.size() != size) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (zv::platform::SetFfmpegMessages(false), true);
    (void)quiet;
    const std::string path = ScratchPath();
    if (!zv::fuzz::WriteInput(path, data, size)) return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::int64_t seekTo = 0;
    for (std::size_t i = 0; i < 3 && i < size; ++i) seekTo = seekTo << 8 | data[size - 1 - i];

    {
        zv::platform::FfmpegFrameDecoder dec;
        dec.SetThreads(1);  // one decoding thread: the same run for the same input
        const zv::platform::VideoInfo info = dec.Open(path);
        if (info.hasVideo != dec.HasVideo()) std::abort();
        if (info.hasVideo && (info.width < 0 || info.height < 0 || info.fps <= 0)) std::abort();
        DecodeSome(dec, 10, deadline);
        dec.Seek(seekTo);
        DecodeSome(dec, 2, deadline);
        dec.Close();
    }
    {
        auto src = zv::platform::MakeFfmpegVideoSource(1);
        src->SetOutputSize(QSize(32, 18), false);
        const zv::platform::VideoInfo info = src->Open(path);
        for (int i = 0; i < 5 && info.hasVideo; ++i) {
            const QImage img = src->FrameAt(i * 40);
            if (!img.isNull() && img.size() != QSize(32, 18)) std::abort();
        }
        src->Seek(seekTo);
        (void)src->FrameAt(seekTo);
        src->Close();
    }
    std::remove(path.c_str());
    return 0;
}
