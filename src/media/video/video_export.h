#pragma once
// The sound track of a video file exported to WAV or MP3, in process. The
// target is replaced only by a complete file (temporary file and rename): a
// failed export leaves an existing target as it was.

#include <cstdint>
#include <functional>
#include <string>

namespace zv {

struct App;

// The waiting window, as the export drives it.
class IVideoExportUi {
public:
    virtual ~IVideoExportUi() = default;
    virtual void ShowWaitWindow(const std::string& title, const std::string& subtitle) = 0;
    virtual void SetWaitSubtitle(const std::string& subtitle) = 0;
    virtual void HideWaitWindow() = 0;
};

// The MP3 encoder: interleaved 16-bit PCM to path at a bit rate; 0 on
// success. Tests put a failing one here.
using VideoMp3Encoder = std::function<int(const std::int16_t* pcm, std::int64_t frames, int channels, int rate,
                                          int bitrateKbps, bool mono, const std::string& path)>;

// True on success. On failure the waiting window closes, "Error extracting
// video , Err: " and the reason are shown, and the old target stays.
bool ExportVideo(App& app, const std::string& source, const std::string& target, bool toMp3, IVideoExportUi& ui,
                 const VideoMp3Encoder& encoder = {});

}  // namespace zv
