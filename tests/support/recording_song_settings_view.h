/*
 * Stands in for the per-song settings controls in tests. Each setter passes a short text to note()
 * and then stores the value in a public field, and the getters hand those fields back, so a test
 * can preset a field or check it afterwards. The texts in calls keep the order of changes across
 * different controls, while the fields hold only the latest value. There is no lock here, so calls
 * must not overlap between threads.
 */
#pragma once
// Records every control the per-song settings store sets, keeps the values
// like the controls would, and notes whether the playback mutex was held
// during any call (it never may be).

#include "sequencer/sequencer_state.h"
#include "songsettings/song_settings_view.h"

#include <array>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

class RecordingSongSettingsView : public SongSettingsView {
public:
    // A null seq turns the mutex check off and leaves only the recording; a given seq is borrowed
    // and must outlive this view.
    explicit RecordingSongSettingsView(const SequencerState* seq = nullptr) : seq_(seq) {}

    std::vector<std::string> calls;
    std::string tempoLabel = "120";
    std::string keyLabel, targetTempo;
    int midiVolume = -1, audioVolume = -1, gain = -1;
    // Starts at -99 so that a band nobody set stands out from one set to 0.
    std::array<int, 3> eq{-99, -99, -99};
    std::vector<std::pair<int, int>> eqHandler;
    std::array<int, 4> effectLevel{0, 0, 0, 0};
    std::array<int, 4> effectIndex{0, 0, 0, 0};
    int channel4Muted = -1;  // -1 never drawn
    int vbkMic = -1, vbkMic2 = -1;
    NextSongRow nextRow;
    int nextRowShown = 0;
    bool heldDuringCall = false;

    void ShowKeyShift(int semitones) override {
        note("key " + std::to_string(semitones));
        keyLabel = std::to_string(semitones);
    }
    std::string TempoLabel() const override { return tempoLabel; }
    void ShowTargetTempo(const std::string& text) override {
        note("tempo2 " + text);
        targetTempo = text;
    }
    void SetMidiVolumeSlider(int v) override {
        note("midivol " + std::to_string(v));
        midiVolume = v;
    }
    void SetAudioVolumeSlider(int v) override {
        note("audiovol " + std::to_string(v));
        audioVolume = v;
    }
    void SetGainSlider(int v) override {
        note("gain " + std::to_string(v));
        gain = v;
    }
    void SetEqSlider(int band, int v) override {
        note("eq " + std::to_string(band) + " " + std::to_string(v));
        // A band outside 0 to 2 makes at() throw std::out_of_range, a negative one too since the
        // cast turns it into a huge index. The call is already in the log by then.
        eq.at(static_cast<std::size_t>(band)) = v;
    }
    // Kept apart from SetEqSlider: eq stays as it was, and every run is appended, so repeated runs
    // for one band all remain visible.
    void RunEqSliderHandler(int band, int v) override {
        note("eqhandler " + std::to_string(band) + " " + std::to_string(v));
        eqHandler.emplace_back(band, v);
    }
    void SetEffectLevel(int slot, int level) override {
        note("efxlevel " + std::to_string(slot) + " " + std::to_string(level));
        effectLevel.at(static_cast<std::size_t>(slot)) = level;
    }
    void SetEffectListIndex(int slot, int index) override {
        note("efxlist " + std::to_string(slot) + " " + std::to_string(index));
        effectIndex.at(static_cast<std::size_t>(slot)) = index;
    }
    int EffectLevel(int slot) const override { return effectLevel.at(static_cast<std::size_t>(slot)); }
    int EffectListIndex(int slot) const override { return effectIndex.at(static_cast<std::size_t>(slot)); }
    void ShowChannel4Muted(bool muted) override {
        note(std::string("ch4 ") + (muted ? "muted" : "audible"));
        channel4Muted = muted ? 1 : 0;
    }
    void SetMicButton(const std::string& name, int value) override {
        // Any name other than "vbkMic2" lands in vbkMic; the log keeps the name as given.
        note(name + " " + std::to_string(value));
        (name == "vbkMic2" ? vbkMic2 : vbkMic) = value;
    }
    void ShowNextSongRow(const NextSongRow& row) override {
        note("nextrow");
        nextRow = row;
        ++nextRowShown;
    }

private:
    void note(std::string c) {
        // Compares the owner with the calling thread, so a mutex held by some other thread does
        // not count. The flag is never cleared here, so one hit anywhere in a test stays visible
        // to its end.
        if (seq_ && seq_->playbackOwner.load() == std::this_thread::get_id()) heldDuringCall = true;
        calls.push_back(std::move(c));
    }
    const SequencerState* seq_;
};

}  // namespace zv::test
