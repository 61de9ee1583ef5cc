#pragma once
// The Tools menu's MIDI-device items of the song browser BrowseW as the
// sequencer names them.

#include "sequencer/sequencer_hooks.h"

namespace zv::shell {

class BrowseW;

class BrowseDeviceMenu : public DeviceMenuWindow {
public:
    explicit BrowseDeviceMenu(BrowseW& browse) : browse_(browse) {}
    void ShowDeviceMenuCaption(int item, const std::string& caption) override;

private:
    BrowseW& browse_;
};

}  // namespace zv::shell
