#pragma once
// The export render: plays a MIDI file through the sequencer tick into a
// private software GM port, as fast as the machine allows, and writes the
// sound as a WAV file. It runs on a private sequencer context (its own song,
// position, channel state and one-device output layer) with no clock and no
// hooks, so it never disturbs live playback, yet applies the same mutes,
// transposition, SysEx checks and end-of-song flush as a live performance.

#include "platform/audio/synth_source.h"
#include "sequencer/sequencer_state.h"
#include "song/song_load.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zv {

// Result codes of a render (0 = written).
enum OfflineRenderResult : int {
    kRenderOk = 0,
    kRenderUnreadableFile = 1,  // missing or unreadable MIDI file
    kRenderNotASong = 2,        // not a MIDI file, or nothing to play
    kRenderNoSoundFont = 3,     // no usable SoundFont
    kRenderWriteFailed = 4,     // the WAV could not be written (no file is left)
    kRenderTooLong = 5,         // the song would run past the length limit
};

class OfflineMidiRenderer : public platform::IMidiWaveRenderer {
public:
    static constexpr int kSampleRate = 44100;

    // `fontCandidates` empty = the system's SoundFont order.
    explicit OfflineMidiRenderer(std::vector<std::string> fontCandidates = {});

    // UI thread, at the start of an export: the performer's mutes, user
    // programs and transposition and the tick's settings, copied from the
    // live state (read only), plus the options the song loader needs.
    void CaptureLiveState(const SequencerState& live, const SongLoadOptions& load = {});
    // Standing alone it renders with what CaptureLiveState last took (the
    // defaults when never called): there is no live program to copy from.
    void PrepareRender() override {}

    // Seconds rendered after the song's end so the last notes and the
    // reverb die away instead of being cut.
    void setTailSeconds(double s) { tailSeconds_ = s; }
    // Longest song rendered (a corrupt tempo could otherwise run for hours):
    // a longer song is refused from its length before anything is rendered.
    void setMaxSeconds(double s) { maxSeconds_ = s; }

    // Renders into memory: interleaved stereo 16-bit at kSampleRate.
    int RenderToPcm(const std::string& midiPath, std::vector<std::int16_t>& pcm,
                    const std::function<void(int)>& progress = {});

    // Streams the sound to the file as it is rendered (memory stays flat
    // whatever the length); the file appears only when complete.
    int RenderMidiFileToWav(const std::string& midiPath, const std::string& wavPath,
                            const std::function<void(int)>& progress) override;

private:
    struct Captured {
        SeqSettings settings;
        std::array<std::int16_t, 17> mute{}, programByUser{}, noTranspose{};
        std::array<std::int32_t, 17> program{}, transpose{};
        std::int32_t songTranspose = 0;
        SongLoadOptions load;
        bool valid = false;
    };
    void ApplyCaptured(SequencerState& s, const Captured& c) const;
    // Renders the song, handing each period's interleaved stereo frames to
    // `out` (false from it ends the render as a write failure).
    using FrameSink = std::function<bool(const std::int16_t* lr, int frames)>;
    int Render(const std::string& midiPath, const FrameSink& out, const std::function<void(int)>& progress);

    std::vector<std::string> fonts_;
    double tailSeconds_ = 2.0;
    double maxSeconds_ = 3600.0;
    std::mutex mutex_;  // guards captured_ (UI thread writes, worker reads)
    Captured captured_;
};

}  // namespace zv
