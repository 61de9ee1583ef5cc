#pragma once
// State of the main window's tempo and key buttons, the position slider and
// the locator buttons: the values prepared for the reserved next song, the
// slider's drag flag, and the neighbours these controls reach.
//
// The neighbours sit behind one interface with do-nothing defaults, like the
// running order's peers: the application installs an adapter over the real
// engines (tempo_key_peers.h), the main window's wiring adds the widgets
// (playback/ui/transport_controls.h), and tests install a recorder.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zv {

class ITransportControlsPeers {
public:
    virtual ~ITransportControlsPeers() = default;

    // ---- Main window -------------------------------------------------------
    // Captions of the tempo and key labels (LblTempo, LbLtempo2, LblTempo_2,
    // LblTempo2_2, labelTonalita, Labeltonalita2, LabelKey2).
    virtual std::string Caption(const std::string& label) { (void)label; return {}; }
    virtual void SetCaption(const std::string& label, const std::string& text) { (void)label, (void)text; }
    virtual bool MainWindowVisible() { return false; }
    virtual void FocusPicture1() {}
    // ImageLogo shows while no song is loaded.
    virtual bool LogoVisible() { return false; }
    // SliderTime: the knob's position in per cent.
    virtual int SliderValue() { return 0; }
    virtual void SetSliderValue(int percent) { (void)percent; }
    // The ten CmdLoc1 buttons made visible (ends a pending jump's blinking).
    virtual void ShowAllLocatorButtons() {}
    // Repaints the CmdLoc2 row and LabelLocators2 from the loop pair.
    virtual void ShowLoopLocatorButtons() {}
    // Runs fn on the user-interface thread (the default runs it at once).
    virtual void PostToUi(std::function<void()> fn) { fn(); }

    // ---- Engines -----------------------------------------------------------
    virtual void SetAudioTempo(double factor) { (void)factor; }
    virtual void ApplyAudioPitch() {}
    virtual void PauseResume() {}
    // Seek of a MIDI song with the quick chase; takes the playback mutex.
    virtual void SeekToTick(std::int32_t target, bool skipOtherControllers) { (void)target, (void)skipOtherControllers; }
    // The same for a caller that holds the playback mutex (the sequencer tick).
    virtual void SeekToTickLocked(std::int32_t target, bool skipOtherControllers) {
        (void)target, (void)skipOtherControllers;
    }
    virtual void SeekAudio(std::int64_t ms, bool keepLyrics) { (void)ms, (void)keepLyrics; }
    virtual void SeekVideo(std::int64_t ms) { (void)ms; }
    // Releases every sounding note; the caller holds the playback mutex.
    virtual void ReleaseAllNotesLocked() {}
    // Pitch of the audio second track (player 17) in semitones.
    virtual void SetSecondTrackPitch(double semitones) { (void)semitones; }

    // ---- Neighbours that are not built yet -------------------------------------
    // A chord name moved by step semitones (the default leaves it unchanged).
    virtual std::string TransposeChordName(const std::string& name, int step) { (void)step; return name; }
    // Moves every chord name of the loaded song by step semitones.
    virtual void TransposeChordNames(int step) { (void)step; }
    virtual bool EditViewVisible() { return false; }
    virtual void RefreshEditorScore() {}      // the editor's score strip
    virtual bool ScoreSheetVisible() { return false; }
    // Reinitialises a score sheet: 0 the main window's, 1 the monitor's.
    virtual void InitScoreSheet(int which) { (void)which; }
};

struct TransportControlsState {
    // Prepared for the reserved next song; the per-song settings store applies
    // them when that song loads.
    double NextSongTempoFactor = 1.0;
    std::int32_t NextSongTranspose = 0;   // -12..12

    // Set while the performer holds the slider's knob: the display tick then
    // leaves the knob alone, and the gestures timer commits the seek once no
    // mouse button is held. Read on the UI thread by the display tick and the
    // gestures timer.
    std::atomic<bool> SliderSeekPending{false};

    std::shared_ptr<ITransportControlsPeers> peers = std::make_shared<ITransportControlsPeers>();
};

}  // namespace zv
