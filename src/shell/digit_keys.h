#pragma once
// The digit row (1..9, 0 as 10) and the mixer-keys mode. What a digit
// reaches depends on what the main window shows: the drummer, the sample
// pads, the channel mutes in the mixer-keys mode, else the song locators (or
// the channel mutes when the options say so). I switches the mixer frame and
// the mode together; X the frame alone, with the mode off.

namespace zv {

struct KeyContext;

// A digit key (48..57) at the dispatcher's last step. True when a row acted.
bool DigitKey(KeyContext& k);

// The I key: the mixer frame and the mixer-keys mode on or off.
void MixerKeysToggle(KeyContext& k);
// The X key: the mixer frame on or off, the mode off.
void MixerFrameToggle(KeyContext& k);

}  // namespace zv
