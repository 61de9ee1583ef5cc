/*
 * Plays a video as two halves kept together: the sound on slot 0 of the video object, and the
 * pictures either from that object or, with VideoOnDirectX on, from separate graphs. LoadVideoSong
 * and LoadSongVideo open a file and pass on to ShowVideoOutputs, which arranges the windows,
 * starts playback through StartVideoOutputs and then jumps to the start locator through SeekVideo.
 * TickLock keeps steps, seeks and starts apart: a step or a start gives up when it is held, a seek
 * goes ahead. RegisterVideoHooks fills the object, clock and source in app.video that the others
 * work with.
 */
#include "media/video/video_songs.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "core/rounding.h"
#include "media/audio_controls.h"
#include "media/audio_song.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "media/video/video_engine.h"
#include "media/video/video_state.h"
#include "platform/video/ffmpeg_log.h"
#include "song/song_entry.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_hooks.h"
#include "song/song_load.h"
#include "song/song_model.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace zv {

namespace {

constexpr int kSlot = 0;
constexpr const char* kLoadingVideo = " Loading Video... ";
constexpr const char* kNotSupported = "Not supported file";

// The main window's and the monitor's sides; either may be missing (engine
// runs without windows, start-up before the windows exist, the monitor before
// its first opening): a missing window shows nothing and reads as empty.
void Show(App& app, VideoControl control, bool shown) {
    if (IVideoMainSide* m = app.video.mainSide) m->SetVisible(control, shown);
}
void SetLabel(App& app, VideoLabel label, const std::string& text) {
    if (IVideoMainSide* m = app.video.mainSide) m->SetLabel(label, text);
}
std::string Label(App& app, VideoLabel label) {
    IVideoMainSide* m = app.video.mainSide;
    return m ? m->Label(label) : std::string();
}
void WaitPointer(App& app, bool on) {
    if (IVideoMainSide* m = app.video.mainSide) m->SetWaitPointer(on);
}
QSize MainInnerSize(App& app) {
    IVideoMainSide* m = app.video.mainSide;
    return m ? m->InnerSize() : QSize();
}
// True also means that monitorSide is set, so callers use the pointer without testing it again.
bool MonitorShown(App& app) {
    IVideoMonitorSide* m = app.video.monitorSide;
    return m && m->KarMonVisible();
}

// The audio lyric sync marked not loaded, its timed lines erased.
void ResetAudioLyricSync(LyricState& l) {
    l.SyncLoaded = 0;
    l.TimedLyricText.clear();
    l.TimedLyricStart.clear();
    l.TimedLyricEnd.clear();
}

// Next syllable, current sync line and current lyric line back to the start.
void ResetAudioLyricCursor(LyricState& l) {
    l.SyncNextSyllable = 0;
    l.SyncCurLine = 0;
    l.KarCurLine = 0;
}

// The number a label's text starts with (as a leading numeric read does):
// optional sign, digits, one decimal point; 0 when there is none.
double LeadingNumber(const std::string& text) {
    // For " 120.5 x", i stops at 1 and j at the second space, so "120.5" is converted. "1.2.3"
    // ends at the second point and gives 1.2; "N/D", which a video load writes into LblTempo, has
    // no digits and gives 0.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    bool dot = false, digits = false;
    for (; j < text.size(); ++j) {
        // isdigit is undefined for negative values, which a plain char can hold for non-ASCII
        // text, hence the cast.
        const unsigned char c = static_cast<unsigned char>(text[j]);
        if (std::isdigit(c)) digits = true;
        else if (c == '.' && !dot) dot = true;
        else break;
    }
    return digits ? std::strtod(text.substr(i, j - i).c_str(), nullptr) : 0.0;
}

// Hides antvideo and the tablet (which stays when it has its own place).
void ShowVideoBox(App& app, bool shown) {
    Show(app, VideoControl::antvideo, shown);
    if (app.core.opt.TabletPosMode != 2) Show(app, VideoControl::CommandTablet, shown);
}

// A slot that already plays is sent back to 0 instead of being started a second time; a paused or
// stopped one goes through Play.
void StartSound(IVideoObject& vo) {
    if (vo.GetState(kSlot) == 1) vo.SetPosition(kSlot, 0);
    else vo.Play(kSlot);
}

// Takes TickLock with a compare-exchange instead of waiting for it, so a step that arrives during
// another is dropped and not queued. A playing slot is paused around the step and resumed; one
// that is not playing stays that way.
void Step(App& app, bool forward) {
    bool expected = false;
    if (!app.seq.TickLock.compare_exchange_strong(expected, true)) return;  // a step or seek is running
    if (IVideoObject* vo = app.video.videoObject) {
        auto step = [&] { forward ? vo->StepForward(kSlot) : vo->StepBack(kSlot); };
        if (vo->GetState(kSlot) == 1) {
            vo->Pause(kSlot);
            step();
            vo->Resume(kSlot);
        } else {
            step();
        }
        // The slot decides how far a step goes, so the graphs are moved to the position it reports
        // afterwards, which keeps pictures and sound at the same place.
        if (app.core.opt.VideoOnDirectX) SetVideoPosition(app, vo->GetPosition(kSlot), true, true);
    }
    // Released by hand, not by a guard: a return added between the exchange and this line would
    // leave the lock set, and later steps and starts would be dropped.
    app.seq.TickLock.store(false);
}

}  // namespace

// For example 7000 becomes 5000, -7000 becomes -5000 and 300 stays 300.
int VideoDelayOf(int optionValue) { return std::clamp(optionValue, -5000, 5000); }

void StartVideoOutputs(App& app, int mode) {
    IVideoObject* vo = app.video.videoObject;
    const bool graphs = app.core.opt.VideoOnDirectX;
    // The loop on the graphs starts no sound, so there is nothing to delay against and
    // VideoDelayMs plays no part here.
    if (mode == -1) {
        if (graphs) PlayVideoGraphs(app, true, true, 0);
        else if (vo) vo->PlayLoop(kSlot, 0, -1, -1);
        return;
    }
    if (mode != 0) return;
    // No wait is needed when the video object shows its own pictures: SetupVideoWindows has given
    // it the delay through SetDelay, except in SafeMode.
    if (!graphs) {
        if (vo) StartSound(*vo);
        return;
    }
    // A positive delay holds the sound back, a negative one the pictures. With 300 the graphs
    // start, 300 ms pass and the sound follows; with -300 the sound starts first and the graphs
    // come 300 ms later. With 0 the graphs start and the sound follows without a wait.
    const int delay = VideoDelayOf(app.core.opt.VideoDelayMs);
    if (delay >= 0) {
        PlayVideoGraphs(app, true, true, 0);
        if (delay > 0) BlockingWait(app.core.services, delay, false);
        if (vo) StartSound(*vo);
    } else {
        if (vo) StartSound(*vo);
        BlockingWait(app.core.services, -delay, false);
        PlayVideoGraphs(app, true, true, 0);
    }
}

void VideoForward(App& app) { Step(app, true); }
void VideoRewind(App& app) { Step(app, false); }

void SeekVideo(App& app, std::int64_t ms) {
    TickLockGuard lock(app.seq);
    if (IVideoObject* vo = app.video.videoObject) {
        // Only a playing slot is paused and resumed around the jump; resuming in the other case
        // would start a video that the user had paused or stopped.
        if (vo->GetState(kSlot) == 1) {
            vo->Pause(kSlot);
            vo->SetPosition(kSlot, ms);
            vo->Resume(kSlot);
        } else {
            vo->SetPosition(kSlot, ms);
        }
    }
    // The graphs get the requested time itself, not one read back from the slot as in Step, and
    // they are moved even when there is no video object.
    if (app.core.opt.VideoOnDirectX) SetVideoPosition(app, ms, true, true);
}

void StopVideo(App& app) {
    // During a crossfade nothing below runs: the boxes stay visible and the reload mark is not
    // touched.
    if (app.seq.IsMixing.load()) return;
    if (app.core.opt.VideoOnDirectX) {
        StopVideoGraphs(app, true, true);
        ReleaseVideo(app);
    }
    if (IVideoObject* vo = app.video.videoObject) {
        vo->Stop(kSlot);
        vo->Close(kSlot);
    }
    ShowVideoBox(app, false);
    // The slot has been closed, so a video song has to be loaded again before its next play. A
    // background video behind another kind of song sets no mark, because SongKind is not
    // kKindVideo then.
    if (app.media.SongKind == kKindVideo) app.video.VideoStateFlags[1] = -1;
}

void SetupVideoWindows(App& app) {
    VideoState& v = app.video;
    const Settings& o = app.core.opt;
    const QSize inner = MainInnerSize(app);
    // Done before the test for the video object, so the box fills the window even without one, and
    // before InnerSize is read below, so the attached size is the new one.
    if (v.antvideo) v.antvideo->SetBoxGeometry(QRect(QPoint(0, 0), inner));
    IVideoObject* vo = v.videoObject;
    if (!vo) return;
    if (!o.OnlyExtVideo && !o.VideoOnDirectX && v.antvideo) {
        const QSize s = v.antvideo->InnerSize();
        vo->AttachWindow(kSlot, 0, v.antvideo, 0, 0, s.width(), s.height());
    }
    if (!o.NoSecondVideo && !o.VideoOnDirectX && v.PictureVideo) {
        const QSize s = v.PictureVideo->InnerSize();
        vo->AttachWindow(kSlot, 1, v.PictureVideo, 0, 0, s.width(), s.height());
    }
    vo->SetRenderMode(kSlot, app.media.SafeMode ? 3 : 5);
    if (!o.VideoOnDirectX) vo->KeepAspect(kSlot, o.RatioVideo);
    vo->SetAudioDevice(kSlot, o.AudioDevice);
    // With the graphs on, the delay is made by the wait in StartVideoOutputs, so it is not given
    // to the object as well.
    if (!app.media.SafeMode && !o.VideoOnDirectX) vo->SetDelay(kSlot, VideoDelayOf(o.VideoDelayMs));
}

void LoadVideoSong(App& app, const std::string& path, bool keepSettings) {
    VideoState& v = app.video;
    const Settings& o = app.core.opt;
    // [0] is set for the whole load and cleared on every way out; the wait
    // pointer never outlives the load.
    struct Exit {
        // Declared outside the try block, so its destructor runs after the catch handler too, and
        // the flag is still -1 while a failure is being reported.
        App& app;
        bool waitPointer = false;
        ~Exit() {
            if (waitPointer) WaitPointer(app, false);
            app.video.VideoStateFlags[0] = 0;
        }
    } exit{app};
    v.VideoStateFlags[0] = -1;

    // 1. A missing file changes nothing: the playing song plays on.
    if (!FileExists(app.core, path)) {
        ShowStatus(app.core.services, FileNotFoundText(app, path));
        return;
    }
    // Shared by a refused file and by an exception. By then the earlier song may already be
    // stopped, so the mark in [1] makes the next play load the file again.
    auto failed = [&] {
        ShowStatus(app.core.services, kNotSupported);
        v.VideoStateFlags[1] = -1;
    };
    try {
        const SongLoadHooks& steps = *app.song.hooks.load;
        IVideoObject* vo = v.videoObject;
        // 2.
        RunLoadStep(steps.UpdateListStopsAfterSong);
        app.song.MuteMelodyChannel = AskLoadStep(steps.SongListMelody, false) ? -1 : 0;
        // 3. The stop of the playing song sees kind 3, so it marks this one
        // for loading again before its play.
        app.media.SongKind = kKindVideo;
        RunLoadStep(steps.StopSong);
        app.media.CurrentDeck = 0;
        if (MonitorShown(app)) app.video.monitorSide->ShowPictureVideo();
        // 4.
        app.media.AudioStartMs = 0;
        app.media.AudioFilePath = path;
        // 5. The MIDI state the displays read.
        Show(app, VideoControl::ImageCDG, false);
        app.seq.peers.CdgPresent = false;
        app.media.IsWavSong = false;
        {
            // The playback thread reads these values, so the position, the beat counters and the
            // event list are reset under one lock and are not seen half cleared. The block ends
            // the lock before the window calls that follow.
            PlaybackLock lock(app.seq);
            SequencerState& q = app.seq;
            app.song.TicksPerMsFile = 0.0;
            q.BarCounter = 0;
            q.BeatInBar = 0;
            q.TickFactor = 1.0;
            ClearSongEvents(app.song);
            q.NextBeatTick = 0.0;
            q.TicksPerBeat = 0.0;
        }
        // TickFactor was just set to 1.0, so the number in LblTempo passes through unscaled: "120"
        // reads as 120, and "N/D" left by an earlier video as 0.
        SetLabel(app, VideoLabel::LbLtempo2,
                      std::to_string(integerPart(LeadingNumber(Label(app, VideoLabel::LblTempo)) * app.seq.TickFactor.load())));
        // 6.
        WaitPointer(app, true);
        exit.waitPointer = true;
        SetLabel(app, VideoLabel::LabelSave, kLoadingVideo);
        Show(app, VideoControl::LabelSave, true);
        // Opening the file comes next and keeps this thread busy, so the text has to be painted
        // now to be seen during the load.
        if (app.video.mainSide) app.video.mainSide->RefreshStatus();
        // 7, 8. A failure of the views alone leaves them closed; one of the
        // sound ends the load.
        if (o.VideoOnDirectX) OpenVideo(app, path, v.antvideo, v.PictureVideo, true, true);
        // A missing video object counts as a failed load. The graphs were opened before the sound,
        // so they have to be released here, or pictures would stay open for a song that did not
        // load.
        if (!vo || vo->Load(kSlot, path) != 0) {
            if (o.VideoOnDirectX) ReleaseVideo(app);
            Show(app, VideoControl::LabelSave, false);
            failed();
            return;
        }
        // 9, 10. The song's stored settings (unless the load keeps them),
        // then its equaliser unless the equaliser is locked.
        if (!keepSettings && app.media.hooks.LoadMediaSongParameters) app.media.hooks.LoadMediaSongParameters();
        // o refers to the live settings, so this takes AudioVol as it stands after the hook for
        // the song's stored parameters has run.
        SetPlayerVolume(app, kSlot, o.AudioVol);
        if (!app.core.derived.lockFiles.LockEq && app.media.hooks.RestoreEqSliders) app.media.hooks.RestoreEqSliders();
        app.media.PreloadedNextAudio = false;
        app.media.PreloadedPath.clear();
        // 11.
        Show(app, VideoControl::LabelSave, false);
        Show(app, VideoControl::Slider2ndTrk, false);
        WaitPointer(app, false);
        // Cleared because the pointer is already back to normal; Exit then resets the flag alone.
        exit.waitPointer = false;
        // 12.
        SetLabel(app, VideoLabel::TotMillsc, platform::FormatLengthText(vo->GetLength(kSlot)));
        SetLabel(app, VideoLabel::LblTempo, "N/D");
        app.media.AudioLengthMs = vo->GetVideoLength(kSlot);
        // 13.
        SongEntry* song = app.media.hooks.CurrentSong ? &app.media.hooks.CurrentSong() : nullptr;
        std::string title;
        // An ID of 0 means that the entry has no library row: the title then comes from the file
        // name, the entry is given the path, and CmdSaveVirtually is switched off further down.
        if (song && song->ID != 0) {
            title = song->Title;
        } else {
            title = FileNameFromPath(path, false);
            if (song) song->File = path;
        }
        SetLabel(app, VideoLabel::LabelTitle, title);
        // 14.
        // 15.
        if (o.Autostart == 1) ShowVideoOutputs(app, 0);
        // 16.
        if (IVideoMainSide* m = v.mainSide) m->SetVocalRemoverSlider(app.media.VocalRemoverLevel);
        SetVocalRemover(app, kSlot, app.media.VocalRemoverLevel);
        RunLoadStep(steps.ShowLocatorButtons);
        // 17. Author and interpreter as the song's library row gave them.
        const MediaHooks& mh = app.media.hooks;
        const std::string interpreter = mh.SongInterpreter ? mh.SongInterpreter() : std::string();
        SetLabel(app, VideoLabel::LabelAuthor, mh.SongAuthor ? mh.SongAuthor() : std::string());
        SetLabel(app, VideoLabel::LabelInterpreter, interpreter);
        SetLabel(app, VideoLabel::LabelCurrent, interpreter + " - " + title);
        if (IVideoMainSide* m = v.mainSide) m->SetSaveVirtuallyEnabled(song && song->ID != 0);
    } catch (const std::exception&) {
        // 18.
        failed();
    }
}

void ShowVideoOutputs(App& app, int mode) {
    // 1.
    if (app.seq.TickLock.load()) return;
    VideoState& v = app.video;
    const Settings& o = app.core.opt;
    IVideoMainSide* main = v.mainSide;
    // Set when the video runs behind another song. That song's lyrics are then kept, and VideoASSt
    // chooses where the lyric strip appears.
    const bool background = app.shell.view.VideoBackgroundActive;
    // 2.
    if (!o.OnlyExtVideo) ShowVideoBox(app, true);
    // 3. Values outside 0..3 leave the strips as they are.
    if (background && o.VideoASSt >= 0 && o.VideoASSt <= 3) {
        // VideoASSt 0 shows the strip in both windows, 1 on the monitor alone, 2 in the main
        // window alone and 3 in neither.
        if (v.monitorSide) v.monitorSide->SetLyricStripVisible(o.VideoASSt == 0 || o.VideoASSt == 1);
        Show(app, VideoControl::PictureLogVid, o.VideoASSt == 0 || o.VideoASSt == 2);
    }
    // 4.
    Show(app, VideoControl::ImageCDG, false);
    if (!o.VideoOnDirectX && v.antvideo) v.antvideo->SetBoxGeometry(QRect(QPoint(0, 0), MainInnerSize(app)));
    // Read after the box was placed, because the strip width here and the picture band at the end
    // are computed from the new size.
    const QSize box = v.antvideo ? v.antvideo->InnerSize() : QSize();
    if (main) main->SetLyricStripWidth(box.width());
    // 5.
    StartVideoOutputs(app, mode);
    // 6.
    MarkSongPlayed(app);
    app.seq.peers.IsPaused = false;
    app.media.CdgShown = 0;
    // 7.
    if (main && !main->ListLocked()) {
        // An unlocked list makes room for the video, and the chord bar is laid out after it is
        // gone. A locked list stays, and the bar keeps its place.
        main->SetVisible(VideoControl::FrameList, false);
        main->LayoutChordBar();
    }
    if (main) main->RedrawMixer();
    if (!app.media.LogoAlreadyHidden) {
        Show(app, VideoControl::ImageLogo, false);
        Show(app, VideoControl::Logo2, true);
    }
    // 8.
    if (!background) ClearSongLyrics(app);
    // Unlike the clearing of the lyrics above, this also happens for a background video.
    ResetAudioLyricSync(app.song.lyric);
    // 9.
    if (const std::int64_t start = StartLocatorMs(app); start != 0) SeekVideo(app, start);
    // 10.
    if (!o.VideoOnDirectX && v.videoObject)
        v.videoObject->SetWindowRect(kSlot, 0, 0, VideoBandTop(box.height()), box.width(),
                                     VideoBandHeight(box.height()));
    // 11 (the played-songs log entry comes with the log).
    ResetAudioLyricCursor(app.song.lyric);
}

void LoadSongVideo(App& app, const std::string& path) {
    VideoState& v = app.video;
    const Settings& o = app.core.opt;
    // 1.
    if (!FileExists(app.core, path)) return;
    // 2.
    SetLabel(app, VideoLabel::LabelSave, kLoadingVideo);
    Show(app, VideoControl::LabelSave, true);
    // 3. On the graphs the pictures have no sound to follow: they run on the
    // monotonic clock and loop through the end event. On the video object
    // slot 0 belongs to the video, silenced.
    if (o.VideoOnDirectX) {
        // Set before ShowVideoOutputs starts the graphs, so that they do not follow slot 0 from
        // the start. If the file cannot be opened, the clock setting stays as it was.
        if (OpenVideo(app, path, v.antvideo, v.PictureVideo, true, true)) v.clockFromSlot0 = false;
    } else if (v.videoObject) {
        v.videoObject->Load(kSlot, path);
        // Muted after the load and before ShowVideoOutputs starts the slot, so the video's own
        // sound is not heard at the start.
        SetPlayerVolume(app, kSlot, 0);
    }
    // 4.
    if (MonitorShown(app)) app.video.monitorSide->ShowPictureVideo();
    // 5.
    ShowVideoOutputs(app, o.AssLoopVid ? -1 : 0);
    // 6.
    SetLabel(app, VideoLabel::LabelSave, "");
    Show(app, VideoControl::LabelSave, false);
    if (v.monitorSide) v.monitorSide->FormResize();
}

// Meant to run once per App: the services are created only where they are missing, but the two
// steps at the end are appended at every call and would then run twice.
void RegisterVideoHooks(App& app) {
    VideoState& v = app.video;
    if (!v.ownedVideoObject) {
        v.ownedVideoObject = MakeAudioVideoObject(app);
        // The raw pointer is what the rest of the code uses; it stays valid as long as
        // ownedVideoObject is not replaced. A pointer set by hand without an owned object is
        // overwritten here.
        v.videoObject = v.ownedVideoObject.get();
    }
    if (!v.ownedSlot0) {
        v.ownedSlot0 = MakeAudioSoundSlot(app);
        v.slot0 = v.ownedSlot0.get();
    }
    // A factory that is already set is kept, so a replacement source has to be put in place before
    // this call.
    if (!v.makeSource) v.makeSource = [] { return platform::MakeFfmpegVideoSource(); };
    if (!v.clock) v.clock = app.core.services.clock.get();
    HookLists& hooks = app.core.hooks;
    hooks.startupSteps.push_back({"FFmpeg messages", [](App& a) {
                                      // The clock is the start-up's: read it now, not at registration.
                                      if (!a.video.clock) a.video.clock = a.core.services.clock.get();
                                      platform::SetFfmpegMessages(a.core.derived.DxDebugMode);
                                  }});
    hooks.displayOptionSteps.push_back({"SetupVideoWindows", [](App& a) { SetupVideoWindows(a); }});
}

}  // namespace zv
