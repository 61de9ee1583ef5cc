/*
 * Builds the splash, the debug console and the main window's frame, which show state held in App's
 * core. Start-up code drives the splash through SetStep, and each paint looks in the picture store
 * for the logo. The main window runs the registered load steps from Load and creates the console
 * on first request, by Ctrl+Shift+D or a direct call. The console holds a text copy of the error
 * list, so later entries appear only after another Refresh.
 */
#include "core/ui/forms.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace zv {

namespace {

inline constexpr int kUiTextNoErrors = 1220;  // "No errors recorded"

}  // namespace

// --- FormLoading ------------------------------------------------------------------

FormLoading::FormLoading(App& app, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), app_(app) {
    setObjectName(QStringLiteral("FormLoading"));
    setWindowTitle(QString::fromLatin1(Mainw::kCaption));
    setFixedSize(480, 270);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 24, 24, 18);
    // The stretch takes the spare height, pushing the text and the bar to the bottom and leaving
    // the upper part to what paintEvent draws.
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

// A progress above 100 is cut to 100 and a negative one changes only the text: SetStep(130, t)
// fills the bar, SetStep(-1, t) leaves it as it was. repaint draws before it returns, so the
// window changes even while a long step keeps the event loop waiting.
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
    // The console carries its own caption bar and close mark: a stage machine
    // that runs the player alone has no window manager to frame it.
    setWindowFlag(Qt::FramelessWindowHint, true);
    QPalette face = palette();
    face.setColor(QPalette::Window, QColor(45, 68, 64));
    face.setColor(QPalette::WindowText, QColor(230, 232, 238));
    setPalette(face);
    setAutoFillBackground(true);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 0, 1, 1);
    lay->setSpacing(0);
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("BarPic"));
    QPalette barFace = face;
    barFace.setColor(QPalette::Window, QColor(30, 46, 44));
    bar_->setPalette(barFace);
    bar_->setAutoFillBackground(true);
    bar_->installEventFilter(this);
    auto* barLay = new QHBoxLayout(bar_);
    barLay->setContentsMargins(8, 3, 8, 3);
    auto* caption = new QLabel(windowTitle(), bar_);
    caption->setObjectName(QStringLiteral("LabelCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    // The label covers most of the bar, so mouse events must pass through it to bar_, where the
    // filter does the dragging.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    close_ = new QLabel(QStringLiteral("x"), bar_);
    close_->setObjectName(QStringLiteral("LabelClose"));
    close_->setFont(bold);
    close_->setAlignment(Qt::AlignCenter);
    close_->setMinimumWidth(18);
    close_->setCursor(Qt::PointingHandCursor);
    close_->installEventFilter(this);
    barLay->addWidget(caption, 1);
    barLay->addWidget(close_);
    lay->addWidget(bar_);

    errors = new QPlainTextEdit(this);
    errors->setReadOnly(true);
    QPalette text = errors->palette();
    text.setColor(QPalette::Base, QColor(16, 20, 20));
    text.setColor(QPalette::Text, QColor(230, 232, 238));
    text.setColor(QPalette::PlaceholderText, QColor(190, 196, 200));
    errors->setPalette(text);
    // An empty list says so, rather than showing a blank box.
    errors->setPlaceholderText(QString::fromStdString(Ui(app_.core.lang, kUiTextNoErrors)));
    lay->addWidget(errors);
    resize(560, 320);
    Refresh();
}

bool FormDebug::eventFilter(QObject* watched, QEvent* event) {
    if (watched == close_ && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) close();
        return true;
    }
    if (watched == bar_) {
        // The cast holds only for mouse events, while the bar's filter also sees paint, resize and
        // other events; call this only inside the mouse cases.
        const auto at = [event] { return static_cast<QMouseEvent*>(event)->globalPosition().toPoint(); };
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
                dragging_ = true;
                // Keeps the pointer's offset within the window, in screen coordinates because the
                // window moves under the pointer. Pressed at (500, 300) with the window at (400,
                // 280), the offset is (100, 20); a pointer at (520, 310) then puts the window at
                // (420, 290).
                dragFrom_ = at() - frameGeometry().topLeft();
                return true;
            case QEvent::MouseMove:
                if (!dragging_) break;
                move(at() - dragFrom_);
                return true;
            case QEvent::MouseButtonRelease:
                dragging_ = false;
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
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
    // Application-wide context lets the key work while another of the program's windows is active,
    // not just this one.
    debugKey->setContext(Qt::ApplicationShortcut);
    connect(debugKey, &QShortcut::activated, this, [this] { ShowDebugConsole(); });
}

void Mainw::Load() {
    if (loaded_) return;
    // Set before the steps run, so a step that calls Load again returns at once instead of
    // starting the sequence anew. Loaded() is therefore already true during the steps.
    loaded_ = true;
    RunGuardedSteps(app_, app_.core.hooks.mainWindowLoadSteps);
}

FormDebug* Mainw::ShowDebugConsole() {
    // The object name is the link to an existing console, so it must match the one set in
    // FormDebug's constructor. Closing only hides the dialog, which stays a child of this window
    // and is found again here.
    auto* dbg = findChild<FormDebug*>(QStringLiteral("FormDebug"), Qt::FindDirectChildrenOnly);
    if (!dbg) dbg = new FormDebug(app_, this);
    dbg->show();
    dbg->raise();
    // show() sends no show event to a console that is already visible, so showEvent alone would
    // leave its text old.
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
    // The base class handles the resize even while NO_RESIZE_RTN is set; the flag only holds back
    // the layout count.
    QMainWindow::resizeEvent(e);
    if (app_.core.NO_RESIZE_RTN) return;
    ++layouts_;
}

}  // namespace zv
