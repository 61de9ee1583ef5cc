// Bad songs never stop a good one: a file the song loader refuses, handed
// over or dropped while a song plays, leaves that song playing and says why
// in the status line; given on the command line it says so on the idle
// window. The next-song label reads "STOP" while nothing follows.

#include "tests/e2e/harness.h"

#include "playback/playback_state.h"
#include "shell/ui/mainw.h"
#include "song/song_model.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace zv::e2e {
namespace wplay {

std::string WriteFile(const QTemporaryDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(BadSongs, AZeroByteMidiHandedOverLeavesThePlayingSongPlaying) {
    QTemporaryDir songs;
    const std::string song = CopyTestFile("midi/twinkle.kar", songs.path().toStdString());
    const std::string empty = WriteFile(songs, "empty.mid", "");
    const std::string text = WriteFile(songs, "words.kar", "Twinkle twinkle little star\n");
    HarnessOptions o;
    o.args = {song};
    Harness h(o);
    ASSERT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= 3; }, 8000)) << "the song does not play";
    const int events = h.app().song.EvCount;

    for (const std::string& bad : {empty, text}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(h.HandOff({bad}));
        ASSERT_TRUE(h.RunUntil([&] { return h.StatusText().find(bad) != std::string::npos; }, 3000))
            << "status line: " << h.StatusText();
        EXPECT_EQ(h.StatusText(), "Not a Standard MIDI File -" + bad);
        // The notes keep arriving on the port.
        const size_t before = h.NotesOn().size();
        EXPECT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= before + 2; }, 5000)) << "the song stopped";
        EXPECT_EQ(h.app().song.EvCount, events);
        EXPECT_EQ(h.app().play.CurrentSong.File, song);
    }

    // A drop of a missing-content file does the same.
    h.Drop({empty});
    ASSERT_TRUE(h.RunUntil([&] { return h.StatusText() == "Not a Standard MIDI File -" + empty; }, 3000))
        << "status line: " << h.StatusText();
    const size_t before = h.NotesOn().size();
    EXPECT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= before + 2; }, 5000)) << "the song stopped";
}

TEST(BadSongs, ABadFileOnTheCommandLineSaysSoOnTheIdleWindow) {
    QTemporaryDir songs;
    const std::string empty = WriteFile(songs, "empty.mid", "");
    HarnessOptions o;
    o.args = {empty};
    Harness h(o);
    ASSERT_TRUE(h.RunUntil([&] { return h.StatusText().find(empty) != std::string::npos; }, 3000))
        << "status line: " << h.StatusText();
    EXPECT_EQ(h.StatusText(), "Not a Standard MIDI File -" + empty);
    EXPECT_EQ(h.app().song.EvCount, 0);
    EXPECT_TRUE(h.NotesOn().empty());
}

TEST(NextSongLabel, ReadsStopWhileNothingFollows) {
    QTemporaryDir songs;
    const std::string song = CopyTestFile("midi/twinkle.kar", songs.path().toStdString());
    HarnessOptions o;
    o.args = {song};
    Harness h(o);
    EXPECT_EQ(h.mainw().shell().controls().at("labelTitleNext").caption, "STOP");
}

}  // namespace wplay
}  // namespace zv::e2e
