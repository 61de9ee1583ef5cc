// The check's snapshot of the running program: the key names as the chord
// notation left them (none at notation 100, so a key signature leaves "-"),
// the font character set for MIDI texts, text 171 in the program's language
// and the program folder whose STORE the lyric detector reads.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "library/import/import_check.h"
#include "mixer/key_names.h"
#include "mixer/mixer_state.h"
#include "tests/support/fake_media_probe.h"
#include "tests/support/media_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace zv::test::importsnapshot {
namespace {

namespace fs = std::filesystem;

TEST(ImportCheckSnapshot, ReadsKeyNamesCharsetTextAndFolderOfTheProgram) {
    QTemporaryDir dir(QDir::tempPath() + "/zv-snap-XXXXXX");
    const fs::path root = dir.path().toStdString();
    const std::string midi = WriteFileBytes(
        root / "in" / "k.mid", SmfBytes({{TrackName("\xC0\xE1\xE2"), KeySig(2, 0), NoteOn(0, 60, 100, 5), NoteOn(0, 60, 0, 5)}}));
    const std::string bad = WriteFileBytes(root / "in" / "bad.mid", "RIFF");
    const std::string wav = WriteFileBytes(root / "in" / "w.wav", WavBytes());
    WriteFileBytes(root / "STORE" / "w.wav.ztl", std::string(36, ' '));
    const struct {
        int chordNotation;
        int charset;
        const char* key;
        const char* title;
    } cases[] = {
        {0, 0, "D   ", "\xC3\x80\xC3\xA1\xC3\xA2"},                 // Windows-1252
        {0, 204, "D   ", "\xD0\x90\xD0\xB1\xD0\xB2"},               // Windows-1251
        {100, 0, "-   ", "\xC3\x80\xC3\xA1\xC3\xA2"},               // the names stay unwritten
    };
    for (const auto& c : cases) {
        App app;
        app.core.paths.ProgramFolder = root;
        app.core.opt.ChrdNotate = c.chordNotation;
        app.core.opt.FontCharset = c.charset;
        app.core.lang.UiText.resize(200);
        app.core.lang.UiText[171] = "*  - File non valido";
        InitKeySignatureNames(app);
        const library::CheckOptions o = library::SnapshotCheckOptions(app, false, true, false);
        // The snapshot is a copy: the program may change after it is taken.
        app.core.lang.UiText[171] = "changed";
        WriteKeySignatureNames(app.mixer.KeySignatureNames);
        FakeMediaProbe probe;
        library::FileChecker checker(o, probe);
        checker.Check(midi);
        EXPECT_EQ(checker.FileCheckKey(), c.key) << c.chordNotation;
        EXPECT_EQ(checker.result()[1], c.title) << c.charset;
        checker.Check(bad);
        EXPECT_EQ(checker.invalidLog, bad + "*  - File non valido\r\n");
        checker.Check(wav);
        EXPECT_EQ(checker.result()[3], "Y");  // STORE/w.wav.ztl of this program folder
    }
}

}  // namespace
}  // namespace zv::test::importsnapshot
