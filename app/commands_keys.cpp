// The commands the shortcut keys run that live above the shell: the
// transport, tempo and key, the mix and fade, the reservation, the reading
// desk, the locator loop button, and the windows of the main window (the
// karaoke monitor, the debug console). The keys reach them by name through
// the command registry.

#include "app/wiring.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/ui/forms.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/ui/display_tick_ui.h"
#include "karaoke/ui/kar_monitor.h"
#include "karaoke/ui/chord_bar.h"
#include "playback/crossfade.h"
#include "playback/fade.h"
#include "playback/key_transpose.h"
#include "playback/playback_state.h"
#include "playback/playback_window.h"
#include "playback/reading_desk.h"
#include "playback/running_order.h"
#include "playback/slider_locators.h"
#include "playback/tempo_key.h"
#include "playback/transport.h"
#include "shell/shell_state.h"
#include "shell/shortcuts.h"
#include "shell/ui/mainw.h"

namespace zv {

namespace {

int Int(const CommandArgs& a, size_t i) { return i < a.ints.size() ? a.ints[i] : 0; }

}  // namespace

void RegisterKeyCommands(App& app, shell::Mainw& w) {
    CommandRegistry& r = app.shell.commands;
    App* a = &app;
    // The transport buttons' Clicks.
    r.RegisterPlain("vbkPlay", [a] { vbkPlay_Click(*a); });
    r.RegisterPlain("vbkNext", [a] { vbkNext_Click(*a); });
    r.RegisterPlain("vbkFF", [a] { vbkFF_Click(*a); });
    r.RegisterPlain("vbkRw", [a] { vbkRw_Click(*a); });
    r.RegisterPlain("pause_resume", [a] { pause_resume(*a); });
    // Tempo and key, of the song and of the reserved next song.
    r.RegisterPlain("TempoUp", [a] { TempoUp_Click(*a); });
    r.RegisterPlain("TempoDown", [a] { TempoDown_Click(*a); });
    r.RegisterPlain("TempoUp2", [a] { TempoUp2_Click(*a); });
    r.RegisterPlain("TempoDown2", [a] { TempoDown2_Click(*a); });
    r.RegisterPlain("ResetTempo", [a] { ResetTempo(*a); });
    r.RegisterPlain("ResetTone", [a] { ResetTone(*a); });
    r.RegisterPlain("ButtonToneP2", [a] { ButtonToneP2_Click(*a); });
    r.RegisterPlain("ButtonToneM2", [a] { ButtonToneM2_Click(*a); });
    r.RegisterPlain("TransposeUp", [a] { TransposeUp(*a); });
    r.RegisterPlain("TransposeDown", [a] { TransposeDown(*a); });
    // Mix, fade and reservation.
    r.RegisterPlain("Fade_now", [a] { Fade_now(*a); });
    r.RegisterPlain("Manual_MIX", [a] { Manual_MIX(*a); });
    r.Register("PrenotaSong", [a](const CommandArgs& args) { PrenotaSong(*a, Int(args, 0) != 0); });
    // End: nothing follows the current song; NextSong itself is kept.
    r.RegisterPlain("StopAfterCurrentSong", [a] {
        a->play.NextIsStop = true;
        if (IPlaybackWindow* win = a->play.window.get()) {
            win->SetNextTitleCaption(a->play.NextTitleCaption());
            win->SetNextInterpreterCaption("");
            win->SetNextAuthorCaption("");
        }
    });
    // The reading desk: by a line, or by a page with 1.
    r.Register("ScrollDeskUp", [a](const CommandArgs& args) { ScrollDeskUp(*a, Int(args, 0) != 0); });
    r.Register("ScrollDeskDown", [a](const CommandArgs& args) { ScrollDeskDown(*a, Int(args, 0) != 0); });
    // The loop button of a locator: index 0..9, mouse button.
    r.Register("CmdLoc2_MouseDown",
               [a](const CommandArgs& args) { CmdLoc2_MouseDown(*a, Int(args, 0), Int(args, 1)); });
    // Ctrl+K runs the main pop-up's "KaraMon", registered with the menus.
    shell::Mainw* win = &w;
    // The monitor's chord bar; nothing while the monitor is closed.
    r.RegisterPlain("ToggleMonitorChordBar", [win] {
        auto* m = win->findChild<KarMonitor*>(QStringLiteral("KarMonitor"));
        if (!m || !m->isVisible()) return;
        m->chordFlex().setVisible(!m->chordFlex().isVisible());
    });
    // The debug console with the run-time errors.
    r.RegisterPlain("FormDebug", [a, win] {
        auto* dbg = win->findChild<FormDebug*>(QStringLiteral("FormDebug"), Qt::FindDirectChildrenOnly);
        if (!dbg) dbg = new FormDebug(*a, win);
        dbg->show();
        dbg->raise();
        dbg->Refresh();
    });
    RegisterShortcutCommands(app);
}

}  // namespace zv
