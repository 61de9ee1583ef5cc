// A library song's stored settings in the running program: loaded through
// the program's own wiring (reserved, then loaded from the list), the song plays with its stored master volume,
// channel volume, program and key (the bytes on the recording port show
// it), and the save button writes what the performer changed into its row.

#include "tests/e2e/harness.h"

#include "core/ui/controls.h"
#include "platform/midifile/midi_file.h"
#include "playback/running_order.h"
#include "database/database_state.h"
#include "songsettings/songsettings_state.h"
#include "database/song_db.h"
#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wsongset {

constexpr int kTpq = 480;

// Channel 1: volume 100, then a C major run of quarter notes at 120 bpm.
std::string WriteSong(const std::string& path) {
    std::vector<platform::SmfWriteEvent> ev;
    ev.push_back({0, 0xFF, 0x51, 0, std::string("\x07\xA1\x20", 3)});
    ev.push_back({0, 0xB0, 7, 100, {}});
    for (int i = 0; i < 24; ++i) {
        const int64_t t = kTpq / 2 + i * kTpq / 2;
        const int key = 60 + (i % 3) * 2;
        ev.push_back({t, 0x90, static_cast<uint8_t>(key), 100, {}});
        ev.push_back({t + kTpq / 4, 0x80, static_cast<uint8_t>(key), 0, {}});
    }
    std::ofstream(path, std::ios::binary) << platform::WriteSmf(kTpq, {ev});
    return path;
}

bool HasMessage(Harness& h, const std::string& hex) {
    const auto m = h.midi().messages();
    return std::find(m.begin(), m.end(), hex) != m.end();
}

TEST(SongSettings, ALibrarySongPlaysWithItsStoredSettingsAndTheSaveButtonWritesThem) {
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    const std::string file = WriteSong(folder + "/stored.mid");

    Harness h;
    App& app = h.app();
    // The library the program works on, made and opened by the library's own
    // code; the song stored at +3, master volume 80, channel 1 at volume 50
    // with program 20 chosen by hand.
    const std::string library = folder + "/library.zv6pro";
    ASSERT_TRUE(CreateEmptyLibrary(library, DefaultSongListNames(app.core.lang)));
    ASSERT_TRUE(app.db.songDb.bind(library));
    SQLite::Database& db = app.db.songDb.ui().db();
    SQLite::Statement add(db, "INSERT INTO Songs (Songlist, Title, File, Type, Tempo, Transpose, Volume, TrackVol, TrackPCG) "
                              "VALUES (1, 'Stored', ?1, 'MID', 120, 3, 80, x'33', x'15')");
    add.bind(1, file);
    add.exec();
    const std::int64_t id = db.getLastInsertRowid();

    // Reserved as the next song (its stored key is prepared for its load), then loaded.
    app.play.ExplorerSong = {"Stored", file, "MID", id};
    PrenotaSong(app, true);
    EXPECT_EQ(app.controls.NextSongTranspose, 3);
    EXPECT_EQ(qobject_cast<QLabel*>(h.Control("Labeltonalita2"))->text().toStdString(), "3");
    LoadNextInList(app);
    ASSERT_EQ(app.play.CurrentSong.ID, id);
    EXPECT_EQ(qobject_cast<QLabel*>(h.Control("labelTonalita"))->text().toStdString(), "3");
    if (!app.seq.ClockRunning.load()) h.Click("vbkPlay");
    ASSERT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= 6; }, 8000)) << "the song does not play";

    // Program 20 on channel 1; the song's volume 100 under channel volume 50
    // and master volume 80 gives 40.
    EXPECT_TRUE(HasMessage(h, "C0 14")) << "the stored program never reached the port";
    EXPECT_TRUE(HasMessage(h, "B0 07 28")) << "the stored volumes never reached the port";
    for (const auto& n : h.NotesOn()) {
        const bool stored = n.key == 63 || n.key == 65 || n.key == 67;
        EXPECT_TRUE(stored) << "note " << int(n.key) << " is not three semitones up";
    }
    EXPECT_EQ(app.songset.SongTitle, "Stored");

    // One semitone further up, then the save button.
    h.Click("ButtonToneP");
    ASSERT_EQ(app.seq.SongTranspose.load(), 4);
    h.Click("CmdSaveVirtually");
    SQLite::Statement q(db, "SELECT Transpose, Volume, hex(TrackPCG) FROM Songs WHERE ID = ?1");
    q.bind(1, id);
    ASSERT_TRUE(q.executeStep());
    EXPECT_EQ(q.getColumn(0).getInt(), 4);
    EXPECT_EQ(q.getColumn(1).getInt(), 80);
    EXPECT_EQ(q.getColumn(2).getString().substr(0, 2), "15");
    EXPECT_EQ(h.StatusText().rfind("Virtually saved!  (Choff :  Tempo :120  Key Transpose :4 Volume :80)", 0), 0u)
        << h.StatusText();
    auto* line = qobject_cast<StatusLine*>(h.Control("LabelSave"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->TextColor.rgb(), FromOptionColour(app.core.opt.KarSungColor[0])) << "the confirmation is in the sung colour";
}

}  // namespace wsongset
}  // namespace zv::e2e
