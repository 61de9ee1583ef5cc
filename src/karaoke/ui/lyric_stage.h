#pragma once
// The main window's lyric stage: the bottom-most child covering the main
// window's client area. It owns the main lyric surface and only composes it
// when it paints; the renderers draw into the surface from the display tick.

#include "platform/surface/qimage_lyric_surface.h"

#include <QWidget>

namespace zv {

struct App;

class LyricStage : public QWidget {
    Q_OBJECT
public:
    explicit LyricStage(App& app, QWidget* parent = nullptr);
    ~LyricStage() override;

    platform::QImageLyricSurface& surface() { return surface_; }

    // The window's background picture changed: what was drawn goes, as a
    // window repaint would have erased it.
    void backgroundChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    App& app_;
    platform::QImageLyricSurface surface_;
};

// Puts a lyric stage under every other child of the main window, keeps it
// over the whole client area and makes its surface the main lyric surface.
LyricStage* InstallLyricStage(QWidget& mainWindow, App& app);
// The stage installed in a main window, if any.
LyricStage* FindLyricStage(QWidget& mainWindow);

}  // namespace zv
