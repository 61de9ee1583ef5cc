// The seek of a loaded song: a real file loaded through the song loader,
// played on the manual clock to the recording device, then moved; and the
// playback mutex the song model takes through the sequencer's hooks.

#include "zv_paths.h"
#include "tests/sequencer/seq_fixture.h"

#include "playback/playback_state.h"
#include "sequencer/song_bridge.h"
#include "song/lyric_engine.h"
#include "song/song_hooks.h"
#include "tests/support/recording_sequencer_hooks.h"

#include "core/hook_check.h"
#include "media/media_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>
#include <map>
#include <thread>

namespace zv::test {
namespace {

class SongBridge : public SeqTest {
protected:
    void SetUp() override {
        SeqTest::SetUp();
        InstallSequencerSongHooks(app);
        app.media.SongKind = kKindMidi;
    }

    void LoadTwinkle() {
        LoadSong(app, std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar", /*loadOnly=*/true, false);
        ASSERT_GT(song.EvCount, 100);
    }

    // The position state and channel tables a seek decides.
    std::vector<long> State() const {
        std::vector<long> v = {s.TempoIndex, s.CurrentBpm, s.BeatInBar, s.BarCounter,
                               static_cast<long>(s.NextBeatTick), s.BeatsPerBar, s.EvCursor.load(),
                               static_cast<long>(s.SongPos.load())};
        for (int ch = 1; ch <= 16; ++ch)
            for (long x : {(long)s.ChVolume[ch], (long)s.ChPan[ch], (long)s.ChReverb[ch], (long)s.ChChorus[ch],
                           (long)s.ChProgram[ch]})
                v.push_back(x);
        return v;
    }

    // What the song itself set before `target`: the last program and the
    // last CC 7 of each channel (-1 when none).
    struct Expected {
        std::map<int, int> program, volume;
    };
    Expected SongStateBefore(int target) const {
        Expected e;
        for (int i = 1; i <= song.EvCount && song.EvTime[i] < target; ++i) {
            const int st = song.EvStatus[i];
            const int ch = (st & 0x0F) + 1;
            if (st >= 0xC0 && st <= 0xCF) e.program[ch] = song.EvData1[i];
            if (st >= 0xB0 && st <= 0xBF && song.EvData1[i] == 7) e.volume[ch] = song.EvData2[i];
        }
        return e;
    }

    static std::string Hex(std::initializer_list<int> bytes) {
        std::vector<std::uint8_t> b;
        for (int x : bytes) b.push_back(static_cast<std::uint8_t>(x));
        return platform::MidiRecorder::Hex(b.data(), b.size());
    }

    // Seeks through the song model and checks what reached the device.
    void SeekAndCheck(int target) {
        SCOPED_TRACE("seek to " + std::to_string(target));
        std::vector<std::pair<int, int>> sounding;
        for (int row = 0; row < 16; ++row)
            for (int note = 0; note < 128; ++note)
                if (s.outs.sounding(row, note + 32)) sounding.push_back({row, note});
        const std::uint32_t serial = s.SeekSerial.load();
        rec.clear();

        SeekToTick(app, target, false);

        const auto m = Msgs();
        EXPECT_EQ(s.outs.soundingCount(), 0);
        for (auto [row, note] : sounding)
            EXPECT_NE(std::find(m.begin(), m.end(), Hex({0x90 + row, note, 0})), m.end()) << row << " " << note;
        const Expected e = SongStateBefore(target);
        for (auto [ch, program] : e.program) {
            if (ch == 10 && s.settings.XlightDrm) continue;
            EXPECT_EQ(s.ChProgram[ch], program) << ch;
            EXPECT_NE(std::find(m.begin(), m.end(), Hex({0xC0 + ch - 1, program})), m.end()) << ch;
        }
        for (auto [ch, v] : e.volume) {
            EXPECT_EQ(s.ChVolume[ch], v) << ch;
            EXPECT_NE(std::find(m.begin(), m.end(), Hex({0xB0 + ch - 1, 7, ChannelVolumeValue(s, ch, v)})), m.end())
                << ch;
        }
        // No note is started by a seek.
        for (const auto& x : m) {
            if (x[0] == '9') {
                EXPECT_EQ(x.substr(6), "00") << x;
            }
        }
        const double landed = std::max(target, 0);  // before the song start: position 0
        EXPECT_EQ(s.SongPos.load(), landed);
        EXPECT_FALSE(s.TickLock.load());
        EXPECT_EQ(s.SeekSerial.load(), serial);  // a seek outside the tick leaves the serial
        EXPECT_EQ(s.snapshot.read().SongPos, landed);

        // The song model's seek lands exactly where the sequencer's own does.
        const auto viaSong = State();
        SeekToTick(s, song, target, false);
        EXPECT_EQ(viaSong, State());
    }
};

TEST_F(SongBridge, SeeksOfALoadedSongChaseProgramsAndControllersAndReleaseNotes) {
    LoadTwinkle();
    const int end = song.EvTime[song.EvCount];
    StartAtZero();
    clock->fire(end / 4 / 10);
    ASSERT_GT(s.outs.soundingCount(), 0) << "the test wants notes sounding when it seeks";

    SeekAndCheck(end / 2);   // forward
    clock->fire(30);
    SeekAndCheck(end / 5);   // backward: a restart chase from event 0
    SeekAndCheck(-5);        // before the song: position 0

    // Playing on from the new position still ends with every note released.
    rec.clear();
    clock->fire(1000000);
    EXPECT_TRUE(s.SongEnded.load());
    EXPECT_EQ(s.outs.soundingCount(), 0);
}

TEST_F(SongBridge, TheLockedSeekKeepsTheCallersTickLockAndMutex) {
    LoadTwinkle();
    PlaybackLockHooks& lock = *song.hooks.playbackLock;
    lock.Lock();
    // The song model's lock is the sequencer's mutex.
    EXPECT_EQ(s.playbackOwner.load(), std::this_thread::get_id());
    bool freeElsewhere = true;
    std::thread([&] {
        freeElsewhere = s.playbackMutex.try_lock();
        if (freeElsewhere) s.playbackMutex.unlock();
    }).join();
    EXPECT_FALSE(freeElsewhere);
    s.TickLock = true;

    SeekToTickLocked(app, song.EvTime[song.EvCount] / 3, false, false);
    EXPECT_TRUE(s.TickLock.load());
    EXPECT_EQ(s.playbackOwner.load(), std::this_thread::get_id());
    s.TickLock = false;
    lock.Unlock();
    EXPECT_EQ(s.playbackOwner.load(), std::thread::id{});

    // The tick's own lock takes it after that.
    { PlaybackLock g(s); }
    EXPECT_EQ(s.SongPos.load(), static_cast<double>(song.EvTime[song.EvCount] / 3));
}

TEST_F(SongBridge, OutsideTheTickTheLyricRowsStartAgainTheTicksOwnSeekLeavesThem) {
    LoadTwinkle();
    LyricState& l = song.lyric;
    int resets = 0;
    l.resetObservers.push_back([&] { ++resets; });
    const int target = song.EvTime[song.EvCount] / 2;
    struct Case {
        bool fromTick;
        int resets;
        std::uint32_t serialStep;   // the display tick resets its lyrics on a new serial
    } cases[] = {{false, 1, 0}, {true, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromTick ? "from the tick" : "outside the tick");
        resets = 0;
        l.KarCurLine = 3;
        l.KarSungText[3] = "Twin";
        l.KarRowDirty = {};
        const std::uint32_t serial = s.SeekSerial.load();
        {
            PlaybackLock g(s);
            SeekToTickLocked(app, target, false, c.fromTick);
        }
        EXPECT_EQ(s.SongPos.load(), static_cast<double>(target));
        EXPECT_EQ(resets, c.resets);
        EXPECT_EQ(s.SeekSerial.load(), serial + c.serialStep);
        if (c.fromTick) {
            EXPECT_EQ(l.KarCurLine, 3);
            EXPECT_EQ(l.KarSungText[3], "Twin");
            EXPECT_FALSE(l.KarRowDirty[0]);
        } else {
            EXPECT_EQ(l.KarCurLine, 0);
            EXPECT_EQ(l.KarSungText[3], "");
            EXPECT_EQ(l.KarRowText[0], l.KarLines[0]);
            EXPECT_EQ(l.KarRowText[1], l.KarLines[1]);
            EXPECT_TRUE(l.KarRowDirty[0]);
        }
    }
}

TEST_F(SongBridge, AnAudioSecondTrackMovesToTheTarget) {
    LoadTwinkle();
    struct Case {
        bool secondTrackIsAudio;
        int target;
        std::vector<std::string> positions;
    } cases[] = {{true, 4200, {"4200"}}, {true, -5, {"0"}}, {false, 4200, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        s.peers.SecondTrackIsAudio = c.secondTrackIsAudio;
        hooks->clearCalls();
        SeekToTick(app, c.target, false);
        std::vector<std::string> got;
        for (const auto& call : hooks->calls())
            if (call.name == "SetAudioPosition") got.push_back(call.arg);
        EXPECT_EQ(got, c.positions);
    }
}

TEST_F(SongBridge, AFailingStepEndsTheSeekQuietlyWithTickLockAndMutexFree) {
    LoadTwinkle();
    s.peers.CdgPresent = true;   // the chase restarts the graphics, which fails
    s.hooks.RestartCdg = [] { throw std::runtime_error("graphics"); };
    EXPECT_NO_THROW(SeekToTick(app, 1000, false));
    EXPECT_FALSE(s.TickLock.load());
    EXPECT_TRUE(s.playbackMutex.try_lock());
    s.playbackMutex.unlock();
}

TEST_F(SongBridge, InstallingLeavesNoLockHookEmptyAndTwiceChangesNothing) {
    App other;
    InstallSequencerSongHooks(other);
    InstallSequencerSongHooks(other);
    HookCheck check;
    other.song.hooks.playbackLock->Check(check);
    other.song.hooks.load->Check(check);
    // The lock is whole; the load steps left are the running order's.
    for (const std::string& name : check.Empty()) EXPECT_EQ(name.rfind("SongLoadHooks.", 0), 0u) << name;
    other.song.hooks.playbackLock->Lock();
    EXPECT_EQ(other.seq.playbackOwner.load(), std::this_thread::get_id());
    other.song.hooks.playbackLock->Unlock();
    EXPECT_TRUE(other.seq.playbackMutex.try_lock());
    other.seq.playbackMutex.unlock();
}

// The load's channel reset leaves nothing of the last song's key, programs
// or drum part, and the key label is told the key it brings back.
TEST_F(SongBridge, TheLoadsResetBringsTheKeyBackAndShowsItOnTheKeyLabel) {
    auto window = seq_hooks_fake::RecordingSequencerNeighbours::InstallInto(s);
    for (int master : {0, -2}) {
        SCOPED_TRACE(master);
        s.settings.MasterTranspose = master;
        s.SongTranspose = 3;
        s.SysexDrumChannel = 11;
        s.ChProgram[1] = 40;
        window->clearCalls();
        SongLoadHooks& load = *app.song.hooks.load;
        load.SetSysexDrumChannel(0);
        load.LoadMidiSongParameters();
        EXPECT_EQ(s.SongTranspose.load(), master);
        EXPECT_EQ(s.SysexDrumChannel.load(), 0);
        EXPECT_EQ(s.ChProgram[1], 254);
        std::string shown = "(none)";
        for (const auto& c : window->calls())
            if (c.name == "labelTonalita") shown = c.arg;
        EXPECT_EQ(shown, std::to_string(master));
    }
}

}  // namespace
}  // namespace zv::test
