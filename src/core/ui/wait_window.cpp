/*
 * Shows and removes the waiting window without storing a pointer to it: each call looks for it
 * among the application's top-level widgets by class and object name. Showing reuses the window
 * found or creates one without a parent; hiding and a click on the close button take the same
 * unload path, after which the next show builds a new window.
 */
#include "core/ui/wait_window.h"

#include "core/ui/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr const char* kObjectName = "WaitingW";

void Unload(WaitingW* w) {
    w->hide();
    w->setObjectName(QString());  // no longer found while it waits for deletion
    // Deletion waits for the event loop because the close button, a child of this window, may
    // still be inside its own clicked signal.
    w->deleteLater();
}

}  // namespace

WaitingW::WaitingW(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint) {
    setObjectName(kObjectName);
    setWindowTitle(QStringLiteral("Wait"));
    auto* lay = new QVBoxLayout(this);
    TITLE = new QLabel(this);
    TITLE->setObjectName(QStringLiteral("TITLE"));
    QFont f = TITLE->font();
    f.setBold(true);
    TITLE->setFont(f);
    SUBTITLE = new QLabel(this);
    SUBTITLE->setObjectName(QStringLiteral("SUBTITLE"));
    SUBTITLE->setWordWrap(true);
    CMDClose = new QPushButton(QStringLiteral("Close"), this);
    CMDClose->setObjectName(QStringLiteral("CMDClose"));
    CMDClose->hide();
    lay->addWidget(TITLE);
    lay->addWidget(SUBTITLE);
    lay->addWidget(CMDClose, 0, Qt::AlignRight);
    setMinimumWidth(360);
    connect(CMDClose, &QPushButton::clicked, this, [this] { Unload(this); });
}

WaitingW* FindWaitingW() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* ww = qobject_cast<WaitingW*>(w); ww && ww->objectName() == QLatin1String(kObjectName))
            return ww;
    }
    return nullptr;
}

void ShowWaitWindow(const std::string& title, const std::string& subtitle, WaitWindowAction action) {
    WaitingW* w = FindWaitingW();
    if (action == WaitWindowAction::Hide) {
        if (w) Unload(w);
        return;
    }
    if (!w) w = new WaitingW;
    w->TITLE->setText(MessageText(title));
    w->SUBTITLE->setText(MessageText(subtitle));
    w->show();
    w->raise();
    // Paints now, since a long job on this thread would hold back queued paint events.
    w->repaint();
}

}  // namespace zv
