#pragma once
// Scripted and recording fakes of the core services.

#include "core/services.h"

#include <deque>
#include <string>
#include <vector>

namespace zv::test {

// Records every box and answers from a script (default: Ok / No).
class ScriptedMessageBox : public IMessageBox {
public:
    struct Shown {
        std::string title, text;
        MsgIcon icon;
        MsgButtons buttons;
    };
    std::vector<Shown> shown;
    std::deque<MsgAnswer> answers;

    MsgAnswer Show(const std::string& title, const std::string& text, MsgIcon icon,
                   MsgButtons buttons) override {
        shown.push_back({title, text, icon, buttons});
        if (!answers.empty()) {
            MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    }
};

class RecordingStatus : public IStatusMessage {
public:
    std::vector<std::string> messages;
    std::vector<int> colours;   // -1 for the line's own colour
    void ShowStatusMessage(const std::string& text) override {
        messages.push_back(text);
        colours.push_back(-1);
    }
    void ShowColouredStatusMessage(const std::string& text, int rgb) override {
        messages.push_back(text);
        colours.push_back(rgb);
    }
};

}  // namespace zv::test
