// The key buttons of the main window on a playing karaoke MIDI song: the
// notes on the chosen port move with the key, and the key label shows it.

#include "tests/e2e/harness.h"

#include "sequencer/sequencer_state.h"
#include "shell/ui/mainw.h"
#include "song/song_model.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv::e2e {
namespace songhooks {

using Note = std::pair<int, int>;  // status (with the channel), key

// The melodic note-ons recorded after a moment (the drum channel keeps its keys).
std::vector<Note> PlayedAfter(const std::vector<Harness::Note>& notes, int64_t fromNs) {
    std::vector<Note> out;
    for (const auto& n : notes)
        if (n.tNs > fromNs && (n.status & 0x0F) != 9) out.push_back({n.status, n.key});
    return out;
}

// Whether `played` is a run of the song's own notes, each moved by `shift`.
bool IsShiftedRunOf(const std::vector<Note>& song, const std::vector<Note>& played, int shift) {
    for (std::size_t k = 0; k + played.size() <= song.size(); ++k) {
        bool all = true;
        for (std::size_t i = 0; all && i < played.size(); ++i)
            all = played[i].first == song[k + i].first && played[i].second == song[k + i].second + shift;
        if (all) return true;
    }
    return false;
}

TEST(KeyButtons, TheNotesOnThePortMoveWithTheKeyAndTheLabelShowsIt) {
    QTemporaryDir songs;
    const std::string song = CopyTestFile("midi/twinkle.kar", songs.path().toStdString());
    HarnessOptions o;
    o.args = {song};
    Harness h(o);
    const SongModel& model = h.app().song;
    ASSERT_GT(model.EvCount, 0) << "the song did not load";
    std::vector<Note> written;
    for (int i = 1; i <= model.EvCount; ++i) {
        const int st = model.EvStatus[i];
        if ((st & 0xF0) == 0x90 && model.EvData2[i] > 0 && (st & 0x0F) != 9) written.push_back({st, model.EvData1[i]});
    }
    ASSERT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= 3; }, 8000)) << "the song does not play";
    auto* key = qobject_cast<QLabel*>(h.Control("labelTonalita"));
    ASSERT_NE(key, nullptr);

    struct Step {
        const char* button;
        int presses;
        int shift;             // the key after the presses
        const char* label;
    } steps[] = {{"ButtonToneP", 2, 2, "2"}, {"ButtonToneM", 3, -1, "-1"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        for (int i = 0; i < s.presses; ++i) h.Click(s.button);
        const int64_t after = Harness::NowNs();
        EXPECT_EQ(key->text().toStdString(), s.label);
        EXPECT_EQ(h.app().seq.SongTranspose.load(), s.shift);
        ASSERT_TRUE(h.RunUntil([&] { return PlayedAfter(h.NotesOn(), after).size() >= 4; }, 8000))
            << "no notes after the key change";
        const auto played = PlayedAfter(h.NotesOn(), after);
        EXPECT_TRUE(IsShiftedRunOf(written, played, s.shift)) << played.size() << " notes";
        EXPECT_FALSE(s.shift != 0 && IsShiftedRunOf(written, played, 0)) << "the notes kept the song's key";
    }
}

}  // namespace songhooks
}  // namespace zv::e2e
