#pragma once
// A recording main window as the audio song code sees it: the song labels
// it was told to show (read from the media state at that moment) and the
// wait window's calls in order.

#include "core/app.h"
#include "media/media_peers.h"
#include "media/media_state.h"

#include <string>
#include <vector>

namespace zv::test {

class RecordingMediaWindow : public IMediaWindow {
public:
    explicit RecordingMediaWindow(const App& app) : app_(app) {}

    // TotMillsc | LbLtempo2 | LabelTitle, one entry per ShowAudioSongLabels.
    std::vector<std::string> labels;
    // "show title|text" or "hide".
    std::vector<std::string> waits;

    void ShowAudioSongLabels() override {
        const MediaState& m = app_.media;
        labels.push_back(m.LabelTotal + "|" + m.LabelTempo + "|" + m.LabelTitle);
    }
    void ShowWaitWindow(const std::string& title, const std::string& text, bool hide) override {
        waits.push_back(hide ? std::string("hide") : "show " + title + "|" + text);
    }

private:
    const App& app_;
};

}  // namespace zv::test
