#pragma once
// A recording main window as the crossfade and the fade-out see it.

#include "playback/mix_window.h"

#include <string>
#include <vector>

namespace zv::test {

class RecordingMixWindow : public IMixWindow {
public:
    // Every message shown, in order, with "+" after one that hides itself.
    std::vector<std::string> messages;
    std::string presetCaption;
    int countdownYellow = 0, editorOpened = 0;

    void ShowMixMessage(const std::string& text, bool autoHide) override {
        messages.push_back(autoHide ? text + "+" : text);
    }
    void CountdownYellow() override { ++countdownYellow; }
    void SetPresetCaption(const std::string& caption) override { presetCaption = caption; }
    void OpenMixingEditor() override { ++editorOpened; }
};

}  // namespace zv::test
