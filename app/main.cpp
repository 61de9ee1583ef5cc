// Zavora: desktop performance player.
//
// A second start hands its command line to the running copy and ends; the
// first start sets up the program folder and the services, runs the start-up
// sequence behind the splash and then the event loop.
#include "core/app.h"
#include "core/handoff.h"
#include "core/startup.h"
#include "core/ui/message_box.h"
#include "core/ui/forms.h"
#include "core/ui/startup_ui.h"
#include "media/audio_wiring.h"
#include "media/video/video_songs.h"
#include "platform/fonts.h"
#include "karaoke/display_tick.h"
#include "karaoke/ui/display_tick_ui.h"
#include "karaoke/ui/lyric_stage.h"
#include "playback/app_playback_peers.h"
#include "editor/locators.h"
#include "playback/app_sequencer_hooks.h"
#include "playback/app_song_load_hooks.h"
#include "playback/ui/mainw_sequencer_window.h"
#include "playback/crossfade.h"
#include "playback/mix_peers.h"
#include "playback/mix_presets.h"
#include "playback/ui/mainw_playback.h"
#include "playback/ui/mainw_stop_display.h"
#include "playback/ui/mix_controls.h"
#include "playback/ui/transport_controls.h"
#include "playback/running_order.h"
#include "sequencer/sequencer.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/time/blocking_wait.h"
#include "platform/time/monotonic_clock.h"
#include "platform/time/timer_service.h"
#include "shell/ui/app_shell_calls.h"
#include "shell/ui/mainw.h"
#include "shell/ui/signals.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace zv;
    const std::vector<std::string> rawArgs(argv + 1, argv + argc);
    const std::vector<std::string> args = platform::WithoutProgramFolderOption(rawArgs);

    // Another copy running: it gets the command line, this start ends
    // without opening a window.
    // Hand-offs go to the player only between the main window's load, which
    // hooks them, and the shut-down, which unhooks them: outside that span
    // there is no window to play a passed file in.
    bool remoteHooked = false;
    platform::SingleInstance instance(platform::HandoffSocketPath());
    if (instance.SendToRunning(platform::BuildHandoffCommandLine(args))) return 0;

    QApplication qapp(argc, argv);
    platform::ApplyFontSubstitutions();

    // The App is large (song tables); it lives on the heap for the whole run.
    auto app = std::make_unique<App>();
    CoreState& core = app->core;
    core.args = args;
    core.paths.ProgramFolder = platform::ResolveProgramFolder(rawArgs);
    core.paths.ResFolder = platform::InstalledResFolder();
    std::string folderError;
    if (!platform::PrepareProgramFolder(core.paths.ProgramFolder, core.paths.ResFolder, &folderError))
        core.debug.Add("Program folder", folderError);

    // Declared before the main window so both outlive it.
    auto clock = std::make_shared<platform::SteadyMonotonicClock>();
    platform::KeyStateTracker keyTracker;

    // The player's main window; the start-up sequence loads it with the
    // command line and it runs the shut-down when it closes.
    MainWindowFactory mainWindow;
    QtStartupUi* uiPtr = nullptr;
    mainWindow.create = [&uiPtr, &remoteHooked](App& a) -> std::unique_ptr<QWidget> {
        auto w = std::make_unique<shell::Mainw>(a);
        // The lyric stage lies under every control, so it goes in first.
        InstallLyricStage(*w, a);
        // SIGTERM, SIGINT, SIGHUP and the desktop's log-out close it properly.
        shell::WatchCloseSignals(*w);
        if (shell::AppShellCalls* calls = w->appCalls()) {
            calls->splash = [&uiPtr](int progress, const std::string& text) {
                if (uiPtr) uiPtr->SetSplashStep(progress, text);
            };
            calls->hookRemoteMessages = [&remoteHooked] { remoteHooked = true; };
            calls->unhookRemoteMessages = [&remoteHooked] { remoteHooked = false; };
        }
        // The debug console's key, as on every main window of the program.
        auto* debugKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D), w.get());
        debugKey->setContext(Qt::ApplicationShortcut);
        QWidget* parent = w.get();
        App* appPtr = &a;
        QObject::connect(debugKey, &QShortcut::activated, parent, [parent, appPtr] {
            auto* dbg = parent->findChild<FormDebug*>(QStringLiteral("FormDebug"), Qt::FindDirectChildrenOnly);
            if (!dbg) dbg = new FormDebug(*appPtr, parent);
            dbg->show();
            dbg->raise();
            dbg->Refresh();
        });
        return w;
    };
    mainWindow.load = [](QWidget& w, App& a) {
        auto& mainw = static_cast<shell::Mainw&>(w);
        mainw.SetCommandLine(a.core.args);
        mainw.Load(a.core.args);
        // The parts that act on the window's named controls, once they exist.
        InstallMainwPlayback(a, mainw);
        InstallMainwStopDisplay(a, mainw);  // the stop's idle display
        InstallSequencerWindow(a, mainw);   // the main window's steps of play and stop; the device menu
        InstallDisplayTick(mainw, a);
        ConnectTransportControls(a, mainw);
        InstallMixControls(a, mainw);
    };
    QtStartupUi ui(*app, std::move(mainWindow));
    uiPtr = &ui;
    keyTracker.Install(&qapp);
    // The tracker outlives every use of the service: both end with main().
    core.services.keys = std::shared_ptr<platform::IKeyState>(&keyTracker, [](platform::IKeyState*) {});
    core.services.clock = clock;
    core.services.timers = std::make_shared<platform::QtTimerService>();
    core.services.wait = std::make_shared<platform::EventLoopBlockingWait>(
        *clock, [keys = core.services.keys] { return keys->QueryKey(platform::vk::Escape).down; });
    core.services.messages = std::make_shared<QtMessageBox>([&ui]() -> QWidget* {
        if (ui.MainWindow() && ui.MainWindow()->isVisible()) return ui.MainWindow();
        return ui.Splash();
    });

    // Hand-offs from later starts arrive on the event loop; only a checked,
    // existing song file is passed on.
    App* appPtr = app.get();
    InstallAppPlaybackPeers(*app);  // the running order reaches the real engines
    app->mix.peers = std::make_shared<AppMixPeers>(*app);
    RegisterMixStartup(*app);
    InstallSequencerHooks(*app);     // audio players, CD+G, video, fades, reading desks
    InstallLocatorHooks(*app);       // bar-line locator jumps
    InstallSongLoadHooks(*app);      // the running order's steps of a MIDI load
    InstallKaraokeEngine(*app);      // lyric renderers, the reset observer, positions
    app->kar.tick.hooks.CheckAutoMix = [](App& a) { CheckAutoMix(a); };
    // The audio engine (silent on the null sink without a sound card), with
    // the GM port of MIDI songs sounding through it.
    WireAudio(*app);
    RegisterSequencerHooks(*app);   // the tick's copy of the options follows every load
    RegisterVideoHooks(*app);       // video object on slot 0, quiet FFmpeg, video windows
    core.services.passedFiles = std::make_shared<PlaybackPassedFileOpener>(*app);
    instance.Listen([appPtr, &remoteHooked](const std::string& commandLine) {
        if (remoteHooked && appPtr->core.services.passedFiles) ReceiveHandoff(*appPtr->core.services.passedFiles, commandLine);
    });

    ui.ShowSplash();
    RunStartup(*app, ui);
    const int rc = qapp.exec();
    keyTracker.Uninstall();
    return rc;
}
