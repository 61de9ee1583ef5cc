// The main window's transport buttons in the running program: clicked in
// turn on a karaoke MIDI song, each does to the port what its command says.
// Grabs of the song rows go under the build's artifacts/.

#include "tests/e2e/harness.h"

#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/ui/mainw.h"
#include "song/song_model.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

namespace zv::e2e {
namespace wwindow {

// Messages that end sounding notes: note-offs, note-ons at velocity 0, and
// the all-notes-off and all-sound-off controllers.
int NoteEnds(const std::vector<std::string>& messages, std::size_t from) {
    int n = 0;
    for (std::size_t i = from; i < messages.size(); ++i) {
        const std::string& m = messages[i];
        if (m.size() < 8) continue;
        const char kind = m[0];
        const std::string data1 = m.substr(3, 2);
        if (kind == '8' || (kind == '9' && m.substr(6, 2) == "00") ||
            (kind == 'B' && (data1 == "7B" || data1 == "78")))
            ++n;
    }
    return n;
}

TEST(TransportButtons, EachButtonDoesItsCommandOnAMidiSong) {
    QTemporaryDir songs;
    const std::string song = CopyTestFile("midi/twinkle.kar", songs.path().toStdString());
    HarnessOptions o;
    o.args = {song};
    Harness h(o);
    App& app = h.app();
    ASSERT_GT(app.song.EvCount, 0) << "the song did not load";
    ASSERT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= 3; }, 8000)) << "the song does not play";
    for (const char* n : {"vbkPlay", "vbkPause", "vbkSTOP", "vbkNext", "vbkFF", "vbkRw"}) {
        QWidget* b = h.Control(n);
        ASSERT_NE(b, nullptr) << n;
        EXPECT_TRUE(b->isVisible()) << n;
    }
    SaveArtifact(h.Grab(h.Control("FrameBottom")), "TransportButtons_MidiSong_playing");

    // Pause: the clock stops, the position holds and no note follows.
    h.Click("vbkPause");
    EXPECT_TRUE(app.seq.peers.IsPaused);
    EXPECT_FALSE(app.seq.ClockRunning.load());
    const double held = app.seq.SongPos.load();
    const std::size_t notesAtPause = h.NotesOn().size();
    h.RunFor(600);
    EXPECT_EQ(app.seq.SongPos.load(), held);
    EXPECT_EQ(h.NotesOn().size(), notesAtPause);

    // Fast forward and rewind while paused: four beats each way, exactly.
    const double beat = app.seq.TicksPerBeat.load();
    ASSERT_GT(beat, 0);
    h.Click("vbkFF");
    EXPECT_NEAR(app.seq.SongPos.load(), held + 4 * beat, 1.0);
    h.Click("vbkRw");
    EXPECT_NEAR(app.seq.SongPos.load(), held, 1.0);

    // Pause again resumes: notes come again.
    h.Click("vbkPause");
    EXPECT_FALSE(app.seq.peers.IsPaused);
    EXPECT_TRUE(h.RunUntil([&] { return h.NotesOn().size() > notesAtPause; }, 5000)) << "no note after resuming";

    // Stop: notes end on the port and no new note follows.
    const std::size_t messagesAtStop = h.midi().messages().size();
    h.Click("vbkSTOP");
    EXPECT_FALSE(app.seq.ClockRunning.load());
    const std::size_t notesAtStop = h.NotesOn().size();
    h.RunFor(600);
    EXPECT_GT(NoteEnds(h.midi().messages(), messagesAtStop), 0) << "stop left notes sounding";
    EXPECT_EQ(h.NotesOn().size(), notesAtStop);

    // Play starts the song again from its start.
    h.Click("vbkPlay");
    EXPECT_TRUE(h.RunUntil([&] { return h.NotesOn().size() > notesAtStop; }, 5000)) << "play did not start";
    EXPECT_LT(app.seq.SongPos.load(), held + 4 * beat + 2000);

    // Next with nothing reserved stops.
    ASSERT_TRUE(app.play.NothingFollows());
    h.Click("vbkNext");
    EXPECT_FALSE(app.seq.ClockRunning.load());
    const std::size_t notesAtNext = h.NotesOn().size();
    h.RunFor(400);
    EXPECT_EQ(h.NotesOn().size(), notesAtNext);
    SaveArtifact(h.Grab(h.Control("FrameBottom")), "TransportButtons_MidiSong_stopped");
}

}  // namespace wwindow
}  // namespace zv::e2e
