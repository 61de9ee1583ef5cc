// The audio song code reaching the real neighbours of the running program:
// the start delay on the program's wait and clock, the sequencer reset of a
// load, and the played-songs mark.

#include "zv_paths.h"
#include "core/app.h"
#include "media/app_media_peers.h"
#include "media/audio_controls.h"
#include "media/audio_song.h"
#include "sequencer/sequencer.h"
#include "tests/support/recording_sequencer_hooks.h"
#include "tests/media/audio_test_util.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_time.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace media_peers_test {

struct PeersFixture {
    App app;
    TempDir dir;
    std::shared_ptr<FakeAudioPlayer> amp = std::make_shared<FakeAudioPlayer>();
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    std::shared_ptr<FakeMonotonicClock> clock = std::make_shared<FakeMonotonicClock>();
    std::shared_ptr<RecordingBlockingWait> wait = std::make_shared<RecordingBlockingWait>();
    PeersFixture() {
        app.media.Amp3dj = amp;
        app.media.peers = std::make_shared<AppMediaPeers>(app);
        app.core.services.status = status;
        app.core.services.clock = clock;
        app.core.services.wait = wait;
        wait->clock = clock.get();
        app.core.lang.UiText.resize(150);
        app.core.lang.UiText[8] = "Milliseconds to wait before the start";
        app.core.lang.UiText[149] = "File Not Found.";
        app.core.paths.ProgramFolder = dir.path();
        app.core.opt.Autostart = 0;
        app.core.opt.AudioSilenceSkip = false;
        app.core.opt.SiaeDoNotInsert = true;
    }
};

TEST(AppMediaPeers, StartDelayCountsDownOnTheProgramsWaitAndEscStops) {
    PeersFixture f;
    AppMediaPeers& peers = static_cast<AppMediaPeers&>(*f.app.media.peers);
    f.clock->now = 1000;
    EXPECT_TRUE(peers.WaitStartDelay(120));
    const std::string label = "Milliseconds to wait before the start  - ";
    EXPECT_EQ(f.status->messages, (std::vector<std::string>{label + "120", label + "70", label + "20"}));
    ASSERT_EQ(f.wait->asked.size(), 3u);
    for (const auto& a : f.wait->asked) EXPECT_TRUE(a.escAborts);  // Esc from the key tracker ends it
    EXPECT_EQ(f.wait->asked.back().ms, 20);

    // Through PlayAudio: a song loaded 1 s ago with a 3 s delay waits 2 s; Esc stops it.
    std::string song = WriteSine(f.dir / "a.wav", 440, 0.2);
    f.app.core.opt.StartDelayMs = 3000;
    f.clock->now = 5000;
    LoadAudio(f.app, song);
    f.clock->now = 6000;
    f.status->messages.clear();
    f.wait->escAnswers = {false, true};
    PlayAudio(f.app);
    ASSERT_GE(f.status->messages.size(), 1u);
    EXPECT_EQ(f.status->messages.front(), label + "2000");
    EXPECT_TRUE(f.amp->Texts("Play(").empty());
    EXPECT_TRUE(f.app.seq.peers.JustStopped.load());  // the sequencer's StopSong ran

    // No wait service (tests, early start-up): no countdown at all.
    App bare;
    EXPECT_TRUE(AppMediaPeers(bare).WaitStartDelay(5000));
}

TEST(AppMediaPeers, LoadResetsTheSequencerAndPlayMarksTheSong) {
    PeersFixture f;
    f.app.seq.TickFactor = 1.5;
    f.app.seq.BarCounter = 7;
    f.app.song.EvCount = 10;
    f.app.play.CurrentSong.ID = 42;
    LoadAudio(f.app, WriteSine(f.dir / "b.wav", 440, 0.2));
    EXPECT_EQ(f.app.seq.TickFactor.load(), 1.0);
    EXPECT_EQ(f.app.seq.BarCounter.load(), 0);
    EXPECT_EQ(f.app.song.EvCount, 0);  // no MIDI second track: the event table is erased
    PlayAudio(f.app);
    EXPECT_EQ(f.amp->Texts("Play(").size(), 1u);
    EXPECT_EQ(f.app.seq.SongPlayed.count(42), 1u);
}

TEST(AppMediaPeers, AStartClearsTheWayOnTheMainWindowLikeAMidiSongs) {
    PeersFixture f;
    auto hooks = seq_hooks_fake::RecordingSequencerNeighbours::InstallInto(f.app.seq);  // records the window steps
    LoadAudio(f.app, WriteSine(f.dir / "c.wav", 440, 0.2));
    hooks->clearCalls();
    f.app.song.lyric.KarRowDirty = {false, false, false, false};
    PlayAudio(f.app);
    EXPECT_EQ(hooks->names(), (std::vector<std::string>{"HideLogo", "ShowBackgroundPicture", "HideSongListFrame"}));
    for (bool dirty : f.app.song.lyric.KarRowDirty) EXPECT_TRUE(dirty);
    hooks->clearCalls();
    f.app.media.peers->ShowPlayDisplay(true);
    EXPECT_EQ(hooks->names(),
              (std::vector<std::string>{"HideLogo", "ShowCdgPicture", "ShowBackgroundPicture", "HideSongListFrame"}));
}

TEST(AppMediaPeers, MidiSecondTrackLoadsAndFollowsTheDecksSeek) {
    PeersFixture f;
    RegisterSequencerHooks(f.app);  // as main() does: the song model's seek reaches the sequencer
    f.app.seq.peers.SecondTrackIsMidi = true;
    f.app.media.SecondTrackPath = std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar";
    LoadAudio(f.app, WriteSine(f.dir / "c.wav", 440, 0.2));
    EXPECT_TRUE(f.app.seq.peers.SecondTrackIsMidi.load());
    ASSERT_GT(f.app.song.EvCount, 0);  // kept: the table is the second track's
    EXPECT_TRUE(f.status->messages.empty());
    // The seek runs under the playback mutex (no deadlock with the song
    // model's own lock) and leaves TickLock as it found it.
    SeekAudio(f.app, 3000, 0);
    EXPECT_NEAR(f.app.seq.SongPos.load(), 3000.0, 1.0);
    EXPECT_FALSE(f.app.seq.TickLock.load());
    EXPECT_TRUE(f.app.seq.playbackMutex.try_lock());
    f.app.seq.playbackMutex.unlock();
}

}  // namespace media_peers_test
}  // namespace zv::test
