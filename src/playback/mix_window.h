#pragma once
// What the crossfade and the fade-out show on the main window: the message
// label, the countdown's colour, the preset label and the mixing editor.
// playback/ui/mix_controls.cpp implements it; tests install the recording
// window of tests/support. The decks, the sequencer and the running order are
// called directly.

#include <string>

namespace zv {

struct App;

class IMixWindow {
public:
    virtual ~IMixWindow() = default;
    // LabelSave shows `text`; with autoHide it goes to the status line, which
    // hides it 3 s later.
    virtual void ShowMixMessage(const std::string& text, bool autoHide) = 0;
    // LabelCountDown's text turns yellow.
    virtual void CountdownYellow() = 0;
    // The caption of the preset label labelmixt.
    virtual void SetPresetCaption(const std::string& caption) = 0;
    // Opens the mixing editor (the preset label's right click).
    virtual void OpenMixingEditor() = 0;
};

// The crossfade's message: on the window's label, or in the status line while
// no window is there.
void ShowMixMessage(App& app, const std::string& text, bool autoHide);

}  // namespace zv
