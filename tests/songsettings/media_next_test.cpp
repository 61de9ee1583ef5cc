// Stored settings of audio and video songs, and the reserved song's row.

#include "songsettings/song_settings.h"

#include "media/media_state.h"
#include "media/song_kind.h"
#include "mixer/mixer_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "song/song_model.h"
#include "tests/songsettings/song_table_rig.h"
#include "tests/support/recording_transport_window.h"

#include <gtest/gtest.h>

namespace zv::songset {
namespace {

using test::SongTableRig;

// An ID of 0 means a song outside the library, so only the shared defaults apply. The ID and kind
// must be in place before the load, which takes no arguments for them and reads both from the
// application state.
void LoadMedia(SongTableRig& r, std::int64_t id, int kind = kKindAudio) {
    r.app.play.CurrentSong.ID = id;
    r.app.media.SongKind = kind;
    LoadMediaSongParameters(r.app);
}

TEST(LoadMediaSongParameters, SongOutsideTheLibraryIsNeutral) {
    SongTableRig r;
    // Every value set here differs from its neutral one, so the checks below prove a reset and not
    // a value left over. With no row to add to it, the master transpose of -2 becomes the whole
    // transpose.
    r.app.seq.settings.MasterTranspose = -2;
    r.app.mixer.EqBandValues = {3, 4, 5};
    r.app.media.VocalRemoverLevel = 40;
    r.app.mixer.SongAudioGain = 150;
    r.app.core.opt.AudioVol = 30;
    r.view->effectLevel = {9, 9, 9, 9};
    LoadMedia(r, 0);
    EXPECT_EQ(r.app.media.AudioTranspose, -2);
    // The volume stays the performer's stored one; the fader does not move.
    EXPECT_EQ(r.app.core.opt.AudioVol, 30);
    EXPECT_EQ(r.view->audioVolume, -1);
    EXPECT_EQ(r.view->gain, 100);
    EXPECT_EQ(r.app.mixer.EqBandValues, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(r.app.media.VocalRemoverLevel, 0);
    EXPECT_EQ(r.app.mixer.SongAudioGain, 100);
    EXPECT_EQ(r.view->effectLevel, (std::array<int, 4>{9, 9, 9, 9}));  // untouched
    EXPECT_EQ(r.log, (std::vector<std::string>{"ClearLocators"}));

    // With the volume lock a library row's volume is not read either.
    const auto id = r.AddSong("S", "/s.mp3", "MP3");
    r.Set(id, "Volume", "55");
    // The lock is switched on after 55 was stored, so the 30 still expected below shows that the
    // lock, and not a missing value, keeps the row's volume out.
    r.app.core.derived.lockFiles.LockVolume = true;
    LoadMedia(r, id);
    EXPECT_EQ(r.app.core.opt.AudioVol, 30);
    EXPECT_EQ(r.view->audioVolume, -1);
}

TEST(LoadMediaSongParameters, RowValues) {
    SongTableRig r;
    const auto id = r.AddSong("S", "/s.mp3", "MP3");
    // Set takes the value as an SQL literal: text needs its own single quotes, x'..' makes a blob,
    // and a bare NULL or number goes in as it is.
    r.Set(id, "Title", "'Tune'");
    r.Set(id, "Transpose", "-1");
    r.Set(id, "Volume", "70");
    r.Set(id, "TempoP", "95");
    r.Set(id, "TrackVol", "x'2D35'");      // "-5"
    // For audio songs TrackVol, TrackOut and TrackPan hold the three equaliser bands as decimal
    // text. Leading blanks and trailing junk are skipped and halves go to the even number: 7.5
    // gives 8 and 6.5 gives 6.
    r.Set(id, "TrackOut", "' 7.5x'");
    r.Set(id, "TrackPan", "x'362E35'");    // "6.5"
    // Text without a number reads as 0 for the vocal remover, while an empty TrackCho gives the
    // gain's neutral 100. A gain of 0 would mute the song.
    r.Set(id, "TrackRev", "'abc'");
    r.Set(id, "TrackCho", "x''");
    r.Set(id, "Extra1", "'E m '");
    // The stored transpose is relative to the master transpose, so -1 in the row and 3 here give
    // the 2 expected below.
    r.app.seq.settings.MasterTranspose = 3;
    LoadMedia(r, id);
    EXPECT_EQ(r.app.songset.SongTitle, "Tune");
    EXPECT_EQ(r.app.media.AudioTranspose, 2);
    EXPECT_EQ(r.app.core.opt.AudioVol, 70);
    EXPECT_EQ(r.view->audioVolume, 70);
    EXPECT_NEAR(r.app.media.AudioTempoFactor, 0.95, 1e-6);
    EXPECT_EQ(r.app.mixer.EqBandValues, (std::array<int, 3>{-5, 8, 6}));
    EXPECT_EQ(r.app.media.VocalRemoverLevel, 0);
    EXPECT_EQ(r.app.mixer.SongAudioGain, 100);
    EXPECT_EQ(r.app.songset.SongKey, "E m ");
    EXPECT_FALSE(r.app.songset.EfxCombosIdle);
    // DrumEx1 all FF: volumes 100, every effect list on its first entry, off.
    EXPECT_EQ(r.view->effectIndex, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(r.view->effectLevel, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(r.app.media.SecondAudioVolume, 100);

    // An empty volume is "not stored": 100, never silence.
    r.Set(id, "Volume", "NULL");
    LoadMedia(r, id);
    EXPECT_EQ(r.app.core.opt.AudioVol, 100);
}

TEST(LoadMediaSongParameters, IdWithoutARowDoesNotKeepTheLastSong) {
    SongTableRig r;
    const auto id = r.AddSong("S", "/s.mp3", "MP3");
    r.Set(id, "TrackVol", "'9'");
    r.Set(id, "Transpose", "4");
    LoadMedia(r, id);
    // Stops the test if the first load did not bring in the 9; otherwise the 0 expected after the
    // second load would prove nothing.
    ASSERT_EQ(r.app.mixer.EqBandValues[0], 9);
    LoadMedia(r, id + 100);
    EXPECT_EQ(r.app.mixer.EqBandValues[0], 0);
    EXPECT_EQ(r.app.media.AudioTranspose, 0);
}

TEST(LoadMediaSongParameters, ReservedSongMediaAndTracks) {
    SongTableRig r;
    const auto id = r.AddSong("S", "/s.mp3", "MP3");
    r.Set(id, "Media", "'C:\\tracks\\second.MID'");
    // The row's 80 percent would give a factor of 0.8. The reserved song has to start with the 1.2
    // prepared for it, which the performer may have changed since reserving.
    r.Set(id, "TempoP", "80");
    r.app.play.LoadingNextSong = true;
    r.app.controls.NextSongTranspose = 4;
    r.app.controls.NextSongTempoFactor = 1.2;
    r.app.mixer.NextSongMelodyOff = true;
    LoadMedia(r, id);
    EXPECT_EQ(r.app.media.AudioTranspose, 4);
    EXPECT_DOUBLE_EQ(r.app.media.AudioTempoFactor, 1.2);
    // The load uses up the reservation: both flags are cleared, so a later load of an ordinary
    // song does not pick up these prepared values.
    EXPECT_FALSE(r.app.mixer.NextSongMelodyOff);
    EXPECT_FALSE(r.app.play.LoadingNextSong);
    // The extension alone sets this flag, and its upper case does not matter. The path stays empty
    // all the same.
    EXPECT_TRUE(r.app.seq.peers.SecondTrackIsMidi);
    EXPECT_EQ(r.app.media.SecondTrackPath, "");
    EXPECT_EQ(r.app.songset.SongBaseTranspose, 4);
}

TEST(RestoreEqSliders, RunsTheHandlersThenSetsTheFaders) {
    SongTableRig r;
    r.app.mixer.EqBandValues = {-3, 0, 12};
    // Drops whatever the set-up logged, because the comparison below covers the full list of
    // calls: three handlers in band order, then three faders.
    r.view->calls.clear();
    RestoreEqSliders(r.app);
    EXPECT_EQ(r.view->calls, (std::vector<std::string>{"eqhandler 0 -3", "eqhandler 1 0", "eqhandler 2 12", "eq 0 -3",
                                                        "eq 1 0", "eq 2 12"}));
}

// ---- Next song -----------------------------------------------------------------

void Reserve(SongTableRig& r, std::int64_t id, const std::string& file, const std::string& type) {
    // File, type and title come from the reservation itself, so they are there even when the song
    // has no row or the database cannot be read.
    r.app.play.NextSong.ID = id;
    r.app.play.NextSong.File = file;
    r.app.play.NextSong.Type = type;
    r.app.play.NextSong.Title = "Next";
    ShowNextSongInfo(r.app);
}

// For MIDI both cells are beats per minute and the factor is their quotient, 132 / 120 = 1.1. For
// other types TempoP is a percentage, 95 giving 0.95. A MIDI row lacking either cell falls back to
// factor 1.0, and without Tempo the 132 is ignored.
TEST(ShowNextSongInfo, TempoLabelsAndFactor) {
    struct Case {
        const char* what;
        const char* file;
        const char* type;
        const char* tempo;
        const char* tempoP;
        bool row;
        const char* fileLabel;
        const char* playLabel;
        double factor;
    } cases[] = {
        {"MIDI 120/132", "/a.mid", "MID", "120", "132", true, "120", "132", 1.1},
        {"MP3 95", "/a.mp3", "MP3", "NULL", "95", true, "N/D", "95%", 0.95},
        {"CDG not MP3/WAV", "/a.cdg", "CDG", "NULL", "95", true, "100", "95", 0.95},
        {"MIDI without Tempo", "/a.mid", "MID", "NULL", "132", true, "100", "100", 1.0},
        {"MIDI without TempoP", "/a.kar", "KAR", "90", "NULL", true, "90", "90", 1.0},
        {"ID 0, WAV", "/a.wav", "WAV", "", "", false, "N/D", "100%", 1.0},
        {"ID 0, MIDI", "/a.mid", "MID", "", "", false, "100", "100", 1.0},
    };
    for (const Case& c : cases) {
        SongTableRig r;
        r.app.seq.settings.MasterTranspose = 1;
        std::int64_t id = 0;
        if (c.row) {
            id = r.AddSong("S", c.file, c.type);
            r.Set(id, "Tempo", c.tempo);
            r.Set(id, "TempoP", c.tempoP);
            r.Set(id, "Interpreter", "'Singer'");
            r.Set(id, "Author", "'Writer'");
        }
        Reserve(r, id, c.file, c.type);
        EXPECT_EQ(r.view->nextRow.fileTempo, c.fileLabel) << c.what;
        EXPECT_EQ(r.view->nextRow.playTempo, c.playLabel) << c.what;
        EXPECT_NEAR(r.app.controls.NextSongTempoFactor, c.factor, 1e-6) << c.what;
        EXPECT_EQ(r.view->nextRow.interpreter, c.row ? "Singer" : "") << c.what;
        EXPECT_EQ(r.app.songset.NextSongAuthor, c.row ? "Writer" : "") << c.what;
        EXPECT_EQ(r.app.controls.NextSongTranspose, 1) << c.what;
        if (!c.row) {
            EXPECT_EQ(r.view->nextRow.key, "") << c.what;
        }
    }
}

// The shown transpose adds the master value, 2 + 1 = 3, but the key name moves only by the stored
// 2. Channel 4 in ChOff is what marks the melody as off.
TEST(ShowNextSongInfo, KeyMelodyAndLocators) {
    SongTableRig r;
    auto window = std::make_shared<zv::test::RecordingTransportWindow>(r.app);
    r.app.controls.window = window;
    const auto id = r.AddSong("S", "/a.mid", "MID");
    r.Set(id, "Extra1", "'C'");
    r.Set(id, "Transpose", "2");
    r.Set(id, "ChOff", "'2,4,10'");
    r.Set(id, "Locators", "1");
    r.app.seq.settings.MasterTranspose = 1;
    r.app.core.opt.ChrdTransposition = true;
    r.app.core.opt.ChrdNotate = 1;
    Reserve(r, id, "/a.mid", "MID");
    EXPECT_EQ(r.view->nextRow.key, "it:C+2");
    EXPECT_EQ(r.view->nextRow.transpose, "3");
    EXPECT_EQ(r.view->vbkMic2, 1);
    EXPECT_TRUE(r.app.mixer.NextSongMelodyOff);
    // The old loop locators are cleared before the new ones load, so a song without any does not
    // inherit those of the previous reservation. The second half checks that case.
    EXPECT_EQ(r.log, (std::vector<std::string>{"ClearLoopLocators", "LoadLoopLocators " + std::to_string(id),
                                               "TransposeChordName C 2", "ChordRootToItalian C+2"}));

    r.Set(id, "ChOff", "'2,10'");
    r.Set(id, "Locators", "0");
    // Four FF bytes stand for a key that was not stored. The label becomes a dash and no chord
    // function is called, though chord transposition is still switched on.
    r.Set(id, "Extra1", "x'FFFFFFFF'");
    r.Set(id, "Transpose", "0");
    r.app.core.opt.ChrdNotate = 0;
    r.log.clear();
    Reserve(r, id, "/a.mid", "MID");
    EXPECT_EQ(r.view->nextRow.key, "-");
    EXPECT_EQ(r.view->vbkMic2, 0);
    EXPECT_FALSE(r.app.mixer.NextSongMelodyOff);
    EXPECT_EQ(r.log, (std::vector<std::string>{"ClearLoopLocators"}));
}

// Reserving a song never touches the song on stage.
TEST(ShowNextSongInfo, LeavesTheSongOnStageAlone) {
    // Option 0 is the setting under which loading a song with this clip would switch the
    // background video on, so it would expose a reservation that applied the media too early;
    // option 4 keeps the clip unused.
    for (int option : {0, 4}) {
        SongTableRig r;
        const auto id = r.AddSong("S", "/a.mid", "MID");
        r.Set(id, "Media", "'/clips/back.avi'");
        r.app.core.opt.VideoASSt = option;
        r.app.songset.SongMediaIsVideo = false;
        r.app.shell.view.VideoBackgroundActive = false;
        r.app.shell.view.SongMediaPath = "/pics/stage.jpg";
        Reserve(r, id, "/a.mid", "MID");
        EXPECT_FALSE(r.app.songset.SongMediaIsVideo);
        EXPECT_FALSE(r.app.shell.view.VideoBackgroundActive);
        EXPECT_EQ(r.app.shell.view.SongMediaPath, "/pics/stage.jpg");
    }
}

TEST(ShowNextSongInfo, DatabaseFailureGivesNeutralValues) {
    SongTableRig r;
    const auto id = r.AddSong("S", "/a.mid", "MID");
    r.Set(id, "Transpose", "5");
    // The row with transpose 5 exists but can no longer be read. The next-song row must still be
    // shown once, with neutral values, and the failure reported in a single message.
    r.app.db.songDb.close();
    Reserve(r, id, "/a.mid", "MID");
    EXPECT_EQ(r.app.controls.NextSongTranspose, 0);
    EXPECT_EQ(r.view->nextRow.fileTempo, "100");
    EXPECT_EQ(r.view->nextRowShown, 1);
    ASSERT_EQ(r.status->messages.size(), 1u);
    EXPECT_EQ(r.status->messages[0], "Song settings could not be read: the database is not open");
}

}  // namespace
}  // namespace zv::songset
