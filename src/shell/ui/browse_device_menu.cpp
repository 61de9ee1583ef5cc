#include "shell/ui/browse_device_menu.h"

#include "shell/layout.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "shell/ui/browsew.h"

#include <QAction>

namespace zv::shell {

void BrowseDeviceMenu::ShowDeviceMenuCaption(int item, const std::string& caption) {
    const std::string name = ArrayName("DeviceNo", item);
    // A device name is data: it must never become a mnemonic or a shortcut.
    const std::string text = EscapeMenuCaption(caption);
    const bool shown = !caption.empty();
    MenuItemState& st = items_[name];
    st.visible = shown;
    if (shown) st.caption = text;
    if (QAction* a = browse_.item(name)) {
        if (shown) a->setText(QString::fromStdString(text));
        a->setVisible(shown);
    }
}

}  // namespace zv::shell
