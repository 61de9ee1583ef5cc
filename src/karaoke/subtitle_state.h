#pragma once
// The subtitle ticker's run-time state: the font the panel edits, the text's
// measured width, the position and step of the scrolling text, and whether
// the panel's text box has the keyboard. The settings themselves live in the
// options (SubtitleShown, SubtitleText, colours, speed, font). UI thread only.

#include "platform/surface/lyric_surface.h"

#include <cstdint>

namespace zv {

struct SubtitleState {
    // Width of SubtitleText as drawn in the strip's font.
    int32_t SubtitleTextWidth = 0;
    // Set while the panel's text box has the focus: the shell's key polling
    // and shortcuts leave the keys to the box.
    bool SubtitleTextHasFocus = false;
    // The font the panel shows and edits, built from the six font settings.
    platform::FontSpec SubtitleFont{"Arial", 28, 0, true};
    // Pixels per tick (SubtitleSpeed / 10) and the text's left edge in the
    // strip; the position is 0 when the monitor is made and never reset.
    float TickerStep = 2.0f;
    float TickerPos = 0.0f;
    // The strip's colours as last set (stored colour values).
    platform::ColorRef StripBackColor = 0;
    platform::ColorRef StripForeColor = 0xFFFFFF;
};

}  // namespace zv
