#pragma once
// Video pictures: a source opens a media file and hands out the frame due at
// a picture time. The real source decodes on its own thread (FFmpeg) and keeps
// at most 8 frames ready; tests use a scripted source instead.

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zv::platform {

struct VideoInfo {
    bool opened = false;  // the container could be read
    bool hasVideo = false;
    bool hasAudio = false;
    std::int64_t lengthMs = 0;
    int width = 0;
    int height = 0;
    double fps = 0;
    std::string error;  // readable, when not opened
};

inline constexpr int kMaxQueuedFrames = 8;

class IVideoSource {
public:
    virtual ~IVideoSource() = default;
    // Opens path (any separator already normalised by the caller) and starts
    // decoding from 0 when it has a picture stream.
    virtual VideoInfo Open(const std::string& path) = 0;
    // The size the frames are wanted in and the scaling quality; frames
    // already decoded at another size are rescaled when handed out.
    virtual void SetOutputSize(QSize size, bool smooth) = 0;
    // The latest frame whose time is at or before ms. A null image means
    // "nothing new to show" (not decoded yet, or a jump is being served).
    // A jump backwards or far ahead makes the source seek by itself.
    virtual QImage FrameAt(std::int64_t ms) = 0;
    // Decoding restarts at ms.
    virtual void Seek(std::int64_t ms) = 0;
    // Called once each time the picture time passes the end of the stream;
    // may run on any thread, so the handler only posts.
    virtual void SetEndHandler(std::function<void()> onEnd) = 0;
    virtual void Close() = 0;
};

using VideoSourceFactory = std::function<std::unique_ptr<IVideoSource>()>;

// The FFmpeg source (libavformat, libavcodec with frame threads, libswscale).
// decoderThreads 0: as many as the machine has.
std::unique_ptr<IVideoSource> MakeFfmpegVideoSource(int decoderThreads = 0);

// Where a frame goes inside a box: the whole box, or letterboxed to keep the
// picture's aspect ratio (black bars outside).
QRect FitPicture(QRect box, QSize picture, bool keepAspect);

}  // namespace zv::platform
