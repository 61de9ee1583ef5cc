#pragma once
// Call-outs from the song model to the layers above it (the sequencer, the
// display tick, the running order, the locator buttons). Each is a hook the
// wiring installs; a hook left empty is passed over, and the start-up check
// names it. A call-out that can fail throws; the song model catches it where
// the failure has a documented effect.

#include "core/hook_check.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <string>

namespace zv {

// The playback mutex, which the sequencer owns: the load and the save hold
// it while they rewrite or read the event table the tick plays from.
struct PlaybackLockHooks {
    std::function<void()> Lock;
    std::function<void()> Unlock;

    void Check(HookCheck& c) const {
        c("PlaybackLockHooks.Lock", Lock);
        c("PlaybackLockHooks.Unlock", Unlock);
    }
};

// Steps of LoadSong that belong to higher layers (the sequencer, the
// display tick, the running order, the locator buttons), in the order the
// load calls them. The wiring installs every one; a hook left empty is
// passed over (the start-up check names it).
struct SongLoadHooks {
    std::function<void(bool on)> SetTimerLed;             // the display tick
    std::function<void()> ClearLocatorJumpPending;
    std::function<void(int channel)> SetSysexDrumChannel;
    std::function<void()> UpdateListStopsAfterSong;       // ListStopsAfterSong of the current list
    std::function<int()> CurrentSongList;
    std::function<bool()> TakeMelodyWasMuted;             // reads and clears MelodyWasMuted
    std::function<bool()> SongListMelody;                 // the current list mutes the melody
    // The part of a MIDI song's settings that needs no song database: the
    // channels, programs, mutes and transposition back to their defaults.
    std::function<void()> LoadMidiSongParameters;
    std::function<void()> ClearPlaybackFlags;             // IsMidiGroove, IsAudioGroove, IsPaused
    std::function<bool()> IsMixing;
    std::function<void()> StopSong;                       // also the stop before a save
    std::function<void()> MixingTimerOffForMixMode1;
    std::function<void(bool present)> SetCdgPresent;
    std::function<void()> SetSongKindMidi;                // SongKind := 1
    std::function<void()> SetSongKindNone;                // SongKind := 0 after a refused file
    std::function<std::string()> CurrentSongType;
    std::function<void()> SetMidiGroove;                  // IsMidiGroove and LoopAllowed -1
    std::function<void(const std::string& path)> ShowSongTitle;  // title, or file name with CurrentSong.File
    std::function<void(int32_t tick)> SetStartTick;
    std::function<void(double ms)> SetSongPos;
    // The mixer's cover sound set and its list, after the position is 0 and
    // also for a load-only; true under LoadSongLocked, whose caller holds
    // the playback mutex.
    std::function<void(bool callerHoldsLock)> CoverStep;
    std::function<void()> SendChannelSetup;
    std::function<void()> SendInitialControllers;
    std::function<void()> ShowLocatorButtons;
    std::function<void()> StartPlayback;

    void Check(HookCheck& c) const {
        c("SongLoadHooks.SetTimerLed", SetTimerLed);
        c("SongLoadHooks.ClearLocatorJumpPending", ClearLocatorJumpPending);
        c("SongLoadHooks.SetSysexDrumChannel", SetSysexDrumChannel);
        c("SongLoadHooks.UpdateListStopsAfterSong", UpdateListStopsAfterSong);
        c("SongLoadHooks.CurrentSongList", CurrentSongList);
        c("SongLoadHooks.TakeMelodyWasMuted", TakeMelodyWasMuted);
        c("SongLoadHooks.SongListMelody", SongListMelody);
        c("SongLoadHooks.LoadMidiSongParameters", LoadMidiSongParameters);
        c("SongLoadHooks.ClearPlaybackFlags", ClearPlaybackFlags);
        c("SongLoadHooks.IsMixing", IsMixing);
        c("SongLoadHooks.StopSong", StopSong);
        c("SongLoadHooks.MixingTimerOffForMixMode1", MixingTimerOffForMixMode1);
        c("SongLoadHooks.SetCdgPresent", SetCdgPresent);
        c("SongLoadHooks.SetSongKindMidi", SetSongKindMidi);
        c("SongLoadHooks.SetSongKindNone", SetSongKindNone);
        c("SongLoadHooks.CurrentSongType", CurrentSongType);
        c("SongLoadHooks.SetMidiGroove", SetMidiGroove);
        c("SongLoadHooks.ShowSongTitle", ShowSongTitle);
        c("SongLoadHooks.SetStartTick", SetStartTick);
        c("SongLoadHooks.SetSongPos", SetSongPos);
        c("SongLoadHooks.CoverStep", CoverStep);
        c("SongLoadHooks.SendChannelSetup", SendChannelSetup);
        c("SongLoadHooks.SendInitialControllers", SendInitialControllers);
        c("SongLoadHooks.ShowLocatorButtons", ShowLocatorButtons);
        c("SongLoadHooks.StartPlayback", StartPlayback);
    }
};

// Runs a load step; one the wiring left empty is passed over.
template <class F, class... A>
void RunLoadStep(const F& hook, A&&... a) {
    if (hook) hook(std::forward<A>(a)...);
}

// The value a query step gives, or fallback while it is not installed.
template <class R, class F>
R AskLoadStep(const F& hook, R fallback) {
    return hook ? hook() : fallback;
}

// Holds the playback mutex for a scope; with no sequencer installed (the
// song model alone) there is no tick to keep out.
class PlaybackLockScope {
public:
    explicit PlaybackLockScope(const PlaybackLockHooks* hooks) : hooks_(hooks) {
        if (hooks_) RunLoadStep(hooks_->Lock);
    }
    ~PlaybackLockScope() {
        if (hooks_) RunLoadStep(hooks_->Unlock);
    }
    PlaybackLockScope(const PlaybackLockScope&) = delete;
    PlaybackLockScope& operator=(const PlaybackLockScope&) = delete;

private:
    const PlaybackLockHooks* hooks_;
};

}  // namespace zv
