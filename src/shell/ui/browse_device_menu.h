#pragma once
// The device menu's items (DeviceNo(1) to DeviceNo(32)) of the menu form
// BrowseW as the sequencer names them: the shell's item states keep the
// caption and the visibility, so a later sync shows the same.

#include "sequencer/sequencer_hooks.h"

#include <map>
#include <string>

namespace zv {
struct MenuItemState;
}

namespace zv::shell {

class BrowseW;

class BrowseDeviceMenu : public DeviceMenuWindow {
public:
    BrowseDeviceMenu(BrowseW& browse, std::map<std::string, MenuItemState>& items)
        : browse_(browse), items_(items) {}
    void ShowDeviceMenuCaption(int item, const std::string& caption) override;

private:
    BrowseW& browse_;
    std::map<std::string, MenuItemState>& items_;
};

}  // namespace zv::shell
