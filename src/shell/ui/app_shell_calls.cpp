#include "shell/ui/app_shell_calls.h"

#include "core/app.h"
#include "core/helpers.h"
#include "core/lock_files.h"
#include "core/options.h"
#include "core/ui/wait_window.h"
#include "sequencer/sequencer.h"
#include "media/audio_song.h"
#include "media/audio_startup.h"
#include "media/video/video_engine.h"
#include "platform/audio/audio_player.h"
#include "playback/crossfade.h"
#include "playback/fade.h"
#include "playback/reading_desk.h"
#include "playback/mix_presets.h"
#include "playback/running_order.h"
#include "playback/slider_locators.h"
#include "playback/transport.h"
#include "song/song_load.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"
#include "karaoke/display_tick.h"
#include "karaoke/main_layout.h"
#include "karaoke/ui/display_tick_ui.h"
#include "media/video/video_songs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <mutex>

namespace zv::shell {

void AppShellCalls::SplashStep(int progress, const std::string& text) {
    if (splash) splash(progress, text);
}
void AppShellCalls::HookRemoteMessages() {
    if (hookRemoteMessages) hookRemoteMessages();
}
void AppShellCalls::UnhookRemoteMessages() {
    if (unhookRemoteMessages) unhookRemoteMessages();
}
void AppShellCalls::SetDefaultOptions() { zv::SetDefaultOptions(app_); }
bool AppShellCalls::SaveOptions() { return zv::SaveOptions(app_); }
void AppShellCalls::ApplyMainLayout() {
    if (applyMainLayout) applyMainLayout();
}
void AppShellCalls::RecreateSongGrid() {
    if (recreateSongGrid) recreateSongGrid();
}
void AppShellCalls::RealTimeProcessingOff() {
    if (app_.media.Amp3dj) app_.media.Amp3dj->SetRealTimeProcessing(false);
}
void AppShellCalls::ShowWaitWindow(const std::string& title, const std::string& subtitle) {
    zv::ShowWaitWindow(title, subtitle, WaitWindowAction::Show);
}
void AppShellCalls::MIDIFile_ResetFlag() { app_.song.handleMidi.MIDIFile1->ResetFlag = true; }
void AppShellCalls::MIDIFile_Clear() { app_.song.handleMidi.MIDIFile1->Clear(); }
void AppShellCalls::LoadHandleMidi() { ReloadMidiFileForm(app_); }
void AppShellCalls::InitAudioPlayers() { zv::InitAudioPlayers(app_); }
void AppShellCalls::ShutdownAudio() { zv::ShutdownAudio(app_); }
void AppShellCalls::FillCoverCombo() {
    auto* combo = mainWindow ? mainWindow->findChild<QComboBox*>("ComboCover") : nullptr;
    if (!combo) return;
    combo->clear();
    for (const std::string& name : CoverComboTexts(app_)) combo->addItem(QString::fromStdString(name));
}
void AppShellCalls::SelectMixPreset(int index) { zv::SelectMixPreset(app_, index); }
void AppShellCalls::LayoutVideoWindow(int mode) { zv::LayoutVideoWindow(app_, mode); }
void AppShellCalls::MarkLyricRowDirty(int row) {
    if (row >= 0 && row < 4) SetKarRowDirty(app_.song.lyric, row, true);
}
void AppShellCalls::LoadNextInList() { zv::LoadNextInList(app_); }
void AppShellCalls::RunDeferredLoadNext() { zv::RunDeferredLoadNext(app_); }
void AppShellCalls::loadFromList() { zv::loadFromList(app_); }
void AppShellCalls::CommitSliderSeek() { zv::CommitSliderSeek(app_); }
void AppShellCalls::Mix_now(bool manual) { zv::Mix_now(app_, manual); }
bool AppShellCalls::NothingFollows() { return app_.play.NothingFollows(); }
bool AppShellCalls::IsAnythingPlaying() { return zv::IsAnythingPlaying(app_); }
void AppShellCalls::LoadChannelDevices() { zv::LoadChannelDevices(app_); }
void AppShellCalls::LoadLockStates() { zv::LoadLockStates(app_); }
void AppShellCalls::ClearLyricLines() { zv::ClearLyricLines(app_.song); }
void AppShellCalls::ListMidiOutDevices() { zv::ListMidiOutDevices(app_.seq); }
void AppShellCalls::OpenMidiOutputs() { zv::OpenMidiOutputs(app_); }
void AppShellCalls::CheckThreadTimer() { zv::CheckThreadTimer(app_); }
void AppShellCalls::StopClock() { zv::StopClock(app_.seq); }
void AppShellCalls::SilenceAll() { zv::SilenceAll(app_.seq); }
void AppShellCalls::LoadAudio(const std::string& path) { zv::LoadAudio(app_, path); }
void AppShellCalls::LoadSong(const std::string& path, bool secondTrack, bool /*reserve*/) {
    zv::LoadSong(app_, path, /*loadOnly=*/false, secondTrack);
}
void AppShellCalls::CloseMidiDevices() { zv::CloseMidiDevices(app_.seq); }
void AppShellCalls::RunShutdownHooks() { RunGuardedSteps(app_, app_.core.hooks.shutdownSteps); }
void AppShellCalls::DeleteTempFiles() { zv::DeleteTempFiles(app_.core.paths); }

void AppShellCalls::QuitApplication() {
    // Queued, so an exit asked during start-up ends the loop once it runs.
    if (QCoreApplication* a = QCoreApplication::instance())
        QMetaObject::invokeMethod(a, &QCoreApplication::quit, Qt::QueuedConnection);
}

// The running order's stop: a fade ends, the song stops, the reading desks go.
void AppShellCalls::StopSong() {
    zv::StopFade(app_);
    zv::StopSong(app_);
    HideReadingDesks(app_);
}

void AppShellCalls::ClearSongsForOptions() {
    // The tick reads these: rewrite them under the playback mutex.
    PlaybackLock lock(app_.seq);
    app_.seq.peers.CurrentSongId = 0;
    app_.seq.CurrentSongFile.clear();
    app_.play.CurrentSong = {};
    app_.play.NextSong = {};
    app_.song.EvCount = 0;
}

void AppShellCalls::MinimizeMainWindow() {
    if (mainWindow) mainWindow->showMinimized();
}

bool AppShellCalls::FileExists(const std::string& path) { return zv::FileExists(app_.core, path); }

bool AppShellCalls::OpenUrl(const std::string& url) {
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    // Only web pages: nothing that names a local program or file.
    if (!u.isValid() || u.scheme() != "https") return false;
    return QDesktopServices::openUrl(u);
}

std::string AppShellCalls::FindRemoteHelpProgram() {
    return QStandardPaths::findExecutable(kRemoteHelpProgram).toStdString();
}

std::string AppShellCalls::StartProgram(const std::string& path) {
    if (QProcess::startDetached(QString::fromStdString(path), {})) return {};
    return "the program could not be started";
}

// The lyric display and the video windows.
void AppShellCalls::SetupVideoWindows() { zv::SetupVideoWindows(app_); }
void AppShellCalls::SetDisplayTickInterval(int ms) { SetTimerLedInterval(app_, ms); }
void AppShellCalls::KaraMon() {
    if (auto* w = qobject_cast<Mainw*>(mainWindow)) ToggleKarMonitor(*w, app_);
}
bool AppShellCalls::KarMonitorVisible() { return app_.kar.monitor.KarMonVisible; }
bool AppShellCalls::KarMonitorChordBarVisible() {
    auto* w = qobject_cast<Mainw*>(mainWindow);
    return w && zv::KarMonitorChordBarVisible(*w);
}
void AppShellCalls::RedrawLyrics() { zv::RedrawLyrics(app_); }
void AppShellCalls::ResetLyricLines() { zv::ResetLyricLines(app_); }
void AppShellCalls::ApplyCustomLyricFont() { zv::ApplyCustomLyricFont(app_); }
void AppShellCalls::LayoutMainPanels() { zv::LayoutMainPanels(app_); }
void AppShellCalls::ApplyLyricFontSize() { zv::ApplyLyricFontSize(app_); }

}  // namespace zv::shell
