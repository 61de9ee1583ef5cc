#include "sequencer/song_bridge.h"

#include "core/app.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/lyric_engine.h"
#include "song/song_hooks.h"
#include "song/song_model.h"

#include <algorithm>
#include <thread>

namespace zv {

void SeekToTickLocked(App& app, std::int32_t target, bool skipOtherControllers, bool fromTick) {
    SequencerState& s = app.seq;
    try {
        // Outside the tick the lyric rows start again here; the tick's own
        // seek leaves them to the display tick, which sees the new serial.
        if (!fromTick) RestartLyricsForSeek(app.song);
        if (s.peers.SecondTrackIsAudio) RunHook(s.hooks.SetAudioPosition, std::max<std::int32_t>(target, 0));
        SeekToTickLocked(s, app.song, target, skipOtherControllers, fromTick);
    } catch (...) {
        // A failing step ends the seek quietly; TickLock is back as it was.
    }
}

void SeekToTick(App& app, std::int32_t target, bool skipOtherControllers) {
    PlaybackLock g(app.seq);
    SeekToTickLocked(app, target, skipOtherControllers, false);
}

void InstallSequencerSongHooks(App& app) {
    SongHookSet& h = app.song.hooks;
    SequencerState& s = app.seq;

    PlaybackLockHooks& lock = *h.playbackLock;
    lock.Lock = [&s] {
        s.playbackMutex.lock();
        s.playbackOwner.store(std::this_thread::get_id());
    };
    lock.Unlock = [&s] {
        s.playbackOwner.store(std::thread::id{});
        s.playbackMutex.unlock();
    };

    // The sequencer's steps of a MIDI song's load.
    SongLoadHooks& l = *h.load;
    l.ClearLocatorJumpPending = [&s] { s.LocatorJumpPending = false; };
    // A drum part named by the last song's SysEx is not this song's.
    l.SetSysexDrumChannel = [&s](int channel) { s.SysexDrumChannel = static_cast<std::uint8_t>(channel); };
    l.LoadMidiSongParameters = [&app] { ResetMidiSongParameters(app); };
    l.SetStartTick = [&s](int32_t tick) { s.StartTick = tick; };
    l.SetSongPos = [&s](double ms) { s.SongPos = ms; };
    l.SendChannelSetup = [&app] { SendChannelSetup(app); };
    l.SendInitialControllers = [&app] { SendInitialControllers(app); };
}

}  // namespace zv
