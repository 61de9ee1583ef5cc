#include "core/ui/forms.h"

#include "core/app.h"
#include "core/core_state.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace zv {

// --- FormLoading ------------------------------------------------------------------

FormLoading::FormLoading(App& app, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), app_(app) {
    setObjectName(QStringLiteral("FormLoading"));
    setWindowTitle(QString::fromLatin1(Mainw::kCaption));
    setFixedSize(480, 270);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 24, 24, 18);
    lay->addStretch(1);
    info = new QLabel(this);
    info->setObjectName(QStringLiteral("info"));
    info->setStyleSheet(QStringLiteral("color: #e6e6e6;"));
    Loading = new QProgressBar(this);
    Loading->setObjectName(QStringLiteral("Loading"));
    Loading->setRange(0, 100);
    Loading->setValue(0);
    Loading->setTextVisible(false);
    Loading->setFixedHeight(10);
    lay->addWidget(info);
    lay->addWidget(Loading);
}

void FormLoading::SetStep(int progress, const QString& text) {
    if (progress >= 0) Loading->setValue(std::min(progress, 100));
    info->setText(text);
    repaint();
}

void FormLoading::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(34, 36, 52));
    g.setColorAt(1, QColor(12, 12, 18));
    p.fillRect(rect(), g);
    const Picture& logo = app_.core.pictures.PicLog;
    if (logo && !logo->isNull()) {
        p.drawImage(QPoint((width() - logo->width()) / 2, 40), *logo);
    } else {
        // The pictures load a few steps into the sequence; until then the name.
        QFont f = font();
        f.setPointSize(24);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(255, 150, 30));
        p.drawText(QRect(0, 40, width(), 110), Qt::AlignCenter, QString::fromLatin1(Mainw::kCaption));
    }
}

// --- FormDebug --------------------------------------------------------------------

FormDebug::FormDebug(App& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName(QStringLiteral("FormDebug"));
    setWindowTitle(QStringLiteral("Debug"));
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    errors = new QPlainTextEdit(this);
    errors->setReadOnly(true);
    lay->addWidget(errors);
    resize(560, 320);
    Refresh();
}

void FormDebug::Refresh() {
    QString text;
    for (const DebugEntry& e : app_.core.debug.Entries()) {
        text += QString::fromStdString(e.where) + QStringLiteral(": ") + QString::fromStdString(e.message) +
                QLatin1Char('\n');
    }
    errors->setPlainText(text);
}

void FormDebug::showEvent(QShowEvent* e) {
    Refresh();
    QDialog::showEvent(e);
}

// --- Mainw ------------------------------------------------------------------------

Mainw::Mainw(App& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setObjectName(QStringLiteral("Mainw"));
    setWindowTitle(QString::fromLatin1(kCaption));
    auto* debugKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D), this);
    debugKey->setContext(Qt::ApplicationShortcut);
    connect(debugKey, &QShortcut::activated, this, [this] { ShowDebugConsole(); });
}

void Mainw::Load() {
    if (loaded_) return;
    loaded_ = true;
    RunGuardedSteps(app_, app_.core.hooks.mainWindowLoadSteps);
}

FormDebug* Mainw::ShowDebugConsole() {
    auto* dbg = findChild<FormDebug*>(QStringLiteral("FormDebug"), Qt::FindDirectChildrenOnly);
    if (!dbg) dbg = new FormDebug(app_, this);
    dbg->show();
    dbg->raise();
    dbg->Refresh();
    return dbg;
}

void Mainw::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Picture& bg = app_.core.pictures.PicKarBackground;
    if (bg && !bg->isNull())
        p.drawImage(rect(), *bg);
    else
        p.fillRect(rect(), Qt::black);
}

void Mainw::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (app_.core.NO_RESIZE_RTN) return;
    ++layouts_;
}

}  // namespace zv
