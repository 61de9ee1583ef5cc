// Where an audio song's lyrics and chords come from (STORE side files, the
// blocks and tags inside the file) and the lyric sheet.

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_song.h"
#include "media/media_state.h"
#include "platform/atomic_file.h"
#include "sequencer/sequencer_state.h"
#include "song/song_hooks.h"
#include "song/song_model.h"
#include "tests/media/audio_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace zv::test {
namespace lyrics_test {

// Builds throwaway song files and side files in a temporary folder, runs the lyric, chord and
// lyric sheet loaders on them, and checks what ends up in the app's song and media state. A song
// is one MPEG frame with text blocks appended, so the loaders find tags behind something that
// starts like audio. LyricsFixture ties a fresh App to its own folder; files must be written and
// options set before the load call, since the checks read only what that call left behind.
const std::string kMpegFrame = std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');

// The five-digit field length counts only the lyric text, while the six-digit size after the block
// counts everything from LYRICSBEGIN on, but neither itself nor the closing LYRICS200. For the
// 15-byte "[00:05]Tagged\r\n" the length is 00015 and the size is 11 + 10 + 3 + 5 + 15 = 000044.
std::string Lyrics3(const std::string& lyr) {
    char len[6];
    std::snprintf(len, sizeof len, "%05zu", lyr.size());
    std::string block = "LYRICSBEGIN" + std::string("IND0000210") + "LYR" + len + lyr;
    char size[7];
    std::snprintf(size, sizeof size, "%06zu", block.size());
    return block + size + "LYRICS200";
}

// One ".ztl" record: time and a 32-byte text field.
std::string ZtlRecord(int32_t ms, const std::string& text) {
    std::string r(36, '\0');
    // Low byte first: 800 ms is 0x320 and is stored as 20 03 00 00.
    for (int i = 0; i < 4; ++i) r[static_cast<size_t>(i)] = static_cast<char>((ms >> (8 * i)) & 0xFF);
    // The copy does not check the length, so text must be 32 bytes at most; shorter text stays
    // padded with zeros.
    std::copy(text.begin(), text.end(), r.begin() + 4);
    return r;
}

// ProgramFolder points at the temporary folder, so STORE lies beside the songs and no case sees
// another's side files.
struct LyricsFixture {
    App app;
    TempDir dir;
    LyricsFixture() {
        app.core.paths.ProgramFolder = dir.path();
        fs::create_directories(dir / "STORE");
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string p = (dir / name).string();
        EXPECT_TRUE(platform::WriteFileAtomic(p, bytes));
        return p;
    }
    bool HasSyllable(const std::string& text) const {
        const auto& l = app.song.lyric;
        // Entries count from 1 to SyncCount inclusive; text left beyond the count is not searched.
        for (int i = 1; i <= l.SyncCount; ++i)
            if (l.SyncText[static_cast<size_t>(i)].find(text) != std::string::npos) return true;
        return false;
    }
};

TEST(AudioLyricFiles, SourcesAreTriedInOrder) {
    const std::string oneLine = "<ZV5SYNCT>0||1000|Embedded|/<ZV5SYNCT>";
    // Six line breaks put this block over the five-line limit, while oneLine has none and stays
    // under it.
    const std::string sixLines = "<ZV5SYNCT>0||1000|\nEmbedded|2000|\nb|3000|\nc|4000|\nd|5000|\ne|6000|\nf|/<ZV5SYNCT>";
    const std::string chords = "<ZV5CHORD>0||1000|%Am|2500|%G|/<ZV5CHORD>";
    struct Case {
        const char* name;
        std::string file, body;
        std::string ztlName;  // side file in STORE, any case ("" none)
        std::string ztx;      // ".ztx" side file content ("" none)
        bool forceWave, cdg;
        std::string expect;   // the syllable that must be there ("" none at all)
        bool lyricFile, chordsLoaded;
    } cases[] = {
        {"embedded block", "a.mp3", oneLine + chords, "", "", true, false, "Embedded", false, true},
        {".ztl wins over the block", "b.mp3", oneLine, "B.MP3.ZTL", "", true, false, "Side", true, false},
        {"WAV without ForceWaveKar: side files only", "c.wav", oneLine + chords, "", "", false, false, "", false,
         false},
        {"WAV without ForceWaveKar takes the .ztx", "d.wav", oneLine, "",
         "<ZV5SYNCT>0||1000|FromZtx|/<ZV5SYNCT><ZV5CHORD>0||500|%C|/<ZV5CHORD>", false, false, "FromZtx", false, true},
        {"WAV with ForceWaveKar", "e.wav", oneLine, "", "", true, false, "Embedded", false, false},
        {"CD+G song: no lyrics of its own, chords still", "f.mp3", oneLine + chords, "", "", true, true, "", false,
         true},
        {"fewer than 5 lines: Lyrics3 too", "g.mp3", oneLine + Lyrics3("[00:05]Tagged\r\n"), "", "", true, false,
         "Tagged", false, false},
        {"5 lines or more: the block stays", "h.mp3", sixLines + Lyrics3("[00:05]Tagged\r\n"), "", "", true, false,
         "Embedded", false, false},
    };
    for (const auto& c : cases) {
        LyricsFixture f;
        f.app.core.opt.ForceWaveKar = c.forceWave;
        f.app.seq.peers.CdgPresent = c.cdg;
        std::string path = f.Write(c.file, kMpegFrame + c.body);
        // The side file's name differs from the song's in case, so the lookup must ignore case. An
        // empty record at 0 ms comes before the one with text.
        if (!c.ztlName.empty()) f.Write("STORE/" + c.ztlName, ZtlRecord(0, "") + ZtlRecord(800, "Side"));
        if (!c.ztx.empty()) f.Write("STORE/" + c.file + ".ztx", c.ztx);
        // What an earlier song left must not stand in for this one's.
        f.app.song.ChordsLoaded = -1;
        f.app.song.lyric.SyncLoaded = -1;
        LoadAudioLyrics(f.app, path);
        if (c.expect.empty()) {
            EXPECT_EQ(f.app.song.lyric.SyncCount, 0) << c.name;
            EXPECT_FALSE(f.HasSyllable("Embedded")) << c.name;
        } else {
            EXPECT_TRUE(f.HasSyllable(c.expect)) << c.name;
        }
        // The winning source must replace the block, not join it: in the g.mp3 row "Tagged" has to
        // be there and "Embedded" gone.
        if (c.expect != "Embedded") {
            EXPECT_FALSE(f.HasSyllable("Embedded")) << c.name;
        }
        EXPECT_EQ(f.app.media.LyricSyncFileExists, c.lyricFile) << c.name;
        // The preset -1 counts as loaded here, so a row expecting false passes only if the load
        // itself wrote 0.
        EXPECT_EQ(f.app.song.ChordsLoaded != 0, c.chordsLoaded) << c.name;
    }
}

TEST(AudioLyricFiles, ChordFileAndChordsInTheSongsKey) {
    LyricsFixture f;
    f.app.media.AudioTranspose = -2;
    std::string path = f.Write("song.mp3", kMpegFrame + "<ZV5CHORD>0||1000|%Am|/<ZV5CHORD>");
    // A ".zcl" record: time and a 16-byte name. It replaces the block.
    std::string zcl(20, '\0');
    zcl[0] = static_cast<char>(0xE8), zcl[1] = 0x03;  // 1000 ms
    // Two bytes replace two, which keeps the record at 20 bytes with the rest of the name zero.
    zcl.replace(4, 2, "F7");
    f.Write("STORE/Song.Mp3.zcl", zcl);
    LoadAudioLyrics(f.app, path);
    EXPECT_TRUE(f.app.media.ChordSyncFileExists);
    // The name comes back as written in the file, despite the transpose of -2.
    EXPECT_EQ(f.app.song.ChordNames[3], "F7");
    EXPECT_NE(f.app.song.ChordsLoaded, 0);

    // No chords anywhere.
    LyricsFixture g;
    LoadAudioLyrics(g.app, g.Write("plain.mp3", kMpegFrame));
    EXPECT_FALSE(g.app.media.ChordSyncFileExists);
    EXPECT_EQ(g.app.song.ChordsLoaded, 0);
}

TEST(AudioLyricFiles, LyricSheetIsATextOrRtfFile) {
    struct Case {
        std::string name;
        bool create, shown;
        std::string kept;  // SongTextFile afterwards: "=" unchanged
    } cases[] = {
        {"x.TXT", true, true, "="},
        {"y.rtf", true, true, "="},
        {"z.doc", true, false, "="},
        {"missing.txt", false, false, ""},
        {"", false, false, ""},
    };
    for (const auto& c : cases) {
        LyricsFixture f;
        std::vector<std::string> shown;  // what reached the reading desks
        // The hook stands in for the reading desks and keeps only the file name, so the comparison
        // does not depend on the temporary path.
        f.app.media.hooks.LoadReadingDeskText = [&shown](const std::string& p) {
            shown.push_back(fs::path(p).filename().string());
        };
        // An empty name must stay an empty path; joined to the folder it would name the folder
        // itself.
        std::string path = c.name.empty() ? std::string() : (f.dir / c.name).string();
        if (c.create) f.Write(c.name, "words");
        f.app.media.SongTextFile = path;
        EXPECT_EQ(LoadLyricSheet(f.app), c.shown) << c.name;
        // Comparing the whole list also proves that a shown sheet arrives exactly once and a
        // refused one not at all.
        EXPECT_EQ(shown, c.shown ? std::vector<std::string>{c.name} : std::vector<std::string>{}) << c.name;
        // A file of the wrong type keeps its path, while a missing one has it cleared.
        EXPECT_EQ(f.app.media.SongTextFile, c.kept == "=" ? path : c.kept) << c.name;
    }
}

}  // namespace lyrics_test
}  // namespace zv::test
