// Starting and stopping the playback clock, and the playback mutex guards.

#include "sequencer/sequencer.h"
#include "sequencer/ui_texts.h"

#include "core/app.h"
#include "core/core_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <cassert>
#include <system_error>
#include <thread>

namespace zv {

namespace {
constexpr int kUiTextMultitaskingNotSupported = 823;  // "Multitasking mode not supported"
}

// A clock period of 10 ms gives 10 * 1'000'000 + 2'000'000 = 12'000'000 ns. A period of 0 or less
// counts as 1 ms and gives 3'000'000 ns. The cast comes before the multiplication so that it runs
// in 64 bits.
std::int64_t ScheduleLatencyNs(int clockPeriodMs) {
    constexpr std::int64_t kWakeMarginNs = 2'000'000;
    return static_cast<std::int64_t>(std::max(clockPeriodMs, 1)) * 1'000'000 + kWakeMarginNs;
}

int SecondTrackLagMs(const SequencerState& s) {
    // Adding half a millisecond before the division rounds to the nearest: 12'400'000 ns gives 12
    // ms, 12'500'000 ns gives 13.
    return static_cast<int>((s.outs.scheduleLatency() + 500'000) / 1'000'000);
}

bool StartClockFor(SequencerState& s, SongModel& song) {
    // A running clock counts as success but keeps the song it was started with; binding another
    // song needs a StopClock first.
    if (s.ClockRunning.load()) return true;
    const int kind = s.settings.ClockKind;
    if (kind < 0 || kind > 4) return false;
    platform::PlaybackClock* clock = nullptr;
    // An override replaces the clock for every valid kind. Otherwise kind 0 takes the UI clock and
    // 1 to 4 share the thread clock, each created at its first use and kept for later starts.
    if (s.clockOverride) {
        clock = s.clockOverride.get();
    } else if (kind == 0) {
        if (!s.uiClock) s.uiClock = std::make_unique<platform::UiClock>();
        clock = s.uiClock.get();
    } else {
        if (!s.threadClock) s.threadClock = std::make_unique<platform::ThreadClock>();
        clock = s.threadClock.get();
    }
    // The tick keeps plain pointers, so the state and the song must outlive the clock's run.
    SequencerState* sp = &s;
    SongModel* songp = &song;
    clock->setTick([sp, songp, clock] { SequencerTick(*sp, *songp, clock->callLateNs()); });
    s.outs.setScheduleLatency(ScheduleLatencyNs(s.settings.ClockPeriod));
    // Set before the start: the first call may come before start() returns.
    s.ClockRunning.store(true);
    if (!clock->start(kind, s.settings.ClockPeriod, s.settings.ClockResolution)) {
        s.ClockRunning.store(false);
        return false;
    }
    s.startedClock = clock;
    return true;
}

void StartClock(App& app) {
    // A clock kind outside 0 to 4 also fails to start, but without a message.
    if (!StartClockFor(app.seq, app.song) && app.seq.settings.ClockKind >= 0 && app.seq.settings.ClockKind <= 4)
        ShowStatus(app.core.services, Ui(app.core.lang, kUiTextClockFailed));
}

void StopClock(SequencerState& s) {
    // The exchange lets one caller through; a second stop returns here and touches neither the
    // clock nor the clicks.
    if (!s.ClockRunning.exchange(false)) return;
    // The clock that was started is the one stopped, whatever the options
    // say now.
    if (s.startedClock) s.startedClock->stop();
    s.startedClock = nullptr;
    // With the clock stopped no tick is left to end these clicks, so each active one is released
    // here with velocity 0.
    for (auto& c : s.pendingClicks) {
        if (!c.active) continue;
        c.active = false;
        SendMetronomeNote(s, c.status, c.note, 0, c.port);
    }
}

bool ClockRunning(const SequencerState& s) { return s.ClockRunning.load(); }

void CheckThreadTimer(App& app) {
    if (app.seq.settings.ClockKind != 4) return;
    bool ok = true;
    try {
        // The std::thread constructor throws std::system_error when the system can't start a
        // thread. The join is needed because destroying a joinable thread ends the program.
        std::thread t([] {});
        t.join();
    } catch (const std::system_error&) {
        ok = false;
    }
    if (!ok)
        ShowMessage(app.core.services, "Zavora", Ui(app.core.lang, kUiTextMultitaskingNotSupported),
                    MsgIcon::None, MsgButtons::Ok);
}

TickLockGuard::TickLockGuard(SequencerState& s) : s_(s) {
    s_.playbackMutex.lock();
    s_.playbackOwner.store(std::this_thread::get_id());
    // The old value is read after the lock is taken and put back before it is released, so another
    // holder can't change it in between through a guard.
    saved_ = s_.TickLock.exchange(true);
}

TickLockGuard::~TickLockGuard() {
    s_.TickLock.store(saved_);
    // Cleared while the mutex is still held; after the unlock this store could wipe out the id of
    // the next owner.
    s_.playbackOwner.store(std::thread::id{});
    s_.playbackMutex.unlock();
}

PlaybackLock::PlaybackLock(SequencerState& s) : s_(s) {
    s_.playbackMutex.lock();
    s_.playbackOwner.store(std::this_thread::get_id());
}

PlaybackLock::~PlaybackLock() {
    s_.playbackOwner.store(std::thread::id{});
    s_.playbackMutex.unlock();
}

TickLockFlag::TickLockFlag(SequencerState& s) : s_(s) { saved_ = s_.TickLock.exchange(true); }

TickLockFlag::~TickLockFlag() { s_.TickLock.store(saved_); }

void AssertPlaybackLocked([[maybe_unused]] const SequencerState& s) {
    assert(s.playbackOwner.load() == std::this_thread::get_id() && "playback mutex not held by this thread");
}

}  // namespace zv
