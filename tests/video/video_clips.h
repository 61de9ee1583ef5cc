#pragma once
// Clips made at build time by the ffmpeg command for the video tests: the
// picture shown tells its frame.

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace zv::videotest {

#ifdef ZV_VIDEO_MEDIA
// A file made at build time (cmake/zavora.cmake): clip.<container> at 25
// frames a second and ntsc.<container> at 29.97, 8 s with a tone, key frames
// every 12 frames; tone.wav and tone.m4a without pictures; grey.mp4 (with a
// tone) and grey_silent.mp4, 1.2 s whose frame k is a solid grey of 8 k + 4.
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

// The frame k a picture of the grey clips shows (grey 8 k + 4), so lossy
// coding still tells frames apart.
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
