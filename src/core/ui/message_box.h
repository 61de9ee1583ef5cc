#pragma once
// The message-box service on QMessageBox: the boxes every window and engine
// step shows through Services::messages.

#include "core/services.h"

#include <functional>

class QWidget;

namespace zv {

class QtMessageBox : public IMessageBox {
public:
    // owner: the window a box is modal to (usually the main window once it
    // exists); may be empty or return null.
    explicit QtMessageBox(std::function<QWidget*()> owner = {});
    MsgAnswer Show(const std::string& title, const std::string& text, MsgIcon icon,
                   MsgButtons buttons) override;

private:
    std::function<QWidget*()> owner_;
};

// CR LF and lone CR become line feeds: texts of the language table and of
// composed messages use CR LF, which a Qt label would show as a stray mark.
QString MessageText(const std::string& text);

}  // namespace zv
