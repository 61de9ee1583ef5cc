/*
 * Holds the pre-listen panel's latest state in members and its discrete steps in an ordered list,
 * so a test can check both the end result and the path to it.
 */
#pragma once
// The pre-listen panel as a recording: what the engine showed on it, and
// each call in order.

#include "songlists/pre_listen.h"

#include <string>
#include <vector>

namespace zv::test {

class RecordingPreListenView : public IPreListenView {
public:
    bool visible = false;
    std::string cueText = "NO CUE";
    std::string timeText = "00:00:000";
    int percent = 0;
    int focusCount = 0;
    int positionShows = 0;
    std::vector<std::string> calls;

    void ShowPanel() override {
        visible = true;
        calls.push_back("ShowPanel");
    }
    void HidePanel() override {
        visible = false;
        calls.push_back("HidePanel");
    }
    void ShowCueText(const std::string& text) override {
        cueText = text;
        calls.push_back("ShowCueText(" + text + ")");
    }
    // Counted instead of logged, so repeated position updates do not bury the other steps in
    // calls.
    void ShowPosition(const std::string& text, int p) override {
        timeText = text;
        percent = p;
        ++positionShows;
    }
    void FocusPicture1() override {
        ++focusCount;
        calls.push_back("FocusPicture1");
    }
};

}  // namespace zv::test
