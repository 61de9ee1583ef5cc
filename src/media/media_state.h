#pragma once
// Audio, video and CD+G playback state: the audio player component, the
// current audio song, its second track, key/tempo/vocal settings and the
// effect parameter blocks.

#include "media/media_peers.h"
#include "platform/audio/audio_player.h"
#include "platform/audio/effect_params.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

class AudioHost;
class IMediaLength;

struct MediaState {
    // The component (Amp3dj in the program, a fake in tests).
    std::shared_ptr<platform::IAudioPlayer> Amp3dj;
    // The reading desk above this layer, installed by the wiring.
    MediaHooks hooks;
    // The main window's labels and the wait window (none until the window
    // installs it: nothing is drawn then).
    std::shared_ptr<IMediaWindow> window;
    // What the running program hangs on the component (event delivery, the
    // synthesizer in slot 13, the export renderer); declared after it so it
    // is released first. Empty in tests that do not wire the program.
    std::shared_ptr<AudioHost> host;
    // The header-only length probe other subsystems ask for media lengths.
    std::shared_ptr<IMediaLength> MediaLength;

    int OutputMixerId = 0;
    bool SafeMode = false;  // real-time processing off

    // The current audio song.
    std::string AudioFilePath;
    bool IsHttpStream = false;
    bool IsWavSong = false;
    int64_t AudioStartMs = 0;
    int64_t AudioLengthMs = 0;
    int64_t PlayLengthMs = 0;
    int SafeModeBaseRate = 0;
    bool LyricSyncFileExists = false;
    bool ChordSyncFileExists = false;
    // The lyric sheet (TXT or RTF) attached to the song by its stored settings.
    std::string SongTextFile;
    int64_t AudioPosMs = 0;  // last displayed position
    // The cue point the pre-listen chose for the booked next song (the
    // player's cue event sets it), and that song's file: a start of an audio
    // song takes it through TakePreListenCue.
    std::int64_t PreListenCueMs = 0;
    std::string PreListenCueFile;
    // The cue point for a start of `path`: the cue only when it was chosen
    // for that file, else 0. Either way the cue is used up.
    std::int64_t TakePreListenCue(const std::string& path) {
        auto slashes = [](std::string s) {
            for (char& c : s)
                if (c == '\\') c = '/';
            return s;
        };
        const bool mine = !PreListenCueFile.empty() && slashes(path) == slashes(PreListenCueFile);
        const std::int64_t cue = mine ? PreListenCueMs : 0;
        PreListenCueMs = 0;
        PreListenCueFile.clear();
        return cue;
    }
    // The level of the current deck for the meter, 0 to 99: set by the
    // player's level event, shown and lowered by the display tick (UI thread).
    int AudioLevel = 0;
    // The running order loads the next song while the idle logo is already
    // down: the song's steps and the idle display leave the logo as it is.
    bool LogoAlreadyHidden = false;

    // Second track (slot 17 or a MIDI file on the sequencer); which of the two
    // the song has is the sequencer's SecondTrackIsAudio / SecondTrackIsMidi.
    std::string SecondTrackPath;
    bool SecondTrackPending = false;             // MIDI track waiting for the crossfade to end

    // Key, tempo, vocal remover.
    int AudioTranspose = 0;           // semitones, -12..12
    double AudioTempoFactor = 1.0;
    int VocalRemoverLevel = 0;        // 0 off, 1..100
    int VocalRemoverBase = 200;       // Hz

    int SecondAudioVolume = 100;   // 1..100, 1 = muted
    int SecondMidiVolume = 100;
    int64_t SecondTrackLengthMs = 0;

    // Until the running order's state carries them.
    int CurrentDeck = 0;
    bool PreloadedNextAudio = false;
    std::string PreloadedPath;     // what the idle deck holds, loaded without error
    bool AudioOpening = false;
    bool IsAudioGroove = false;
    int CdgShown = 0;  // -1 while CD+G graphics are on screen
    int SongKind = 0;

    // Labels of the main window for the loaded song.
    std::string LabelTotal;   // TotMillsc
    std::string LabelTempo;   // LbLtempo2
    std::string LabelTitle;

    // Status messages to show once the load's event 13 has been handled.
    std::vector<std::string> PendingNotices;

    // Per slot, the volume SetPlayerVolume last asked for (before the master),
    // -1 while never set: the master-volume handler re-applies these.
    std::array<int, platform::kAudioSlotCount> OwnVolume = [] {
        std::array<int, platform::kAudioSlotCount> a{};
        a.fill(-1);
        return a;
    }();

    // The effect parameter blocks, one per effect, rewritten by every call.
    platform::CompressorParams CompressorBlock;
    platform::ParamEqParams ParamEqBlock;
    platform::ReverbParams ReverbBlock;
    platform::EchoParams EchoBlock;
    platform::FlangerParams FlangerBlock{50, 100, -50, 0.25f, 0, 2, 0};
};

}  // namespace zv
