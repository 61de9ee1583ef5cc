#pragma once
// The audio song code's neighbours once the main window exists: the song's
// labels, the view flags the shell keeps, the reading desk and the waiting
// window.

#include "media/app_media_peers.h"

namespace zv {

namespace shell {
class Mainw;
}

class MainwMediaPeers : public AppMediaPeers {
public:
    MainwMediaPeers(App& app, shell::Mainw& w) : AppMediaPeers(app), app_(app), w_(w) {}
    void ShowWaitWindow(const std::string& title, const std::string& text, bool hide) override;
    void ShowAudioSongLabels() override;
    bool VideoBackgroundActive() override;
    bool SyncTypingActive() override;
    void LoadReadingDeskText(const std::string& path) override;

private:
    App& app_;
    shell::Mainw& w_;
};

// Replaces the media peers with the main window's; called after its load.
void InstallMainwMediaPeers(App& app, shell::Mainw& w);

}  // namespace zv
