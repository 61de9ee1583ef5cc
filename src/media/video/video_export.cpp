/*
 * Decodes the sound track of a video and writes it as WAV or MP3. ExportVideo turns down a target
 * that is the source, decodes the whole sound into memory, and then either writes the WAV bytes or
 * encodes to a scratch file and copies its bytes over. Both kinds reach the target through
 * WriteFileAtomic. A failing step leaves its reason in error, and the common end closes the
 * waiting window before it reports.
 */
#include "media/video/video_export.h"

#include "core/app.h"
#include "core/core_state.h"
#include "platform/atomic_file.h"
#include "platform/audio/mp3_encoder.h"
#include "platform/video/sound_extract.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace zv {

namespace {

constexpr int kUiConversionTitle = 510;  // "Conversion in progress .. wait please."
constexpr int kUiProgress = 511;         // "Progress.."
constexpr int kUiErrorTitle = 123;       // "Error!"

// Backslashes become slashes, and the bytes are read as UTF-8 whatever the system's narrow
// encoding is.
std::filesystem::path PathOf(const std::string& p) {
    std::string s = p;
    for (char& c : s)
        if (c == '\\') c = '/';
    return std::filesystem::path(reinterpret_cast<const char8_t*>(s.c_str()));
}

// equivalent recognises one existing file under two names, such as a link. It cannot match a
// target that does not exist yet, so the normalised paths are compared after it.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec) && !ec) return true;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// Used when the caller passes no encoder; it gathers the separate arguments into the encoder's
// settings.
int RealEncoder(const std::int16_t* pcm, std::int64_t frames, int channels, int rate, int bitrateKbps, bool mono,
                const std::string& path) {
    platform::Mp3Settings s;
    s.bitrateKbps = bitrateKbps;
    s.mono = mono;
    return platform::EncodeMp3(pcm, frames, channels, rate, s, path);
}

}  // namespace

bool ExportVideo(App& app, const std::string& source, const std::string& target, bool toMp3, IVideoExportUi& ui,
                 const VideoMp3Encoder& encoder) {
    const LanguageState& lang = app.core.lang;
    ui.ShowWaitWindow(Ui(lang, kUiConversionTitle), "..initialize Export..");
    std::string error;
    const std::filesystem::path src = PathOf(source), dst = PathOf(target);
    bool ok = false;
    if (SameFile(src, dst)) {
        error = "the target is the video file itself";
    } else {
        platform::ExtractedSound sound;
        if (platform::DecodeSoundTrack(src.string(), sound, &error)) {
            if (toMp3) {
                // The percentages are fixed texts and not measured: 50 before the encoding, 100
                // before the WAV is written.
                ui.SetWaitSubtitle(Ui(lang, kUiProgress) + " 50" + " %");
                const platform::Mp3Settings preset = platform::Mp3QualityPreset(app.core.derived.Mp3ExportQuality);
                // Encoded into a scratch file beside the target, then put in
                // place by the atomic writer (the target keeps its mode, the
                // folder is synced, a failure leaves the old file).
                const std::filesystem::path tmp =
                    dst.parent_path() / (dst.filename().string() + ".part" + std::to_string(std::random_device{}()));
                // pcm counts the samples of all channels together, so 88200 samples in 2 channels
                // are 44100 frames.
                const std::int64_t frames = static_cast<std::int64_t>(sound.pcm.size()) / sound.channels;
                // An empty std::function tests false, and so the default argument selects
                // RealEncoder.
                const int rc = (encoder ? encoder : VideoMp3Encoder(RealEncoder))(
                    sound.pcm.data(), frames, sound.channels, sound.rate, preset.bitrateKbps, preset.mono, tmp.string());
                std::error_code ec;
                if (rc != 0) {
                    error = "MP3 encoding failed (" + std::to_string(rc) + ")";
                } else if (const auto bytes = platform::ReadFileBytes(tmp)) {
                    std::string why;
                    ok = platform::WriteFileAtomic(dst, *bytes, &why);
                    if (!ok) error = why.empty() ? "cannot write the target" : why;
                } else {
                    error = "cannot read the encoded sound";
                }
                // Runs after success and failure alike. An error in removing goes into ec and does
                // not change the result.
                std::filesystem::remove(tmp, ec);
            } else {
                ui.SetWaitSubtitle(Ui(lang, kUiProgress) + " 100" + " %");
                std::string why;
                ok = platform::WriteFileAtomic(dst, platform::WavBytes(sound), &why);
                if (!ok) error = why.empty() ? "cannot write the target" : why;
            }
        }
    }
    ui.HideWaitWindow();
    if (!ok) ShowMessage(app.core.services, Ui(lang, kUiErrorTitle), "Error extracting video , Err: " + error,
                         MsgIcon::Critical);
    return ok;
}

}  // namespace zv
