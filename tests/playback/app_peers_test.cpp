// The running order wired to the real engines: a file played by its type
// reaches the song loader and the song kind follows; the audio player's
// states come back in the running order's terms.

#include "zv_paths.h"
#include "core/app.h"
#include "platform/midi/midi_recorder.h"
#include "playback/open_drop.h"
#include "playback/app_song_load_hooks.h"
#include "playback/running_order.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"
#include "song/song_load.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/recording_desk.h"
#include "tests/support/fake_services.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace zv {
namespace {

struct AppPeersTest : ::testing::Test {
    platform::MidiRecorder rec;  // before the app: the outputs record their close into it
    App app;
    std::shared_ptr<test::RecordingStatus> status = std::make_shared<test::RecordingStatus>();

    void SetUp() override {
        app.core.services.status = status;
        auto& text = app.core.lang.UiText;
        text.resize(730);
        text[149] = "File Not Found.";
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
        devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "Dev0"));
        InstallMidiOutDevices(app.seq, std::move(devs));
        app.seq.outs.open(0);
        InstallSongLoadHooks(app);
        RegisterSequencerHooks(app);
    }
};

TEST_F(AppPeersTest, KarFileLoadsIntoTheSongModelAsAMidiSong) {
    PlayFileByType(app, ZV_TESTDATA_DIR "/midi/twinkle.kar");

    EXPECT_GT(app.song.EvCount, 0);
    EXPECT_GT(app.song.lyric.KarLineCount, 0);
    EXPECT_EQ(app.media.SongKind, kKindMidi);
    EXPECT_TRUE(status->messages.empty());
}

TEST_F(AppPeersTest, MissingFileChangesNothingAndSaysSo) {
    app.media.SongKind = kKindAudio;  // an audio song still loaded
    const std::string path = ZV_TESTDATA_DIR "/midi/no-such-song.kar";

    PlayFileByType(app, path);

    EXPECT_EQ(app.song.EvCount, 0);
    EXPECT_EQ(app.song.lyric.KarLineCount, 0);
    EXPECT_EQ(app.media.SongKind, kKindAudio);
    EXPECT_EQ(status->messages, std::vector<std::string>{"File Not Found. -" + path});
}

TEST_F(AppPeersTest, MelodyMutedBeforeTheLoadIsHandedToTheLoader) {
    // The running order samples channel 4 before the load; the loader takes
    // the flag over and clears it, so the next song starts unmuted again.
    app.seq.ChMute[4] = -1;
    PlayFileByType(app, ZV_TESTDATA_DIR "/midi/twinkle.kar");
    EXPECT_FALSE(app.play.MelodyWasMuted);
    EXPECT_EQ(app.song.MuteMelodyChannel, -1);
}

TEST_F(AppPeersTest, TextSheetShowsOnTheDeskUntilTheNextStop) {
    auto desk = std::make_shared<test::desk::RecordingDesk>();
    app.play.MainDesk = desk;
    const auto path = std::filesystem::temp_directory_path() / ("zv_app_peers_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(path) << "words";
    PlayFileByType(app, path.string());
    EXPECT_EQ(app.media.SongKind, kKindSheet);
    EXPECT_TRUE(desk->shown);
    EXPECT_EQ(desk->sheet.text, "words");
    // Loading the next song stops this one, which takes the desk away.
    PlayFileByType(app, ZV_TESTDATA_DIR "/midi/twinkle.kar");
    EXPECT_FALSE(desk->shown);
    EXPECT_EQ(app.media.SongKind, kKindMidi);
    std::filesystem::remove(path);
}

TEST_F(AppPeersTest, AMidiSongTakesItsOwnStartAndPlaysByAutostart) {
    // A CD+G file beside the song is noticed.
    const auto dir = std::filesystem::temp_directory_path() / ("zv_app_peers_cdg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(ZV_TESTDATA_DIR "/midi/twinkle.kar", dir / "twinkle.kar",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "twinkle.cdg") << "";
    struct Case {
        int autostart;
        bool running;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        app.core.opt.Autostart = c.autostart;
        app.core.opt.StartAtFirstNote = 1;
        app.seq.StartTick = 777;  // the last song's start
        PlayFileByType(app, (dir / "twinkle.kar").string());
        EXPECT_TRUE(app.seq.peers.CdgPresent.load()) << c.autostart;
        EXPECT_EQ(app.seq.StartTick.load(), FirstNoteTick(app.song)) << c.autostart;
        EXPECT_EQ(app.seq.ClockRunning.load(), c.running) << c.autostart;
        StopSong(app);
        EXPECT_FALSE(app.seq.ClockRunning.load());
    }
    std::filesystem::remove_all(dir);
}

// A file the song loader refuses, handed over, dropped or given by type
// while a song plays: the song plays on and the status line says why.
TEST_F(AppPeersTest, ABadSongNeverStopsAGoodOne) {
    const auto dir = std::filesystem::temp_directory_path() / ("zv_app_peers_bad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string empty = (dir / "empty.mid").string(), text = (dir / "words.kar").string();
    std::ofstream(empty).flush();
    std::ofstream(text) << "Twinkle twinkle little star\n";
    const std::string missing = (dir / "gone.mid").string();
    auto desk = std::make_shared<test::desk::RecordingDesk>();
    app.play.MainDesk = desk;

    app.core.opt.Autostart = 1;
    PlayFileByType(app, ZV_TESTDATA_DIR "/midi/twinkle.kar");
    ASSERT_TRUE(app.seq.ClockRunning.load());
    const int events = app.song.EvCount;
    const std::string firstLine = app.song.lyric.KarLines[0];
    status->messages.clear();
    desk->log.clear();

    PlaybackPassedFileOpener opener(app);
    const struct {
        std::function<void()> open;
        std::string message;
    } cases[] = {
        {[&] { opener.OpenPassedFile(empty); }, "Not a Standard MIDI File -" + empty},
        {[&] { opener.OpenPassedFile(text); }, "Not a Standard MIDI File -" + text},
        {[&] { DropFiles(app, {empty}); }, "Not a Standard MIDI File -" + empty},
        {[&] { PlayFileByType(app, text); }, "Not a Standard MIDI File -" + text},
        {[&] { opener.OpenPassedFile(missing); }, "File Not Found. -" + missing},
    };
    for (const auto& c : cases) {
        c.open();
        ASSERT_FALSE(status->messages.empty());
        EXPECT_EQ(status->messages.back(), c.message);
        EXPECT_TRUE(app.seq.ClockRunning.load()) << c.message;
        EXPECT_EQ(app.song.EvCount, events) << c.message;
        EXPECT_EQ(app.song.lyric.KarLines[0], firstLine) << c.message;
        EXPECT_EQ(app.media.SongKind, kKindMidi) << c.message;
        EXPECT_TRUE(desk->log.empty()) << c.message;  // no stop hid the desk
    }
    StopSong(app);
    std::filesystem::remove_all(dir);
}

TEST(AppPeersPlayer, StatesAndPlayInTheRunningOrdersTerms) {
    struct Case {
        int engineState;
        int wantState;      // what the running order sees
        const char* play;   // the engine call DeckPlay makes
    };
    const Case cases[] = {
        {0, 0, "Play"},
        {1, 1, "Play"},
        {2, 2, "Resume"},  // a paused deck goes on from its position
        {3, 0, "Play"},    // still opening counts as idle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineState);
        App app;
        auto player = std::make_shared<test::FakeAudioPlayer>();
        app.media.Amp3dj = player;
        player->slots[1].path = "deck.mp3";
        player->slots[1].state = c.engineState;

        EXPECT_EQ(DeckState(app, 1), c.wantState);
        DeckPlay(app, 1);
        EXPECT_EQ(player->Texts("Play").size() + player->Texts("Resume").size(), 1u);
        EXPECT_EQ(player->Texts(c.play).size(), 1u);
    }
}

TEST(AppPeersPlayer, NoPlayerMeansIdleAndNoCrash) {
    App app;
    app.media.Amp3dj.reset();
    EXPECT_EQ(DeckState(app, 0), 0);
    DeckPlay(app, 0);
    DeckPause(app, 0);
    DeckClose(app, 0);
}

}  // namespace
}  // namespace zv
