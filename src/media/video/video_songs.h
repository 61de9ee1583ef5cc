#pragma once
// Video songs and background videos: starting, stepping, seeking and stopping
// the pictures together with the sound of slot 0.

#include <cstdint>
#include <string>

namespace zv {

struct App;

// Places antvideo over the main window and, with the video object's
// pictures (VideoOnDirectX off), attaches the two boxes to it; render mode,
// aspect, device and delay of the video object. At the main window's load
// and after the display options.
void SetupVideoWindows(App& app);

// Loads a video song: slot 0 takes its sound, the views (VideoOnDirectX) or
// the video object its pictures; starts it when Autostart is 1. A missing
// file shows "File Not Found. -path", one that slot 0 cannot open "Not
// supported file" (and it is marked for loading again); both leave the
// playing song alone or stopped as it was. VideoStateFlags[0] is -1 for the
// duration of the call.
void LoadVideoSong(App& app, const std::string& path, bool keepSettings);

// Shows the video boxes and starts the video: mode 0 once with its sound,
// -1 looped; other modes show without starting. Nothing while TickLock is held.
void ShowVideoOutputs(App& app, int mode);

// The background video of a MIDI or audio song; a missing file is skipped
// silently. Its own sound is silenced.
void LoadSongVideo(App& app, const std::string& path);

// Installs the program's video object, slot 0 as the clock, the FFmpeg
// source and the monotonic clock, and registers the start-up step that
// quietens FFmpeg's messages and the display-options step SetupVideoWindows.
void RegisterVideoHooks(App& app);

// The start step of ShowVideoOutputs. mode -1: looped, without a separate
// sound start; 0: pictures and sound, in the order and with the wait that
// VideoDelayMs gives (the wait keeps windows painting and holds input back).
void StartVideoOutputs(App& app, int mode);
// One step of slot 0 (FastForwardMs); dropped while TickLock is held.
void VideoForward(App& app);
void VideoRewind(App& app);
// Always runs; TickLock is set for its duration and restored afterwards.
void SeekVideo(App& app, std::int64_t ms);
// Nothing during a crossfade; otherwise pictures and sound stop and close.
void StopVideo(App& app);

// VideoDelayMs as used: clamped to -5000..5000.
int VideoDelayOf(int optionValue);

}  // namespace zv
