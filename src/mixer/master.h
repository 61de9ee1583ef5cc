#pragma once
// The master section of the mixer frame: the MIDI and audio master volumes,
// the deck's channel gain and vocal remover, the three equaliser bands, the
// four effect pairs (a preset list and a level fader each), the second
// track's volume and the velocity limiter switch. The value handlers run
// only on the performer's moves (a position set by the program raises none);
// the talk-over key and the settings loads call some of them directly.

#include <string>

namespace zv {

struct App;

namespace mixer {

// What the master section needs of its widgets.
class IMasterSectionView {
public:
    virtual ~IMasterSectionView() = default;
    virtual int FaderValue(const std::string& fader) const = 0;
    // The position, without running the fader's handler.
    virtual void SetFaderPosition(const std::string& fader, int value) = 0;
    virtual int ListIndex(const std::string& list) const = 0;
    // Slider2ndTrk's picture: PicSecondTrackOn or PicSecondTrackOff.
    virtual void ShowSecondTrackOn(bool on) = 0;
    virtual bool Picture1Visible() const = 0;
    // The keyboard back to Picture1; failures ignored.
    virtual void FocusPicture1() = 0;
};

// The equaliser's band centres in Hz, by band 0..2, and the bandwidth (in
// semitones) the start-up's equaliser set-up gives every band.
inline constexpr float kEqBandHz[3] = {200.0f, 1500.0f, 10000.0f};
inline constexpr float kEqBandwidth = 24.0f;

// The four effect pairs: A and B on the current deck, C and D on the second
// track (slot 17); A and C echoes, B and D reverbs.
struct EffectPair {
    const char* list;
    const char* level;
    bool echo;
    bool secondTrack;
};
const EffectPair& EffectPairAt(int pair);  // 0..3

void SliderMidiVol_Change(App& app, int v);
void SliderAudioVol_Change(App& app, int v);
void SliderCHGain_Change(App& app, int v);
void SliderCHGain_Reset(App& app);
void SliderVocalRemover_Change(App& app, int v);
void SliderEq_Change(App& app, int band, int v);
void SliderEq_Reset(App& app, int band);
// A level fader moved (its value is read back) or a preset chosen.
void EffectLevel_Change(App& app, int pair);
void EffectList_Click(App& app, int pair);
// Slider2ndTrk's value and reset events both apply the fader's value.
void Slider2ndTrk_Change(App& app);
void CheckComp_Click(App& app, int value);
// The three equaliser faders back to 0, positions only (the start-up's
// equaliser set-up has already set the bands).
void ResetEqualizerSliders(App& app);

}  // namespace mixer
}  // namespace zv
