#pragma once
// The position slider SliderTime and the two rows of locator buttons under
// it (CmdLoc1 jumps to the loaded song's locators, CmdLoc2 chooses where the
// reserved next song starts and ends). UI thread.

#include <cstdint>

namespace zv {

struct App;

// Mouse button codes of the locator handlers.
enum : int { kMouseLeft = 1, kMouseRight = 2 };

// The performer took hold of the knob: from now on the display tick leaves
// the knob alone until the seek is committed.
void SliderTime_Press(App& app);
// The slider lost the focus: nothing is pending any more.
void SliderTime_LostFocus(App& app);
// The slider's seek: the knob's position in per cent of the song, rounded
// down, by song kind; then the flag is cleared and the focus goes to Picture1.
// The knob's release, a click on the track and a key step land here.
void SliderTime_Change(App& app);
// The one commit of a slider seek, for the knob's release and the main
// window's gestures timer: with SliderSeekPending set it runs
// SliderTime_Change; otherwise it does nothing.
void CommitSliderSeek(App& app);
// The seek target in the song's time for a slider value (0 for an empty song).
std::int64_t SliderSeekTarget(int sliderValue, std::int64_t songLength);
// The display tick's write of the song position into the slider, in per cent;
// skipped while the performer holds the knob.
void ShowSongPositionOnSlider(App& app, int percent);

// Locator buttons: index 0..9 stands for locator index + 1; button 1 left,
// 2 right, any other code only returns the focus.
void CmdLoc1_MouseDown(App& app, int index, int button);
void CmdLoc2_MouseDown(App& app, int index, int button);

}  // namespace zv
