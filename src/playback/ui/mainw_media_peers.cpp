/*
 * Gives the audio song code access to the main window: it writes song labels into the control
 * table, reads two view flags and forwards to the wait window and the reading desk. Installing it
 * replaces the media peers the app held before.
 */
#include "playback/ui/mainw_media_peers.h"

#include "core/app.h"
#include "core/ui/wait_window.h"
#include "playback/reading_desk.h"
#include "shell/ui/mainw.h"

#include <memory>

namespace zv {

// The audio restart's wait (its title and text, then hidden).
void MainwMediaPeers::ShowWaitWindow(const std::string& title, const std::string& text, bool hide) {
    // The zv:: reaches the free function, which the member of the same name hides.
    zv::ShowWaitWindow(title, text, hide ? WaitWindowAction::Hide : WaitWindowAction::Show);
}

void MainwMediaPeers::ShowAudioSongLabels() {
    Controls& c = w_.shell().controls();
    const auto& m = app_.media;
    auto set = [&](const char* name, const std::string& text) {
        if (c.has(name)) c.at(name).caption = text;
    };
    set("TotMillsc", m.LabelTotal);
    set("LbLtempo2", m.LabelTempo);
    set("LblTempo", "N/D");
    set("LabelTitle", m.LabelTitle);
    // Kept from the table, as the media state is not asked for it. Without that label the current
    // line ends in " - ".
    const std::string interpreter = c.has("LabelInterpreter") ? c.at("LabelInterpreter").caption : std::string();
    set("LabelCurrent", m.LabelTitle + " - " + interpreter);
    // One push after the five captions shows them together.
    w_.PushControls();
}

bool MainwMediaPeers::VideoBackgroundActive() { return w_.shell().view().VideoBackgroundActive; }

bool MainwMediaPeers::SyncTypingActive() { return w_.shell().view().SyncTypingActive; }

void MainwMediaPeers::LoadReadingDeskText(const std::string& path) { zv::LoadReadingDeskText(app_, path); }

void InstallMainwMediaPeers(App& app, shell::Mainw& w) { app.media.peers = std::make_shared<MainwMediaPeers>(app, w); }

}  // namespace zv
