#pragma once
// The picture engine of video songs and background videos: up to two views
// (main window, karaoke monitor) of one decoded file, muted; the sound plays on
// the audio engine's slot 0, and while it plays it is the pictures' clock.

#include <QtCore/QRect>

#include <cstdint>
#include <string>

namespace zv {

struct App;
class IVideoOutput;

// Opens path for the selected views. The main view exists unless OnlyExtVideo;
// the second only while the karaoke monitor is shown and NoSecondVideo is off.
// False (and nothing open) when the file cannot be read or has no pictures.
bool OpenVideo(App& app, const std::string& path, IVideoOutput* mainBox, IVideoOutput* secondBox, bool main,
               bool second);
// The video object's pictures (VideoOnDirectX off): the attached outputs (0
// antvideo, 1 PictureVideo; null when not attached) show path, following slot
// 0: they move while it plays and stand still otherwise. False when the file
// has no pictures or nothing is attached.
bool OpenVideoObjectViews(App& app, const std::string& path, IVideoOutput* output0, IVideoOutput* output1);
// Where an open output's picture goes inside its box (letterboxed when the
// aspect is kept); nothing for an output without video.
void SetVideoPictureRect(App& app, int output, const QRect& rect);
void SetVideoKeepAspect(App& app, bool keep);
void SetVideoSmoothScaling(App& app, bool smooth);
// The sound was moved to soundMs: the pictures show soundMs + the delay at once.
void FollowSoundPosition(App& app, std::int64_t soundMs);

// Starts the views with picture time ms.
void PlayVideoGraphs(App& app, bool main, bool second, std::int64_t ms);
void RunVideoGraphs(App& app, bool main, bool second);
void StopVideoGraphs(App& app, bool main, bool second);
// Picture time ms for every open view (both views always share one time).
void SetVideoPosition(App& app, std::int64_t ms, bool main, bool second);
// 2 running, 0 stopped or nothing open.
int GetVideoGraphState(const App& app);
void ReleaseVideo(App& app);
// 1: antvideo fills the main window and the picture the band from 12 % to
// 88 % of its height; 2: the monitor's picture fills PictureVideo.
void LayoutVideoWindow(App& app, int mode);
// The end of the pictures: both views restart at 0; the sound is not touched.
// generation identifies the opened file; an event of an older one is ignored.
void HandleVideoGraphEvent(App& app, std::uint64_t generation);

// The picture/sound offset of the video object (SetDelay): P = S + d.
void SetVideoDelay(App& app, std::int64_t d);

// One refresh of the views: works out the picture time and shows its frame.
// The display timer calls it; tests call it after moving their clocks.
void VideoTick(App& app);

// Top and height of the main picture band in a box of the given height.
int VideoBandTop(int height);
int VideoBandHeight(int height);

}  // namespace zv
