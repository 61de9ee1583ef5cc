#include "shell/ui/browse_device_menu.h"

#include "shell/layout.h"
#include "shell/ui/browsew.h"

#include <QAction>

namespace zv::shell {

void BrowseDeviceMenu::ShowDeviceMenuCaption(int item, const std::string& caption) {
    if (QAction* a = browse_.item(ArrayName("DeviceNo", item))) a->setText(QString::fromStdString(caption));
}

}  // namespace zv::shell
