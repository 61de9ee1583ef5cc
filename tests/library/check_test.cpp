// The import's file check: kinds and type codes, what a MIDI file gives
// (title, artist, tempo, key, karaoke), audio through the scripted probe,
// the other kinds, the path checks that come before any read, and the
// four real files of tests/data.

#include "library/import/import_check.h"
#include "mixer/key_names.h"
#include "online/ytb.h"
#include "platform/midifile/midi_file.h"
#include "platform/text_codec.h"
#include "tests/support/fake_media_probe.h"
#include "tests/support/media_fixtures.h"
#include "zv_paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace zv::test::importcheck {
namespace {

namespace fs = std::filesystem;
using library::CheckOptions;
using library::FileChecker;

// Writes small files into a temporary folder, runs FileChecker over them and compares what it
// leaves behind. CheckRig owns the folder and the scripted probe and builds the options; a test
// writes its files, constructs a checker on those options and that probe, and calls Check, then
// reads the outcome from the checker. The result is seven strings: status, title, artist, karaoke,
// tempo, author and type; a key is read separately. Tests that reuse a checker clear invalidLog
// before comparing one file's line. The last two tests call text helpers directly and need no rig.
struct CheckRig {
    // Qt replaces the XXXXXX with a unique suffix and removes the folder when the rig is
    // destroyed, so paths from write() are good only while the rig lives.
    QTemporaryDir dir{QDir::tempPath() + "/zv-check-XXXXXX"};
    FakeMediaProbe probe;
    fs::path root() const { return fs::path(dir.path().toStdString()); }
    std::string write(const std::string& name, const std::string& bytes) const {
        return WriteFileBytes(root() / name, bytes);
    }
    // The defaults give a quick check, which leaves the probe uncalled; a test that expects tags
    // or probe codes has to pass quick = false.
    CheckOptions options(bool quick = true, bool groove = false, bool skip = false) const {
        CheckOptions o;
        o.quickCheck = quick;
        o.groove = groove;
        o.skipExisting = skip;
        // Without the names written here, a key signature would come out as "-   ", as if it had
        // no name.
        WriteKeySignatureNames(o.keyNames);
        // The lyric detector looks for its STORE folder under this path. It lies inside the
        // temporary folder, so only what a test puts there can turn a WAV into karaoke.
        o.programFolder = root() / "program";
        return o;
    }
};

// A one-track file of the given events and enough notes to be importable.
std::string Midi(std::vector<SmfEv> events) {
    // The notes go after the given events, so those keep their places at the start of the track.
    // Four of them are enough even with no other event: a file with just two notes gets no status.
    for (int i = 0; i < 4; ++i) events.push_back(NoteOn(0, 60, 100, 10));
    return SmfBytes({events});
}

// The tempo is 60,000,000 divided by the microseconds per quarter note, so 600,000 gives 100. The
// first byte of a key signature is signed: 250 is 250 - 256 = -6, six flats, and with mode 1 that
// is E flat minor.
TEST(ImportCheckMidi, TempoKeyTitleAndArtistFromGeneratedFiles) {
    // The SysEx texts the check reads: four bytes, a byte from 2 to 11, the
    // text, two bytes.
    const auto text = [](const std::string& t) { return std::string("\x41\x10\x42\x12\x03", 5) + t + std::string("\x00\xF7", 2); };
    const struct {
        const char* name;
        std::vector<SmfEv> events;
        const char* tempo;
        // Key names are four characters wide, padded with blanks. Mode 2 reads as major, and 8
        // sharps, beyond the seven a signature can have, give the unnamed key.
        const char* key;
        // The first track name or the first SysEx text, whichever comes first in these cases. In
        // "name_before_sysex" the first SysEx text still counts as the title's turn and is
        // dropped, so the second one is the artist.
        const char* title;
        // Parentheses are taken out of the artist: "Artist (Live)" becomes "Artist Live".
        const char* artist;
    } cases[] = {
        {"key_d", {TempoUs(600000), KeySig(2, 0)}, "100", "D   ", "", ""},
        {"key_ebm", {KeySig(250, 1)}, "120", "Eb m", "", ""},
        {"mode2_major", {KeySig(2, 2)}, "120", "D   ", "", ""},
        {"key_unnamed", {KeySig(8, 0)}, "120", "-   ", "", ""},
        {"later_key_wins", {KeySig(2, 0), KeySig(250, 1, 10)}, "120", "Eb m", "", ""},
        // 60,000,000 / 545,455 = 109.99995: rounded, not floored.
        {"tempo_110", {TempoUs(545455)}, "110", "-   ", "", ""},
        {"tempo_500000", {TempoUs(500000)}, "120", "-   ", "", ""},
        // A file whose first tempo is 0 has no tempo: 120 whatever follows.
        {"tempo_zero", {TempoUs(0), TempoUs(600000, 10)}, "120", "-   ", "", ""},
        {"first_tempo_counts", {TempoUs(600000), TempoUs(300000, 10)}, "100", "-   ", "", ""},
        {"sysex_title_artist", {SysEx(text("My Title")), SysEx(text("Artist (Live)"))}, "120", "-   ",
         "My Title", "Artist Live"},
        {"name_before_sysex", {TrackName("Named"), SysEx(text("Ignored")), SysEx(text("Singer"))}, "120", "-   ",
         "Named", "Singer"},
        {"third_sysex_ignored", {SysEx(text("T")), SysEx(text("A")), SysEx(text("X"))}, "120", "-   ", "T", "A"},
        // Too short (6 bytes) or a fifth byte outside 2 to 11: not a text.
        {"sysex_not_text", {SysEx(std::string("\x41\x10\x42\x12\x03", 5) + "a"), SysEx(std::string(4, 'x') + "\x0C" + "Zzz\x00\xF7")},
         "120", "-   ", "", ""},
        {"first_name_kept", {TrackName("First"), TrackName("Second", 5)}, "120", "-   ", "First", ""},
        // Control characters never reach a title.
        {"controls", {TrackName("A\tB\r\nC")}, "120", "-   ", "ABC", ""},
        // UTF-8 track names are read as UTF-8, others through the code page.
        {"utf8_name", {TrackName("Perch\xC3\xA9")}, "120", "-   ", "Perch\xC3\xA9", ""},
        {"ansi_name", {TrackName("Perch\xE9")}, "120", "-   ", "Perch\xC3\xA9", ""},
    };
    CheckRig rig;
    // One checker serves all the cases, so they also show that nothing is carried over:
    // "tempo_110" expects the unnamed key right after a file in Eb m.
    FileChecker checker(rig.options(), rig.probe);
    for (const auto& c : cases) {
        const std::string path = rig.write(std::string(c.name) + ".mid", Midi(c.events));
        checker.Check(path);
        const auto& r = checker.result();
        EXPECT_EQ(r[0], "ok") << c.name;
        EXPECT_EQ(r[6], "MID") << c.name;
        EXPECT_EQ(r[4], c.tempo) << c.name;
        // The key is not one of the seven result strings and has its own accessor.
        EXPECT_EQ(checker.FileCheckKey(), c.key) << c.name;
        EXPECT_EQ(r[1], c.title) << c.name;
        EXPECT_EQ(r[2], c.artist) << c.name;
        EXPECT_EQ(r[3], "N") << c.name;
        EXPECT_EQ(r[5], "") << c.name;
    }
    EXPECT_EQ(checker.invalidLog, "");
}

TEST(ImportCheckMidi, TempoEventsAfterPosition100EndTheTrackScan) {
    // The first tempo at position 101 or later ends its track's scan: a key
    // signature after it is not read; one at position 100 lets the scan go on.
    CheckRig rig;
    FileChecker checker(rig.options(), rig.probe);
    for (const int at : {100, 101}) {
        std::vector<SmfEv> t;
        // With this many notes in front, the zero-based index of the tempo event is exactly "at".
        // Position here means that index and not a time in ticks.
        for (int i = 0; i < at; ++i) t.push_back(NoteOn(0, 60, 100, 1));
        t.push_back(TempoUs(600000, 1));
        t.push_back(KeySig(2, 0, 1));
        checker.Check(rig.write("late" + std::to_string(at) + ".mid", SmfBytes({t})));
        // The tempo that ends the scan is still read itself, so both files give 60,000,000 /
        // 600,000 = 100.
        EXPECT_EQ(checker.result()[4], "100") << at;
        EXPECT_EQ(checker.FileCheckKey(), at == 100 ? "D   " : "-   ") << at;
    }
}

// Three outcomes are kept apart: a file that can't be read as MIDI is "ko" and gets a log line, a
// readable one with too few or too many events has an empty status and no line, and the rest are
// "ok". Note counts from 3 to 99,998 pass, while 2 and 99,999 do not.
TEST(ImportCheckMidi, InvalidAndOutOfRangeFiles) {
    CheckRig rig;
    FileChecker checker(rig.options(), rig.probe);
    const struct {
        const char* name;
        std::string bytes;
        const char* status;
        // True when the file must leave a line in invalidLog; an empty status alone leaves none.
        bool listed;
    } cases[] = {
        {"riff.mid", "RIFF" + SmfBytes({NotesTrack(10)}), "ko", true},
        {"garbage.mid", "MThd\x00\x00\x00\x06garbage", "ko", true},
        {"empty.kar", "", "ko", true},
        {"two.mid", SmfBytes({NotesTrack(2)}), "", false},
        {"three.mid", SmfBytes({NotesTrack(3)}), "ok", false},
        {"max.mid", SmfBytes({NotesTrack(99998)}), "ok", false},
        {"over.mid", SmfBytes({NotesTrack(99999)}), "", false},
        {"huge.mid", SmfBytes({NotesTrack(100000)}), "", false},
        // The event total counts every track.
        {"tracks.mid", SmfBytes({NotesTrack(1), NotesTrack(2)}), "ok", false},
    };
    for (const auto& c : cases) {
        const std::string path = rig.write(c.name, c.bytes);
        checker.invalidLog.clear();
        checker.Check(path);
        EXPECT_EQ(checker.result()[0], c.status) << c.name;
        // The rig does not set the invalid-file text, so this is the default of CheckOptions. A
        // line is the path, the text and CR LF.
        EXPECT_EQ(checker.invalidLog, c.listed ? path + "*  - Invalid file\r\n" : "") << c.name;
    }
    // "midi" ends in IDI: no kind, no status, no line, nothing read.
    const std::string midi = rig.write("song.midi", SmfBytes({NotesTrack(10)}));
    checker.invalidLog.clear();
    checker.Check(midi);
    // The file checked just before was "ok", so an empty result also shows that Check resets it
    // for a kind it does not know.
    EXPECT_EQ(checker.result(), library::FileCheckResult{});
    EXPECT_EQ(checker.invalidLog, "");
}

TEST(ImportCheckMidi, GrooveAndKaraoke) {
    CheckRig rig;
    // The second argument turns groove on. It changes the type to MGV, while the karaoke flag
    // still comes from the lyrics.
    FileChecker groove(rig.options(true, true), rig.probe);
    std::vector<SmfEv> lyrics;
    // By the .kar convention a backslash starts a new screen and a slash a new line.
    for (const char* s : {"\\One", "/Two", "/Three", "/Four", "/Five", "/Six"}) lyrics.push_back(Lyric(s, 10));
    const std::string kar = rig.write("k.kar", Midi(lyrics));
    groove.Check(kar);
    EXPECT_EQ(groove.result()[6], "MGV");
    EXPECT_EQ(groove.result()[3], "Y");
    FileChecker plain(rig.options(), rig.probe);
    plain.Check(kar);
    EXPECT_EQ(plain.result()[6], "KAR");
    EXPECT_EQ(plain.result()[3], "Y");
    // The key of a MIDI file stays until the next MIDI file.
    plain.Check(rig.write("d.mid", Midi({KeySig(2, 0)})));
    // One checker reads file after file into the same model: the lyrics of
    // the karaoke file before are not this file's.
    EXPECT_EQ(plain.result()[3], "N");
    plain.Check(rig.write("t.txt", "x"));
    // A text file leaves the key alone, so after a file of another kind FileCheckKey still answers
    // for an earlier MIDI file.
    EXPECT_EQ(plain.FileCheckKey(), "D   ");
    plain.Check(kar);
    // This file has no key signature; reading it puts the unnamed key in place of the D of the
    // file before.
    EXPECT_EQ(plain.FileCheckKey(), "-   ");
    EXPECT_EQ(plain.result()[3], "Y");
}

TEST(ImportCheckMidi, RealFiles) {
    const fs::path data = fs::path(ZV_TESTDATA_DIR) / "midi";
    const struct {
        const char* name;
        const char* type;
        const char* karaoke;
        const char* tempo;  // "" when not compared
    } cases[] = {
        {"lindaamiga.mid", "MID", "Y", "60"},
        {"twinkle.kar", "KAR", "Y", ""},
        {"test.mid", "MID", "N", "100"},
        {"Schubert_Standchen.mid", "MID", "Y", "70"},
    };
    CheckRig rig;
    FileChecker checker(rig.options(), rig.probe);
    for (const auto& c : cases) {
        const std::string path = (data / c.name).string();
        checker.Check(path);
        const auto& r = checker.result();
        EXPECT_EQ(r[0], "ok") << c.name;
        EXPECT_EQ(r[6], c.type) << c.name;
        EXPECT_EQ(r[3], c.karaoke) << c.name;
        // An empty string stands for "not compared", which skips the tempo of twinkle.kar.
        if (*c.tempo) {
            EXPECT_EQ(r[4], c.tempo) << c.name;
        }
        // The title is the first track name in file order, when there is one.
        platform::SmfFile f;
        // The file is read a second time to get the expected title. ASSERT leaves the test here on
        // failure, so the loops below never run on a model that was not loaded.
        ASSERT_TRUE(platform::ReadSmfPath(path, f).Loaded());
        std::string firstName;
        // Tracks are walked one after the other, so a name in track 1 wins over an earlier one in
        // track 2. An empty name does not count and the search goes on.
        for (const auto& t : f.tracks) {
            for (const auto& e : t.events)
                if (e.status == 0xFF && e.data1 == 3 && firstName.empty()) firstName = std::string(f.Data(e));
        }
        // A name that is not UTF-8 is converted through the code page on its way to the title, so
        // its raw bytes could not be compared.
        if (!firstName.empty() && platform::IsValidUtf8(firstName)) {
            EXPECT_EQ(r[1], firstName) << c.name;
        }
    }
}

TEST(ImportCheckAudio, CompanionGrooveQuickAndFullCheck) {
    CheckRig rig;
    const std::string x = rig.write("x.mp3", Mp3Bytes());
    // The upper-case name beside x.mp3 has to be found without regard to case for x to become type
    // CDG.
    rig.write("X.CDG", std::string(96, '\0'));
    const std::string w = rig.write("w.wav", WavBytes());
    rig.write("w.cdg", std::string(96, '\0'));
    const std::string plain = rig.write("plain.mp3", Mp3Bytes());
    rig.probe.Script(plain, {0, "Title", "Artist", "Composer"});
    const std::string bad = rig.write("bad.mp3", "junk");
    // Any code other than 0 refuses the file in a full check; codes 2 and 3 both end in an empty
    // status.
    rig.probe.Script(bad, {2, "", "", ""});
    const std::string longOne = rig.write("long.wav", WavBytes());
    rig.probe.Script(longOne, {3, "", "", ""});

    const struct {
        std::string path;
        bool quick, groove;
        const char* status;
        const char* type;
        const char* karaoke;
        const char* title;
    } cases[] = {
        {x, true, false, "ok", "CDG", "Y", ""},
        {x, true, true, "ok", "AGV", "Y", ""},
        {w, true, false, "ok", "WAV", "N", ""},   // a WAV beside a .cdg stays WAV; lyrics decide
        {w, true, true, "ok", "AGV", "N", ""},
        {plain, true, false, "ok", "MP3", "N", ""},  // quick: no tags
        {plain, false, false, "ok", "MP3", "N", "Title"},
        {bad, false, false, "", "MP3", "N", ""},
        {longOne, false, false, "", "WAV", "N", ""},
        {bad, true, false, "ok", "MP3", "N", ""},  // quick: never probed
    };
    for (const auto& c : cases) {
        // The options are given at construction, so each mix of quick and groove needs its own
        // checker.
        FileChecker checker(rig.options(c.quick, c.groove), rig.probe);
        // The probe is shared by all the cases and keeps its calls, so only the difference from
        // this count belongs to this case.
        const std::size_t before = rig.probe.Calls().size();
        checker.Check(c.path);
        const auto& r = checker.result();
        const std::string name = fs::path(c.path).filename().string() + (c.quick ? " quick" : " full") + (c.groove ? " groove" : "");
        EXPECT_EQ(r[0], c.status) << name;
        EXPECT_EQ(r[6], c.type) << name;
        EXPECT_EQ(r[3], c.karaoke) << name;
        EXPECT_EQ(r[1], c.title) << name;
        EXPECT_EQ(r[4], "") << name;
        // A full check probes exactly once and a quick one not at all, which is why "bad" passes
        // as "ok" in the quick case though its script says code 2.
        EXPECT_EQ(rig.probe.Calls().size() - before, c.quick ? 0u : 1u) << name;
        // A file the probe refuses gets no log line, unlike one with status "ko".
        EXPECT_EQ(checker.invalidLog, "") << name;
    }
    // The table compares only titles; this run checks that artist and composer are stored in their
    // slots too.
    FileChecker full(rig.options(false), rig.probe);
    full.Check(plain);
    EXPECT_EQ(full.result()[2], "Artist");
    EXPECT_EQ(full.result()[5], "Composer");
}

TEST(ImportCheckAudio, WavKaraokeComesFromTheLyricDetector) {
    CheckRig rig;
    const std::string w = rig.write("w.wav", WavBytes());
    rig.write("w.cdg", "");
    // The detector's file is named after the whole audio file name plus .ztl. The .cdg above is
    // not what sets the flag: the same pair without this file gives "N" in the test before.
    rig.write("program/STORE/w.wav.ztl", std::string(36, ' '));
    FileChecker checker(rig.options(), rig.probe);
    checker.Check(w);
    EXPECT_EQ(checker.result()[6], "WAV");
    EXPECT_EQ(checker.result()[3], "Y");
}

TEST(ImportCheckAudio, CdgPathsAreProbedThroughTheirMp3) {
    CheckRig rig;
    // The two names differ in case on purpose, so the .cdg finds its audio file only by a search
    // that ignores case.
    const std::string mp3 = rig.write("Song.MP3", Mp3Bytes());
    const std::string cdg = rig.write("song.cdg", "");
    rig.probe.Script(mp3, {0, "From tag", "", ""});
    const std::string lone = rig.write("lone.cdg", "");
    FileChecker full(rig.options(false), rig.probe);
    full.Check(cdg);
    EXPECT_EQ(full.result()[0], "ok");
    EXPECT_EQ(full.result()[6], "CDG");
    EXPECT_EQ(full.result()[3], "Y");
    EXPECT_EQ(full.result()[1], "From tag");
    // The probe receives the MP3's path as it is spelled on disk, not one built from the .cdg's
    // name.
    EXPECT_EQ(rig.probe.Calls().back(), mp3);
    full.Check(lone);
    EXPECT_EQ(full.result()[0], "ko");
    // The first .cdg passed without a line, so the log holds this one alone.
    EXPECT_EQ(full.invalidLog, lone + "*  - No audio file beside the .cdg\r\n");
    // The quick check keeps the plain rule: the .cdg is its own companion.
    FileChecker quick(rig.options(true), rig.probe);
    quick.Check(lone);
    EXPECT_EQ(quick.result()[0], "ok");
    EXPECT_EQ(quick.result()[6], "CDG");
}

// The options ask for a full check, yet none of the kinds in the table reaches the probe: their
// type and karaoke flag follow from the extension, in any case of letters.
TEST(ImportCheckKinds, TextPictureVideoAndYoutubeFiles) {
    CheckRig rig;
    FileChecker checker(rig.options(false), rig.probe);
    const struct {
        const char* name;
        const char* type;
        const char* karaoke;
    } cases[] = {
        {"a.txt", "TXT", "Y"}, {"a.RTF", "RTF", "Y"}, {"a.jpg", "JPG", "N"}, {"a.bmp", "BMP", "N"},
        {"a.Gif", "GIF", "N"}, {"a.mpg", "MPG", "N"}, {"a.avi", "AVI", "N"}, {"a.mp4", "MP4", "N"},
        {"a.flv", "FLV", "N"}, {"a.wmv", "WMV", "N"},
    };
    for (const auto& c : cases) {
        // The content is never looked at.
        checker.Check(rig.write(c.name, "not really"));
        const auto& r = checker.result();
        EXPECT_EQ(r[0], "ok") << c.name;
        EXPECT_EQ(r[6], c.type) << c.name;
        EXPECT_EQ(r[3], c.karaoke) << c.name;
        // The four strings are joined, so the sum is empty only when title, artist, tempo and
        // author all are.
        EXPECT_EQ(r[1] + r[2] + r[4] + r[5], "") << c.name;
    }
    EXPECT_TRUE(rig.probe.Calls().empty());

    // The first line of a .ytb file holds the reference in scrambled form; title, artist, author
    // and key follow, one to a line. The checker hands the reference back in plain form.
    const std::string ref = online::ScrambleText("dQw4w9WgXcQ");
    checker.Check(rig.write("full.ytb", ref + "\r\nTitle\r\nArtist\r\nAuthor\r\nEb m\r\n"));
    EXPECT_EQ(checker.result(), (library::FileCheckResult{"ok", "Title", "Artist", "Y", "", "Author", "YTB"}));
    EXPECT_EQ(checker.ytbReference(), "dQw4w9WgXcQ");
    EXPECT_EQ(checker.ytbKey(), "Eb m");
    checker.Check(rig.write("three.ytb", ref + "\r\nTitle\r\nArtist"));
    EXPECT_EQ(checker.result(), (library::FileCheckResult{"ok", "Title", "Artist", "Y", "", "", "YTB"}));
    // Missing lines at the end give empty values, and the "Eb m" of the file before is gone: this
    // key does not stay as a MIDI key does.
    EXPECT_EQ(checker.ytbKey(), "");
    // Unscrambled, this line is a file path. It must be refused, since a reference is later stored
    // where other songs have their path.
    const std::string crafted = rig.write("crafted.ytb", online::ScrambleText("/home/me/x.mp3") + "\r\nT\r\nA\r\n");
    checker.invalidLog.clear();
    checker.Check(crafted);
    EXPECT_EQ(checker.result()[0], "ko");
    // The reference of the file before must not survive a refusal, or a caller could take it for
    // this file's.
    EXPECT_EQ(checker.ytbReference(), "");
    EXPECT_EQ(checker.invalidLog, crafted + "*  - Not a valid YouTube reference\r\n");
}

TEST(ImportCheckPaths, EveryPathIsCheckedBeforeItIsRead) {
    CheckRig rig;
    fs::create_directories(rig.root() / "folder.mid");
    // Opening a pipe for reading normally waits for a writer. None ever comes here, so a checker
    // that opened the file before looking at its type would hang the test.
    ASSERT_EQ(::mkfifo((rig.root() / "fifo.mid").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((rig.root() / "fifo.mp3").c_str(), 0600), 0);
    const std::string real = rig.write("real.txt", "x");
    // A link is judged by what it points to, here a regular file, so it passes.
    fs::create_symlink(real, rig.root() / "link.txt");
    const std::string root = rig.root().string();
    // The two badly spelled names are never created, so their reasons also show that the name is
    // judged before the file is looked for. The literal with \x01 is split because the b after it
    // would be read as another hex digit.
    const struct {
        std::string path;
        const char* reason;  // "" when the file passes
    } cases[] = {
        {root + "/missing.mp3", "File not found"},
        {root + "/missing.jpg", "File not found"},
        {root + "/missing.ytb", "File not found"},
        {"relative/song.mid", "File not found"},
        {root + "/folder.mid", "Not a regular file"},
        {root + "/fifo.mid", "Not a regular file"},
        {root + "/fifo.mp3", "Not a regular file"},
        {root + "/a\x01" "b.txt", "File name contains control characters"},
        {root + "/bad\xFF.txt", "File name is not valid UTF-8"},
        {root + "/link.txt", ""},
    };
    FileChecker checker(rig.options(false), rig.probe);
    for (const auto& c : cases) {
        checker.invalidLog.clear();
        checker.Check(c.path);
        if (*c.reason) {
            EXPECT_EQ(checker.result()[0], "ko") << c.path;
            EXPECT_EQ(checker.invalidLog, c.path + "*  - " + c.reason + "\r\n") << c.path;
        } else {
            EXPECT_EQ(checker.result()[0], "ok") << c.path;
            EXPECT_EQ(checker.invalidLog, "") << c.path;
        }
    }
    // Even the missing and piped .mp3 paths were turned away before the probe, although this is a
    // full check.
    EXPECT_TRUE(rig.probe.Calls().empty());
}

// Trimming works from both ends on whole UTF-8 characters, not bytes, and stops at the first
// letter or digit: "#1 Hit!" loses the # and the ! but keeps the blank inside. A text without any
// letter or digit becomes empty.
TEST(ImportCheckText, TrimTitleKeepsLettersDigitsAndTheirMarks) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"--Hello!!", "Hello"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"****", ""},
        {"", ""},
        {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1!", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1"},
        {"(\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F)", "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F"},
        {"\xE3\x80\x8C\xE6\xAD\x8C\xE3\x80\x8D", "\xE6\xAD\x8C"},
        {"...Cafe\xCC\x81...", "Cafe\xCC\x81"},   // e + combining acute kept whole
        {"  a - b  ", "a - b"},                   // the middle stays as it is
        {"#1 Hit!", "1 Hit"},
        {"\xCC\x81x", "x"},                       // a mark with nothing before it goes
    };
    for (const auto& c : cases) EXPECT_EQ(library::TrimTitle(c.in), c.out) << c.in;
}

// Bit n stands for channel n + 1: 529 is 512 + 16 + 1, bits 9, 4 and 0, so channels 10, 5 and 1,
// listed upwards. In 65536 + 2 bit 16 is ignored and only channel 2 is left.
TEST(ImportCheckText, ChannelMaskToListGivesTheLow16ChannelsAscending) {
    const struct {
        uint32_t mask;
        const char* list;
    } cases[] = {
        {529, "1,5,10"}, {513, "1,10"}, {32769, "1,16"}, {2, "2"}, {0, ""},
        {65535, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"}, {65536 + 2, "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(library::ChannelMaskToList(c.mask), c.list) << c.mask;
}

}  // namespace
}  // namespace zv::test::importcheck
