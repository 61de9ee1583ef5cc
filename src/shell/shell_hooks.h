#pragma once
// What the main window's behaviour asks of the layers above it: the running
// order, the transport, the mix and the song lists. The wiring installs every
// member (InstallShellHooks); none has a body of its own.

#include "core/hook_check.h"

#include <functional>

namespace zv {

struct ShellHooks {
    // The end-of-song hand-off and the running order.
    std::function<void()> LoadNextInList;
    // Runs a next-song load that arrived while the sequencer held TickLock.
    std::function<void()> RunDeferredLoadNext;
    std::function<void()> LoadFromList;
    // Nothing reserved after the current song (the next-song label says STOP).
    std::function<bool()> NothingFollows;
    // The transport: the running order's stop (fade, song, reading desks).
    std::function<void()> StopSong;
    std::function<bool()> IsAnythingPlaying;
    std::function<void()> CommitSliderSeek;
    // Forgets the current and the next song before the options dialog opens.
    std::function<void()> ClearSongsForOptions;
    // The mix.
    std::function<void(bool manual)> MixNow;
    std::function<void(int index)> SelectMixPreset;
    // A manual mix runs (the Y key then steps it).
    std::function<bool()> IsManualMix;
    // Shows a song list in the song grid (list 10: the quick list).
    std::function<void(int list)> OpenSongList;
    // The load's channel parameters, with their controls (the per-song
    // settings store's reset).
    std::function<void()> ResetChannelParameters;

    void Check(HookCheck& c) const {
        c("ShellHooks.LoadNextInList", LoadNextInList);
        c("ShellHooks.ResetChannelParameters", ResetChannelParameters);
        c("ShellHooks.RunDeferredLoadNext", RunDeferredLoadNext);
        c("ShellHooks.LoadFromList", LoadFromList);
        c("ShellHooks.NothingFollows", NothingFollows);
        c("ShellHooks.StopSong", StopSong);
        c("ShellHooks.IsAnythingPlaying", IsAnythingPlaying);
        c("ShellHooks.CommitSliderSeek", CommitSliderSeek);
        c("ShellHooks.ClearSongsForOptions", ClearSongsForOptions);
        c("ShellHooks.MixNow", MixNow);
        c("ShellHooks.SelectMixPreset", SelectMixPreset);
        c("ShellHooks.IsManualMix", IsManualMix);
        c("ShellHooks.OpenSongList", OpenSongList);
    }
};

}  // namespace zv
