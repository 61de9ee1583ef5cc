#include "sequencer/song_bridge.h"

#include "core/app.h"
#include "sequencer/sequencer.h"
#include "song/song_hooks.h"
#include "song/song_model.h"

#include <memory>
#include <thread>
#include <vector>

namespace zv {

namespace {

class SequencerPlaybackLock : public PlaybackLockHook {
public:
    explicit SequencerPlaybackLock(SequencerState& s) : s_(s) {}
    void Lock() override {
        s_.playbackMutex.lock();
        s_.playbackOwner.store(std::this_thread::get_id());
    }
    void Unlock() override {
        s_.playbackOwner.store(std::thread::id{});
        s_.playbackMutex.unlock();
    }
    bool HeldByCaller() override { return s_.playbackOwner.load() == std::this_thread::get_id(); }

private:
    SequencerState& s_;
};

// TickLock set for the scope of a seek or transposition, restoring the value
// it found (a caller such as the audio seek may already have set it). The
// playback mutex is held around every enter and leave, so the stack needs no
// lock of its own.
class TickLockStack {
public:
    explicit TickLockStack(SequencerState& s) : s_(s) {}
    void Enter() { saved_.push_back(s_.TickLock.exchange(true)); }
    void Leave() {
        if (saved_.empty()) return;
        s_.TickLock.store(saved_.back());
        saved_.pop_back();
    }

private:
    SequencerState& s_;
    std::vector<bool> saved_;
};

class SequencerSeekHooks : public SeekHooks {
public:
    SequencerSeekHooks(App& app, std::shared_ptr<SeekHooks> rest)
        : app_(app), rest_(std::move(rest)), tick_(app.seq) {}

    void EnterTickLock() override { tick_.Enter(); }
    void LeaveTickLock() override { tick_.Leave(); }
    void ClearSeenFlags() override { ClearChaseTables(app_.seq); }
    void ResetMelodyCursor() override { rest_->ResetMelodyCursor(); }
    void ReleaseAllNotes() override { zv::ReleaseAllNotes(app_.seq); }
    void ApplyEvCursorRule(int32_t target) override { ApplySeekCursorRule(app_.seq, app_.song, target); }
    void ResetChordCursor() override { rest_->ResetChordCursor(); }
    void ResetTempoAndBeatState() override { RebuildTempoAndBeat(app_.seq, app_.song); }
    void SetAudioPosition(int32_t target) override {
        SequencerState& s = app_.seq;
        if (s.peers.SecondTrackIsAudio) RunHook(s.hooks.SetAudioPosition, target);
        // The position has not moved yet: a jump back (a locator, a groove
        // loop's restart) replays the CD+G file from its start.
        if (s.peers.CdgPresent && target < s.SongPos.load()) RunHook(s.hooks.RestartCdg);
    }
    // Seeks through the song model are made outside the tick: the lyric
    // state is reset by the song model itself, so SeekSerial stays.
    void ChaseTo(int32_t target, bool skip) override { ChaseToTarget(app_.seq, app_.song, target, skip, false); }

private:
    App& app_;
    std::shared_ptr<SeekHooks> rest_;
    TickLockStack tick_;
};

class SequencerTransposeHooks : public TransposeHooks {
public:
    SequencerTransposeHooks(App& app, std::shared_ptr<TransposeHooks> rest)
        : app_(app), rest_(std::move(rest)), tick_(app.seq) {}

    TransposeSongKind SongKind() override {
        return app_.play.SongKind == kKindMidi ? TransposeSongKind::Midi : rest_->SongKind();
    }
    void EnterTickLock() override { tick_.Enter(); }
    void LeaveTickLock() override { tick_.Leave(); }
    void ReleaseAllNotes() override { zv::ReleaseAllNotes(app_.seq); }
    int GetSongTranspose() override { return app_.seq.SongTranspose; }
    void SetSongTranspose(int value) override {
        if (value >= -12 && value <= 12) app_.seq.SongTranspose = value;
    }
    int GetAudioTranspose() override { return rest_->GetAudioTranspose(); }
    void SetAudioTranspose(int value) override { rest_->SetAudioTranspose(value); }
    void ShowKeyLabel(int value) override { rest_->ShowKeyLabel(value); }
    void TransposeChordNames(int step) override { rest_->TransposeChordNames(step); }
    void RefreshScoreIfEditorShown() override { rest_->RefreshScoreIfEditorShown(); }
    void InitSheetIfStaffShown() override { rest_->InitSheetIfStaffShown(); }
    void RetuneSecondTrack() override { rest_->RetuneSecondTrack(); }
    void ApplyAudioPitch() override { rest_->ApplyAudioPitch(); }
    void PauseResume() override { rest_->PauseResume(); }

private:
    App& app_;
    std::shared_ptr<TransposeHooks> rest_;
    TickLockStack tick_;
};

}  // namespace

void InstallSequencerSongHooks(App& app) {
    SongHookSet& h = app.song.hooks;
    if (!std::dynamic_pointer_cast<SequencerPlaybackLock>(h.playbackLock))
        h.playbackLock = std::make_shared<SequencerPlaybackLock>(app.seq);
    if (!std::dynamic_pointer_cast<SequencerSeekHooks>(h.seek))
        h.seek = std::make_shared<SequencerSeekHooks>(app, h.seek ? h.seek : std::make_shared<SeekHooks>());
    if (!std::dynamic_pointer_cast<SequencerTransposeHooks>(h.transpose))
        h.transpose = std::make_shared<SequencerTransposeHooks>(
            app, h.transpose ? h.transpose : std::make_shared<TransposeHooks>());

    // The sequencer's steps of a MIDI song's load.
    SongLoadHooks& l = *h.load;
    SequencerState& s = app.seq;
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
