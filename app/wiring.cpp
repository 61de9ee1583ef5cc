#include "app/wiring.h"
#include "app/explorer_wiring.h"
#include "app/commands_songsettings.h"
#include "app/mixer_wiring.h"
#include "app/commands_views.h"
#include "app/commands_dbfiles.h"

#include "app/commands_karaoke.h"
#include "app/commands_database.h"
#include "app/database_edit_wiring.h"
#include "app/database_window_wiring.h"
#include "app/library_wiring.h"
#include "app/commands_lists.h"
#include "app/songlists_commands.h"
#include "app/commands_menus.h"
#include "app/songlists_wiring.h"
#include "app/mixer_locks_wiring.h"
#include "app/mixer_panel_wiring.h"
#include "app/import_wiring.h"
#include "app/prelisten_wiring.h"

#include "core/app.h"
#include "songlists/songlists_state.h"
#include "core/handoff.h"
#include "core/hook_check.h"
#include "core/startup.h"
#include "core/ui/dialogs.h"
#include "core/ui/forms.h"
#include "core/ui/message_box.h"
#include "core/ui/startup_ui.h"
#include "karaoke/display_tick.h"
#include "karaoke/ui/display_tick_ui.h"
#include "karaoke/ui/lyric_stage.h"
#include "media/audio_wiring.h"
#include "media/video/video_songs.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/time/blocking_wait.h"
#include "platform/time/monotonic_clock.h"
#include "platform/time/timer_service.h"
#include "playback/app_media_hooks.h"
#include "playback/app_song_load_hooks.h"
#include "editor/locators.h"
#include "song/song_hooks.h"
#include "playback/app_sequencer_hooks.h"
#include "playback/ui/mainw_sequencer_window.h"
#include "playback/crossfade.h"
#include "playback/mix_presets.h"
#include "playback/running_order.h"
#include "playback/ui/mainw_playback.h"
#include "playback/ui/mainw_stop_display.h"
#include "playback/ui/mainw_video_side.h"
#include "playback/ui/mix_controls.h"
#include "playback/ui/transport_controls.h"
#include "sequencer/sequencer.h"
#include "playback/playback_state.h"
#include "songsettings/songsettings_state.h"
#include "songsettings/songsettings_wiring.h"
#include "shell/shortcuts.h"
#include "shell/ui/app_shell_calls.h"
#include "shell/ui/mainw.h"
#include "shell/ui/signals.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/menu_form.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "song/song_model.h"

#include <QApplication>
#include <QKeySequence>

namespace zv {

void WireEngines(App& app, const ProgramSetup& setup) {
    InstallSongLoadHooks(app);     // the running order's steps of a MIDI load
    RegisterMixStartup(app);
    InstallSequencerHooks(app);    // audio players, CD+G, video, fades, reading desks
    InstallLocatorHooks(app);      // bar-line locator jumps
    InstallMediaHooks(app);        // an audio song's lyric sheet on the reading desks
    InstallKaraokeEngine(app);      // lyric renderers, the reset observer, positions
    app.kar.tick.hooks.CheckAutoMix = [](App& a) { CheckAutoMix(a); };
    // The audio engine (silent on the null sink without a sound card), with
    // the GM port of MIDI songs sounding through it unless the setup brings
    // its own MIDI outputs.
    AudioWiringOptions audio = setup.audio;
    if (setup.midiDevices) audio.hostGmPort = false;
    WireAudio(app, audio);
    if (setup.midiDevices) InstallMidiOutDevices(app.seq, setup.midiDevices(app));
    RegisterSequencerHooks(app);  // the tick's copy of the options follows every load
    songset::InstallSongSettings(app);  // the MIDI load's stored settings, drum edits, drum names
    InstallSongSettingsWaitingHooks(app);  // locator table and chord names: none yet
    RegisterVideoHooks(app);      // video object on slot 0, quiet FFmpeg, video windows
    app.core.services.passedFiles = std::make_shared<PlaybackPassedFileOpener>(app);
    shell::InstallShellHooks(app);  // the main window's calls into the running order and the mix
    RegisterDbFileCommands(app, setup.legacyReader);  // the library's file commands, before the load's database check
    WireImportEngine(app);          // a running import stops before the library is replaced or the program ends
    WireExplorerEngines(app);       // the favourite folders read by the window's load
    WireMixerEngines(app);          // the strip's refresh on the display tick, PlaySong's device cells
}

void WireMainWindow(App& app, shell::Mainw& w) {
    WireSongLists(app, w);  // the song grid's model and handlers, the list frame and labels
    InstallMainwPlayback(app, w);
    InstallMainwStopDisplay(app, w);  // the stop's idle display
    InstallSequencerWindow(app, w);   // the main window's steps of play and stop; the device menu
    InstallDisplayTick(w, app);
    InstallMainwVideo(app, w);  // antvideo, the video songs' controls, the picture refresh
    ConnectTransportControls(app, w);
    InstallMixControls(app, w);
    shell::InstallShellWindow(app, w);  // song lists in the main window's grid
    RegisterListCommands(app, w);
    RegisterSongListCommands(app, w);  // the quick list's files, the song-list manager
    WireExplorerWindow(app, w);        // the media explorer panel, its commands and keys
    RegisterKeyCommands(app, w);
    RegisterMenuCommands(app, w);       // the menus' commands and opening logic
    RegisterViewsCommands(app, w);      // views, window sizes, full screen
    RegisterKaraokeCommands(app, w);    // subtitle panel and ticker, clone monitor
    RegisterDatabaseCommands(app);      // the song database's commands
    WireDatabaseWindow(app, w);         // the database window: ApriDB's load, its menu items, the exit's unload
    WireDatabaseEditing(app, w);        // its editors, mute frame and preview, built into each load
    WireLibraryImport(app, w);          // the import panel, the import window and its openers
    RegisterSongSettingsCommands(app, w);  // the save button, Ctrl+S, Ctrl+Q, N; the settings' controls
    WireMixerWindow(app, w);               // the mixer strip and master section
    WireChannelPanel(app, w);           // the channel detail panel and the channel pop-up's openers
    WirePreListen(app, w);              // the pre-listen panel, its button and its key commands
}

std::vector<std::string> EmptyHooks(const App& app) {
    HookCheck check;
    app.shell.hooks.Check(check);
    app.kar.tick.hooks.Check(check);
    app.seq.hooks.Check(check);
    app.media.hooks.Check(check);
    app.song.hooks.load->Check(check);
    app.song.hooks.playbackLock->Check(check);
    app.songset.hooks.Check(check);
    app.play.settings.Check(check);
    app.play.import.Check(check);
    app.lists.explorer.hooks.Check(check);
    app.core.derived.lockFiles.Check(check);
    return check.Empty();
}

Program::Program(App& app, ProgramSetup setup) : app_(app), setup_(std::move(setup)) {
    CoreState& core = app_.core;
    core.args = setup_.args;
    core.paths.ProgramFolder = setup_.programFolder;
    core.paths.ResFolder = setup_.resFolder;

    // The player's main window; the start-up sequence loads it with the
    // command line and it runs the shut-down when it closes.
    MainWindowFactory mainWindow;
    mainWindow.create = [this](App& a) -> std::unique_ptr<QWidget> {
        auto w = std::make_unique<shell::Mainw>(a);
        // The lyric stage lies under every control, so it goes in first.
        InstallLyricStage(*w, a);
        InstallMixerLocks(a, *w);  // its load reads the lock files onto the mixer
        if (setup_.watchCloseSignals) shell::WatchCloseSignals(*w);
        if (shell::AppShellCalls* calls = w->appCalls()) {
            calls->splash = [this](int progress, const std::string& text) {
                if (ui_) ui_->SetSplashStep(progress, text);
            };
            // Hand-offs go to the player only between the main window's load,
            // which hooks them, and the shut-down, which unhooks them: outside
            // that span there is no window to play a passed file in.
            calls->hookRemoteMessages = [this] { handoffsOpen_ = true; };
            calls->unhookRemoteMessages = [this] { handoffsOpen_ = false; };
        }
        return w;
    };
    mainWindow.load = [](QWidget& w, App& a) {
        auto& mainw = static_cast<shell::Mainw&>(w);
        mainw.SetCommandLine(a.core.args);
        mainw.Load(a.core.args);
        WireMainWindow(a, mainw);
        // Every upward hook must have an owner by now; a missing one is a
        // connection forgotten, shown where the performer's support looks.
        for (const std::string& name : EmptyHooks(a)) a.core.debug.Add("Wiring", "hook not installed: " + name);
        // So must every command of the menus, unless its owner is not built.
        for (const std::string& name : UnregisteredMenuCommands(a, MenuTable()))
            a.core.debug.Add("Wiring", "menu command not registered: " + name);
        for (const std::string& name : UnregisteredShortcutCommands(a))
            a.core.debug.Add("Wiring", "key command not registered: " + name);
    };
    ui_ = std::make_unique<QtStartupUi>(app_, std::move(mainWindow));

    auto clock = std::make_shared<platform::SteadyMonotonicClock>();
    keys_ = std::make_unique<platform::KeyStateTracker>();
    keys_->Install(QCoreApplication::instance());
    // The tracker outlives every use of the service: both end with the Program.
    core.services.keys = std::shared_ptr<platform::IKeyState>(keys_.get(), [](platform::IKeyState*) {});
    core.services.clock = clock;
    core.services.timers = std::make_shared<platform::QtTimerService>();
    core.services.wait = std::make_shared<platform::EventLoopBlockingWait>(
        *clock, [keys = core.services.keys] { return keys->QueryKey(platform::vk::Escape).down; });
    if (setup_.messages) {
        core.services.messages = setup_.messages;
    } else {
        QtStartupUi* ui = ui_.get();
        // Before the main window shows, a box stands on its own in the middle
        // of the screen: the splash steps aside while it is up (QtStartupUi).
        core.services.messages = std::make_shared<QtMessageBox>([ui]() -> QWidget* {
            if (ui->MainWindow() && ui->MainWindow()->isVisible()) return ui->MainWindow();
            return nullptr;
        });
    }

    if (!core.services.dialogs) core.services.dialogs = std::make_shared<QtDialogs>([ui = ui_.get()]() -> QWidget* { return ui->MainWindow(); });
    WireEngines(app_, setup_);

    // Hand-offs from later starts arrive on the event loop; only a checked,
    // existing song file is passed on.
    if (!setup_.handoffSocket.empty()) {
        instance_ = std::make_unique<platform::SingleInstance>(setup_.handoffSocket);
        App* appPtr = &app_;
        instance_->Listen([this, appPtr](const std::string& commandLine) {
            if (handoffsOpen_ && appPtr->core.services.passedFiles)
                ReceiveHandoff(*appPtr->core.services.passedFiles, commandLine);
        });
    }
}

Program::~Program() {
    instance_.reset();
    // The windows go before the services they use.
    ui_.reset();
    if (keys_) keys_->Uninstall();
    app_.core.services.keys.reset();
}

void Program::Start() {
    // The shortcut documents the menu opens live in the program folder; a
    // copy from an older build (another key map) is replaced.
    if (!setup_.generatedResFolder.empty() && !setup_.programFolder.empty())
        for (const std::string& error : platform::SeedChangedFiles(setup_.generatedResFolder, setup_.programFolder,
                                                                   {kShortcutDocumentEn, kShortcutDocumentIt}))
            app_.core.debug.Add("Program folder", error);
    ui_->ShowSplash();
    RunStartup(app_, *ui_);
}

shell::Mainw* Program::MainWindow() const {
    return static_cast<shell::Mainw*>(static_cast<QWidget*>(ui_->MainWindow()));
}

}  // namespace zv
