#pragma once
// The waiting window WaitingW: one topmost window with a title and a
// subtitle, shown while a long job runs. Callers may change its SUBTITLE
// label while it is shown, show its close button CMDClose, and learn that the
// performer closed it by asking whether it is still shown.

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace zv {

class WaitingW : public QWidget {
    Q_OBJECT
public:
    explicit WaitingW(QWidget* parent = nullptr);
    QLabel* TITLE;
    QLabel* SUBTITLE;
    QPushButton* CMDClose;  // hidden until a caller shows it
};

enum class WaitWindowAction { Show, Hide };

// Show: loads WaitingW when it is not loaded (or updates the shown one),
// sets both labels, shows it and repaints it at once. Hide: unloads it;
// nothing happens when it is not loaded.
void ShowWaitWindow(const std::string& title, const std::string& subtitle, WaitWindowAction action);

// The loaded waiting window, or null.
WaitingW* FindWaitingW();

}  // namespace zv
