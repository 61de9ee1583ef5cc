// The song model's seek and transposition reaching the sequencer: a real
// file loaded through the song loader, played on the manual clock to the
// recording device, then moved and transposed through the song model.

#include "zv_paths.h"
#include "tests/sequencer/seq_fixture.h"

#include "playback/playback_state.h"
#include "sequencer/song_bridge.h"
#include "song/lyric_engine.h"
#include "song/song_hooks.h"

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
        app.play.SongKind = kKindMidi;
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
    PlaybackLockHook& lock = *song.hooks.playbackLock;
    EXPECT_FALSE(lock.HeldByCaller());
    lock.Lock();
    s.TickLock = true;
    EXPECT_TRUE(lock.HeldByCaller());
    bool heldElsewhere = true;
    std::thread([&] { heldElsewhere = lock.HeldByCaller(); }).join();
    EXPECT_FALSE(heldElsewhere);

    SeekToTickLocked(app, song.EvTime[song.EvCount] / 3, false, false);
    EXPECT_TRUE(s.TickLock.load());
    EXPECT_TRUE(lock.HeldByCaller());
    s.TickLock = false;
    lock.Unlock();

    // The mutex is the sequencer's: the tick's own lock takes it after that.
    { PlaybackLock g(s); }
    EXPECT_EQ(s.SongPos.load(), static_cast<double>(song.EvTime[song.EvCount] / 3));
}

TEST_F(SongBridge, TranspositionReleasesFirstAndStopsAtTheLimit) {
    SetSong({{0, 0x90, 60, 100}, {1000, 0x90, 62, 100}, {2000, 0x80, 62, 0}, {3000, 0xB0, 7, 100}});
    StartAtZero();
    clock->fire(1);
    ASSERT_EQ(Msgs(), (std::vector<std::string>{"90 3C 64"}));
    rec.clear();

    TransposeUp(app);
    EXPECT_EQ(s.SongTranspose, 1);
    EXPECT_FALSE(s.TickLock.load());
    clock->fire(100);
    // The release of the held note comes before any later note, which is
    // raised a semitone.
    auto m = Msgs();
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0], "90 3C 00");
    EXPECT_EQ(m[1], "90 3F 64");

    for (int i = 0; i < 20; ++i) TransposeUp(app);
    EXPECT_EQ(s.SongTranspose, 12);
    for (int i = 0; i < 30; ++i) TransposeDown(app);
    EXPECT_EQ(s.SongTranspose, -12);
}

TEST_F(SongBridge, TranspositionOfAnAudioSongLeavesTheMidiSide) {
    // The audio engine's own transposition is still the default (does
    // nothing); the sequencer's key and sounding notes are untouched.
    SetSong({{0, 0x90, 60, 100}, {5000, 0x80, 60, 0}});
    StartAtZero();
    clock->fire(1);
    app.play.SongKind = kKindAudio;
    rec.clear();
    TransposeUp(app);
    EXPECT_EQ(s.SongTranspose, 0);
    EXPECT_TRUE(Msgs().empty());
    EXPECT_EQ(s.outs.soundingCount(), 1);
}

TEST_F(SongBridge, InstallingTwiceKeepsOneLayerAndTheStepsOfOthers) {
    class Cursors : public SeekHooks {
    public:
        int melody = 0, chord = 0;
        void ResetMelodyCursor() override { ++melody; }
        void ResetChordCursor() override { ++chord; }
    };
    App other;
    auto cursors = std::make_shared<Cursors>();
    other.song.hooks.seek = cursors;
    InstallSequencerSongHooks(other);
    auto installed = other.song.hooks.seek;
    InstallSequencerSongHooks(other);
    EXPECT_EQ(other.song.hooks.seek, installed);
    SeekToTick(other, 0, false);
    EXPECT_EQ(cursors->melody, 1);
    EXPECT_EQ(cursors->chord, 1);
}

}  // namespace
}  // namespace zv::test
