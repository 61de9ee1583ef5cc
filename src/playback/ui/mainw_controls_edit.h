#pragma once
// Small steps on the main window's control table and lyric surface that the
// stop's idle display and the sequencer's window steps share.

#include "shell/ui/mainw.h"

#include <QMetaObject>
#include <QThread>

#include <utility>

namespace zv {

struct App;
struct Controls;

// Where the ball waits off screen while it has nothing to mark.
constexpr int kParkedBall = -40;

// Runs fn on the window's thread: now when already there, else queued. The
// window as the context drops the call if it is gone by then.
template <class F>
void OnWindowThread(shell::Mainw& w, F fn) {
    if (QThread::currentThread() == w.thread())
        fn();
    else
        QMetaObject::invokeMethod(&w, std::move(fn), Qt::QueuedConnection);
}

// A change to the control table. Widgets that other code showed or hid
// directly are read back first, so that the push does not undo them.
template <class F>
void EditControls(shell::Mainw& w, F fn) {
    w.PullControls();
    fn(w.shell().controls());
    w.PushControls();
}

void SetVisible(Controls& c, const char* name, bool on);
bool Shown(shell::Mainw& w, const char* name);
// The list is locked down (CheckLockList pressed).
bool LockListDown(shell::Mainw& w);
// The record button VbkRec, where the window has one.
void EnableRecord(shell::Mainw& w, bool on);
// The ball circleText is an overlay of the main lyric surface; parked, it is
// hidden off screen until a renderer places it again.
void ParkMainBall(App& app);
// The karaoke background as the window's picture: ImageKar, else the
// theme's background, stretched over the lyric surface.
void ShowKaraokeBackground(App& app);
// The count-in counts down in the window's caption; the caption comes back
// with the next bar label or when the song's background is shown.
void ShowCountInTitle(shell::Mainw& w, const QString& text);
void EndCountIn(shell::Mainw& w);

}  // namespace zv
