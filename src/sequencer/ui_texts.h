#pragma once
// Status texts the sequencer adds to the language table.

namespace zv {

inline constexpr int kUiTextNoSoundFont = 820;     // "No SoundFont found for the built-in GM synthesizer"
inline constexpr int kUiTextSysExInvalid = 821;    // "SysEx list: message %1 is not valid and was not sent"
inline constexpr int kUiTextClockFailed = 822;     // "The playback clock could not start"

}  // namespace zv
