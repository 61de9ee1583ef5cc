/*
 * Reads and changes single entries of the main window's control table, and sets the lyric ball,
 * the karaoke background and the count-in caption. The readers pull the widgets' state into the
 * table first. SetVisible changes the table alone, so its caller has to push, as EditControls
 * does.
 */
#include "playback/ui/mainw_controls_edit.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/pictures.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_display_view.h"

#include <QVariant>

namespace zv {

namespace {

// The caption the window had before a count-in replaced it.
constexpr const char* kTitleBeforeCountIn = "zvTitleBeforeCountIn";

}  // namespace

void SetVisible(Controls& c, const char* name, bool on) {
    if (c.has(name)) c.at(name).visible = on;
}

bool Shown(shell::Mainw& w, const char* name) {
    w.PullControls();
    const Controls& c = w.shell().controls();
    return c.has(name) && c.at(name).visible;
}

bool LockListDown(shell::Mainw& w) {
    w.PullControls();
    const Controls& c = w.shell().controls();
    return c.has("CheckLockList") && c.at("CheckLockList").value == 1;
}

// Sets the table and the widget alike, so the button follows at once without a push and a later
// push carries the same state.
void EnableRecord(shell::Mainw& w, bool on) {
    Controls& c = w.shell().controls();
    if (c.has("VbkRec")) c.at("VbkRec").enabled = on;
    if (QWidget* b = w.control("VbkRec")) b->setEnabled(on);
}

// The stored state is changed even without a surface, so both agree once one exists.
void ParkMainBall(App& app) {
    LyricDisplayState& d = app.kar.display;
    d.BallX = kParkedBall;
    d.BallY = kParkedBall;
    d.BallVisible = false;
    if (app.kar.MainSurface)
        app.kar.MainSurface->SetBall(kParkedBall, kParkedBall, d.BallDiameter, d.BallColor, false);
}

void ShowKaraokeBackground(App& app) {
    platform::ILyricSurface* s = app.kar.MainSurface;
    if (!s) return;
    const Settings& o = app.core.opt;
    // The theme's picture is used when no ImageKar is set or when the surface reports that it
    // could not take it.
    if (!o.ImageKar.empty() && s->SetBackgroundPicture(o.ImageKar)) return;
    s->SetBackgroundPicture(FindPictureFile(app.core.paths, ThemeBackgroundFile(o.Theme)).string());
}

void ShowCountInTitle(shell::Mainw& w, const QString& text) {
    // Saved only on the first count; later counts would otherwise save the previous number as the
    // caption.
    if (!w.property(kTitleBeforeCountIn).isValid()) w.setProperty(kTitleBeforeCountIn, w.windowTitle());
    w.setWindowTitle(text);
}

void EndCountIn(shell::Mainw& w) {
    const QVariant saved = w.property(kTitleBeforeCountIn);
    if (!saved.isValid()) return;
    w.setWindowTitle(saved.toString());
    // An invalid value removes the property, so a second call does nothing and the next count-in
    // saves afresh.
    w.setProperty(kTitleBeforeCountIn, QVariant());
}

}  // namespace zv
