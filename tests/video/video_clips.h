#pragma once
// Clips made by the ffmpeg command for the video tests: frame k is a solid
// grey that encodes k, so the picture shown tells its frame.

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace zv::videotest {

#ifdef ZV_VIDEO_MEDIA
// A file made at build time (cmake/zavora.cmake): clip.<container> at 25
// frames a second and ntsc.<container> at 29.97, 8 s with a tone, key frames
// every 12 frames; tone.wav and tone.m4a without pictures.
inline std::string MediaFile(const std::string& name) { return std::string(ZV_VIDEO_MEDIA) + "/" + name; }
#endif

// The frame a picture of the build-time clips shows (N % 16 in its left half,
// N / 16 in its right half, 13 luma steps apart from 22), -1 for none.
inline int FrameOfHalves(const QImage& img) {
    if (img.isNull()) return -1;
    auto digit = [&](int x) {
        const double luma = qGreen(img.pixel(x, img.height() / 2)) * 219.0 / 255.0 + 16.0;
        return static_cast<int>(std::lround((luma - 22.0) / 13.0));
    };
    return digit(img.width() / 4) + 16 * digit(3 * img.width() / 4);
}

// Red 8 k + 4 for frame k (k < 31), so lossy coding still tells frames apart.
inline bool MakeClip(const QString& path, const QString& codec, double seconds, bool withSound) {
    QStringList args = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        QString("color=c=black:s=64x48:r=25:d=%1,format=yuv444p,geq=lum='16+(8*N+4)*219/255':cb=128:cr=128")
                            .arg(seconds)};
    if (withSound) args << "-f" << "lavfi" << "-i" << QString("sine=frequency=440:duration=%1").arg(seconds);
    args << "-c:v" << codec << "-g" << "12" << "-pix_fmt" << "yuv420p";
    if (codec == "mpeg4") args << "-q:v" << "1";
    if (withSound) args << "-c:a" << "aac" << "-shortest";
    args << path;
    QProcess p;
    p.start("ffmpeg", args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline int FrameOfGrey(const QImage& img) {
    if (img.isNull()) return -1;
    const int grey = qGreen(img.pixel(img.width() / 2, img.height() / 2));
    return (grey - 4 + 4) / 8;  // nearest k for 8 k + 4
}

inline void EnsureCoreApp() {
    static int argc = 1;
    static char name[] = "zv_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Waits until the decoder thread has what the picture time needs. The frames
// arrive from another thread, so this polls (yielding), bounded by a generous
// limit that only a hang reaches.
template <typename Pred>
bool Eventually(Pred pred) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace zv::videotest
