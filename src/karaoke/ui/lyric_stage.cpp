/*
 * Backs the main window with a widget that shows a surface drawn elsewhere. Installing it makes it
 * a direct child and an event filter on the window, so a window resize passes through eventFilter
 * to setGeometry, resizeEvent and the surface. Changes the surface reports come back as update()
 * calls, which lead to paintEvent.
 */
#include "karaoke/ui/lyric_stage.h"

#include "core/app.h"
#include "karaoke/karaoke_state.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace zv {

namespace {
constexpr const char* kStageName = "LyricStage";
}

LyricStage::LyricStage(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName(kStageName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    surface_.Resize(width(), height());
    surface_.onChanged = [this](const QRect& r) {
        if (!r.isEmpty()) update(r);
    };
    app_.kar.MainSurface = &surface_;
}

LyricStage::~LyricStage() {
    // Clears the shared pointer only while it still names this surface, so another stage
    // registered since then keeps its place.
    if (app_.kar.MainSurface == &surface_) app_.kar.MainSurface = nullptr;
}

void LyricStage::backgroundChanged() { surface_.EraseAll(); }

void LyricStage::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    surface_.Compose(p, e->rect());
}

void LyricStage::resizeEvent(QResizeEvent* e) {
    surface_.Resize(e->size().width(), e->size().height());
    QWidget::resizeEvent(e);
}

bool LyricStage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        lower();
    }
    return QWidget::eventFilter(watched, event);
}

LyricStage* InstallLyricStage(QWidget& mainWindow, App& app) {
    // A second call returns the first stage, so one window never gets two stages or two event
    // filters.
    if (LyricStage* existing = FindLyricStage(mainWindow)) return existing;
    auto* stage = new LyricStage(app, &mainWindow);
    stage->setGeometry(mainWindow.rect());
    stage->lower();
    stage->show();
    mainWindow.installEventFilter(stage);
    return stage;
}

LyricStage* FindLyricStage(QWidget& mainWindow) {
    return mainWindow.findChild<LyricStage*>(kStageName, Qt::FindDirectChildrenOnly);
}

}  // namespace zv
