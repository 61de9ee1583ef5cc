/*
 * Connects the shell to Qt and to the playback code. AppShellCalls carries out the shell's
 * requests with Qt or with zv functions; those that depend on a callback or on the main window do
 * nothing until its owner has set it. InstallShellHooks fills app.shell.hooks with lambdas,
 * through which shell code such as EscStop reaches the playback. The lambdas refer to the App that
 * holds them, so App must stay in place as long as a hook can be called.
 */
#include "shell/ui/app_shell_calls.h"

#include "core/app.h"
#include "core/ui/input_helpers.h"
#include "core/ui/wait_window.h"
#include "karaoke/ui/chord_bar.h"
#include "karaoke/ui/display_tick_ui.h"
#include "karaoke/ui/kar_monitor.h"
#include "mixer/key_names.h"
#include "playback/crossfade.h"
#include "playback/fade.h"
#include "playback/mix_presets.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "playback/reading_desk.h"
#include "playback/running_order.h"
#include "playback/slider_locators.h"
#include "playback/transport.h"
#include "playback/ui/mainw_playback.h"
#include "playback/ui/mainw_stop_display.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "song/song_model.h"
#include "songlists/song_grid.h"
#include "synth/voice_names.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace zv::shell {

void AppShellCalls::SplashStep(int progress, const std::string& text) {
    // Calling an empty std::function throws std::bad_function_call, so a callback not set yet is
    // tested for and skipped, here and in the four methods below.
    if (splash) splash(progress, text);
}
void AppShellCalls::HookRemoteMessages() {
    if (hookRemoteMessages) hookRemoteMessages();
}
void AppShellCalls::UnhookRemoteMessages() {
    if (unhookRemoteMessages) unhookRemoteMessages();
}
void AppShellCalls::ApplyMainLayout() {
    if (applyMainLayout) applyMainLayout();
}
void AppShellCalls::RecreateSongGrid() {
    if (recreateSongGrid) recreateSongGrid();
}
void AppShellCalls::ShowWaitWindow(const std::string& title, const std::string& subtitle) {
    zv::ShowWaitWindow(title, subtitle, WaitWindowAction::Show);
}
void AppShellCalls::FillCoverCombo() {
    auto* combo = mainWindow ? mainWindow->findChild<QComboBox*>("ComboCover") : nullptr;
    if (!combo) return;
    // Cleared first, so a repeated call does not double the entries; an item's index then equals
    // its position in CoverComboTexts.
    combo->clear();
    for (const std::string& name : CoverComboTexts(app_)) combo->addItem(QString::fromStdString(name));
}
void AppShellCalls::InitKeySignatureNames() { zv::InitKeySignatureNames(app_); }
void AppShellCalls::BuildVoiceNameTables() { zv::BuildVoiceNameTables(app_); }
// Without zv:: the name would find this member, which would call itself without end.
void AppShellCalls::UnhookMouseWheel() { zv::UnhookMouseWheel(); }

void AppShellCalls::QuitApplication() {
    // Queued, so an exit asked during start-up ends the loop once it runs.
    if (QCoreApplication* a = QCoreApplication::instance())
        QMetaObject::invokeMethod(a, &QCoreApplication::quit, Qt::QueuedConnection);
}

void AppShellCalls::MinimizeMainWindow() {
    if (mainWindow) mainWindow->showMinimized();
}

bool AppShellCalls::OpenUrl(const std::string& url) {
    // Strict parsing turns malformed text into an invalid URL instead of repairing it. QUrl lowers
    // the case of the scheme, so HTTPS passes as well, while http, file and text without a scheme
    // return false.
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    // Only web pages: nothing that names a local program or file.
    if (!u.isValid() || u.scheme() != "https") return false;
    return QDesktopServices::openUrl(u);
}

std::string AppShellCalls::FindRemoteHelpProgram() {
    return QStandardPaths::findExecutable(kRemoteHelpProgram).toStdString();
}

std::string AppShellCalls::StartProgram(const std::string& path) {
    // Empty text means started. The path goes in whole with an empty argument list, so blanks in
    // it do not split it into arguments.
    if (QProcess::startDetached(QString::fromStdString(path), {})) return {};
    return "the program could not be started";
}

void AppShellCalls::KaraMon() {
    // qobject_cast gives null both for no window and for a window that is not a Mainw; nothing
    // happens then.
    if (auto* w = qobject_cast<Mainw*>(mainWindow)) ToggleKarMonitor(*w, app_);
}

bool AppShellCalls::KarMonitorChordBarVisible() {
    auto* w = qobject_cast<Mainw*>(mainWindow);
    return w && zv::KarMonitorChordBarVisible(*w);
}

// The picture fills the lyric area itself; the margins are the surface's.
void AppShellCalls::SetMainPicture(const std::string& songPicture, int /*margin*/, int /*left*/) {
    ShowMainPicture(app_, songPicture);
}

void InstallShellHooks(App& app) {
    ShellHooks& h = app.shell.hooks;
    h.LoadNextInList = [&app] { zv::LoadNextInList(app); };
    h.RunDeferredLoadNext = [&app] { zv::RunDeferredLoadNext(app); };
    h.LoadFromList = [&app] { zv::loadFromList(app); };
    h.NothingFollows = [&app] { return app.play.NothingFollows(); };
    // The running order's stop: a fade ends, the song stops, the reading desks go.
    h.StopSong = [&app] {
        zv::StopFade(app);
        zv::StopSong(app);
        HideReadingDesks(app);
    };
    h.IsAnythingPlaying = [&app] { return zv::IsAnythingPlaying(app); };
    h.CommitSliderSeek = [&app] { zv::CommitSliderSeek(app); };
    h.ClearSongsForOptions = [&app] {
        // The tick reads these: rewrite them under the playback mutex.
        PlaybackLock lock(app.seq);
        // The five writes share one lock, released when the lambda ends, so a tick that takes the
        // same lock sees the old song or none, not a mix of both.
        app.seq.peers.CurrentSongId = 0;
        app.seq.CurrentSongFile.clear();
        app.play.CurrentSong = {};
        app.play.NextSong = {};
        // The count alone drops to zero here; the song's stored events are not cleared by this
        // line.
        app.song.EvCount = 0;
    };
    h.MixNow = [&app](bool manual) { zv::Mix_now(app, manual); };
    h.SelectMixPreset = [&app](int index) { zv::SelectMixPreset(app, index); };
    h.IsManualMix = [&app] { return app.mix.IsManualMix; };
}

void InstallShellWindow(App& app, Mainw& w) {
    (void)w;
    // InstallShellHooks does not set this hook, so both installers have to run before the shell
    // can open a song list through it.
    app.shell.hooks.OpenSongList = [&app](int list) { zv::OpenSongList(app, list); };
}

}  // namespace zv::shell
