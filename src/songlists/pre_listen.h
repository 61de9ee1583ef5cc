#pragma once
// Pre-listen: the booked next audio song heard on player slot 2 (the second
// output) while the current song plays, and the cue point chosen there, from
// which the next song starts when it is loaded.
//
// The engine keeps the panel's state and drives slot 2; the panel widget
// (songlists/ui/pre_ascolto.h) shows it through IPreListenView and forwards
// its buttons, sliders, timer and show/hide events here. The running order
// (Mix_now, player 2's end of sound) and the key commands call these
// functions directly. UI thread only.

#include "platform/time/timer_service.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zv {

struct App;
struct SongEntry;

// The panel as the engine sees it.
class IPreListenView {
public:
    virtual ~IPreListenView() = default;
    // The panel's place on the main window shown or hidden.
    virtual void ShowPanel() = 0;
    virtual void HidePanel() = 0;
    // labelPos.
    virtual void ShowCueText(const std::string& text) = 0;
    // LabelTime and SliderAv (0-100), set without a seek.
    virtual void ShowPosition(const std::string& text, int percent) = 0;
    // The main window's focus box Picture1, when the main window shows.
    virtual void FocusPicture1() = 0;
};

inline constexpr int kPreListenSlot = 2;
inline constexpr int kPreListenTickMs = 200;
inline constexpr int kPreListenCueStepMs = 50;
inline constexpr int kPreListenStepMs = 5000;  // FREW / FFW
inline constexpr int kPreListenGainNeutral = 100;
inline constexpr const char* kNoCueText = "NO CUE";

struct PreListenState {
    // The panel is shown (its show steps ran and its hide steps have not).
    bool Shown = false;
    // What slot 2 holds since this panel loaded it; "" when closed or failed.
    std::string LoadedFile;
    // What the labels show now.
    std::string CueText = kNoCueText;
    std::string TimeText = "00:00:000";
    int Percent = 0;
    int Gain = kPreListenGainNeutral;
    platform::TimerId Timer = 0;
    std::shared_ptr<IPreListenView> view;
};

// --- rules and arithmetic ---------------------------------------------------

// MP3, CDG and WAV next songs are pre-listened (compared in upper case).
bool IsPreListenType(const std::string& type);
// The file slot 2 plays for a next song: the MP3 beside a ".cdg" file (found
// whatever its case; the ".mp3" name when there is none), else the file.
std::string PreListenSourceFile(const std::string& file);
// The cue 50 ms earlier, only while above 50; 50 ms later, only while below
// the length less 50.
std::int64_t CueEarlier(std::int64_t cueMs);
std::int64_t CueLater(std::int64_t cueMs, std::int64_t lengthMs);
// position x 100 / length, rounded half to even in 64 bits, within 0-100;
// 0 for an empty length.
int PositionPercent(std::int64_t positionMs, std::int64_t lengthMs);
// length x v / 100, rounded half to even in 64 bits (a 6-hour file works).
std::int64_t SliderSeekMs(std::int64_t lengthMs, int value);
// The slot's state with "opening" counted as idle.
int PreListenSlotState(App& app);
// "m:ss:mmm" of a time in milliseconds.
std::string PreListenTimeText(std::int64_t ms);

// --- the panel's public methods ---------------------------------------------

void PreListenREW(App& app);
void PreListenFW(App& app);
void PreListenFREW(App& app);
void PreListenFFW(App& app);
void PreListenPLAY(App& app);
void PreListenSTOPPLAY(App& app);
void PreListenDiscard(App& app);
void PreListenSETLOC(App& app);
void PreListenFINISHED(App& app);
void PreListenPAUSEPLAY(App& app);

// --- showing, hiding and upkeep ---------------------------------------------

// Shows the panel and runs its show steps.
void ShowPreListen(App& app);
// The panel's show and hide steps; each runs once per show or hide whoever
// showed or hid the panel (the widget's events call them as well).
void OnPreListenShown(App& app);
void OnPreListenHidden(App& app);
// The 200 ms display upkeep.
void PreListenUpkeep(App& app);
// Player 2 reached the end of its sound.
void PreListenEnded(App& app);
// The position slider moved by the performer to v (0-100).
void PreListenSliderMoved(App& app, int value);
// The gain slider moved to v (0-200); its reset sends 100.
void PreListenGain(App& app, int value);
// The main window's pre-listen button: only while the list frame is hidden
// and a second audio device is chosen, the panel shows and PLAY runs.
void PreListenButton(App& app, bool listFrameVisible);

}  // namespace zv
