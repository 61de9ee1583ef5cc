#include "app/commands_menus.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/ui/display_tick_ui.h"
#include "karaoke/ui/kar_monitor.h"
#include "media/ui/zavora_audio_w.h"
#include "playback/mix_state.h"
#include "playback/open_drop.h"
#include "playback/playback_state.h"
#include "shell/menu_commands.h"
#include "shell/menu_form.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/app_shell_calls.h"
#include "shell/ui/mainw.h"

#include <filesystem>

namespace zv {

namespace {

LoadedSong Loaded(const App& app) {
    const SongEntry& s = app.play.CurrentSong;
    return {s.File, static_cast<long long>(s.ID), s.Type, s.Title};
}

void Minimize(shell::Mainw& w) {
    if (shell::AppShellCalls* calls = w.appCalls()) calls->MinimizeMainWindow();
    else w.showMinimized();
}

// The monitor lays itself out again after a change of its style or size.
void RelayoutMonitor(shell::Mainw& w) {
    if (auto* m = w.findChild<KarMonitor*>(QStringLiteral("KarMonitor")); m && m->isVisible()) m->Form_Resize();
}

}  // namespace

void RegisterMenuCommands(App& app, shell::Mainw& w) { RegisterMenuCommands(app, w, DesktopOpen); }

void RegisterMenuCommands(App& app, shell::Mainw& w, ShellOpener opener) {
    Shell& s = w.shell();
    RegisterShellMenuCommands(app, s);
    CommandRegistry& r = app.shell.commands;

    // The menus' opening logic reads the loaded song.
    r.RegisterPlain("PopFile", [&app] { PopFile_Click(app, Loaded(app)); });
    r.RegisterPlain("popMen", [&app] { PopMen_Click(app, Loaded(app)); });

    for (const char* load : {"PopLoad", "LoadFile"}) r.RegisterPlain(load, [&app] { CmdLOADFILE_Click(app); });
    r.RegisterPlain("MixingEditor", [&app] {
        if (app.mix.window) app.mix.window->OpenMixingEditor();
    });
    r.RegisterPlain("popZavoraAudio", [&app, &w] { ShowZavoraAudioDialog(app, &w); });
    // The main pop-up's and the View menu's monitor items, and Ctrl+K.
    for (const char* monitor : {"KaraMon", "PopKarMon"})
        r.RegisterPlain(monitor, [&app, &w] { ToggleKarMonitor(w, app); });
    r.RegisterPlain("Close", [&w] { w.ExitPrg_Click(); });
    r.RegisterPlain("PopRiduciAIcona", [&app, &w] {
        // The View menu's minimise, where it is registered; else the window's own.
        if (!app.shell.commands.Run("PopMinimize")) Minimize(w);
    });
    // The monitor's styles and sizes also lay the open monitor out again.
    for (int k = 1; k <= 5; ++k)
        r.RegisterPlain("Txt" + std::to_string(k) + "k", [&app, &w, k] {
            SetMonitorStyle(app, k);
            RelayoutMonitor(w);
        });
    r.Register("basekmn", [&app, &w](const CommandArgs& a) {
        if (a.ints.empty()) return;
        SetMonitorBaseFontSize(app, a.ints[0]);
        RelayoutMonitor(w);
    });
    r.RegisterPlain("PopFont", [&app, &w] {
        PopFont_Click(app);
        // The window's font, the video lyric box's and, while it shows, the monitor's.
        static_cast<IMainView&>(w).ApplyMainFont();
        if (auto* m = w.findChild<KarMonitor*>(QStringLiteral("KarMonitor")); m && m->isVisible()) {
            QFont f = m->font();
            f.setFamily(QString::fromStdString(app.core.opt.KarFontName));
            m->setFont(f);
        }
    });

    // Documents of the program folder and the stores' pages.
    r.RegisterPlain("PopGuida", [&app, &w, opener] {
        Minimize(w);
        ShellOpen(app, (app.core.paths.ProgramFolder / "Zavora Pro Help.pdf").string(), opener);
    });
    r.RegisterPlain("popShortCuts", [&app, &w, opener] {
        const char* doc = app.core.lang.LanguageCode == "IT" ? kShortcutDocumentIt : kShortcutDocumentEn;
        Minimize(w);
        ShellOpen(app, (app.core.paths.ProgramFolder / doc).string(), opener);
    });
    r.Register("popMoreSongItems", [&app, opener](const CommandArgs& a) {
        const auto& links = app.shell.menus.MoreSongsLinks;
        if (a.ints.empty() || a.ints[0] < 0 || static_cast<size_t>(a.ints[0]) >= links.size()) return;
        const std::string& link = links[static_cast<size_t>(a.ints[0])];
        // Only the stores' web pages, never a local path or another scheme.
        if (link.rfind("https://", 0) != 0) return;
        ShellOpen(app, link, opener);
    });
}

}  // namespace zv
