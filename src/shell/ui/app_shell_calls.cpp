#include "shell/ui/app_shell_calls.h"

#include "core/app.h"
#include "core/helpers.h"
#include "core/lock_files.h"
#include "core/options.h"
#include "sequencer/sequencer.h"
#include "media/audio_song.h"
#include "song/song_load.h"
#include "shell/shell.h"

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

void AppShellCalls::StopSong() { zv::StopSong(app_); }

void AppShellCalls::ClearSongsForOptions() {
    // The tick reads these: rewrite them under the playback mutex.
    std::lock_guard<std::mutex> lock(app_.seq.playbackMutex);
    app_.seq.peers.CurrentSongId = 0;
    app_.seq.CurrentSongFile.clear();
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

}  // namespace zv::shell
