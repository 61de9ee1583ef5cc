/*
 * Passes the crossfade's calls on to the free functions of the running order and the sequencer,
 * and to the audio player and video object held by app_.
 */
#include "playback/mix_peers.h"

#include "core/app.h"
#include "media/audio_song.h"
#include "playback/running_order.h"
#include "sequencer/sequencer.h"

namespace zv {

// The zv:: is needed: the bare name would find this member, which takes no argument.
void AppMixPeers::LoadNextInList() { zv::LoadNextInList(app_); }

void AppMixPeers::ReserveFollowingSong() { zv::ReserveFollowingSong(app_); }

void AppMixPeers::StopClockAndReset() { zv::StopClockAndReset(app_); }

void AppMixPeers::PlayerStop(int slot) {
    // Fetched at each call, so a missing player means no stop and one created later is used.
    if (auto* amp = app_.media.Amp3dj.get()) amp->Stop(slot);
}

void AppMixPeers::PlayerLeaveLoop(int slot) {
    if (auto* amp = app_.media.Amp3dj.get()) amp->LeaveLoop(slot);
}

void AppMixPeers::VideoStop(int slot) {
    if (IVideoObject* video = app_.video.videoObject) video->Stop(slot);
}

void AppMixPeers::LoadAudioLyrics(const std::string& path) { app_.media.peers->LoadAudioLyrics(path); }

void AppMixPeers::LoadPendingSecondTrackMidi() { zv::LoadPendingSecondTrackMidi(app_); }

void AppMixPeers::ShowMixMessage(const std::string& text, bool autoHide) {
    // The status line always hides after 3 s; the main window's wiring
    // replaces this with a label that can stay.
    (void)autoHide;
    ShowStatus(app_.core.services, text);
}

}  // namespace zv
