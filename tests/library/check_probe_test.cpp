// The header probe the full check uses: the title, artist and composer of an
// MP3's ID3v2.3 tag (Latin-1 and UTF-16 frames), the ID3v1 tag when there is
// no v2 tag, and the load codes for files it cannot take. It decodes nothing
// and uses no player slot.

#include "library/import/import_check.h"
#include "mixer/key_names.h"
#include "tests/support/media_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace zv::test::importprobe {
namespace {

namespace fs = std::filesystem;

std::string Id3v1(const std::string& title, const std::string& artist) {
    std::string t = "TAG";
    const auto field = [&](std::string v, std::size_t n) {
        v.resize(n, '\0');
        t += v;
    };
    field(title, 30);
    field(artist, 30);
    field("", 30);  // album
    field("", 4);   // year
    field("", 30);  // comment
    t += '\xFF';    // genre
    return t;
}

TEST(ImportProbe, TagsAndCodesFromTheHeaderProbe) {
    QTemporaryDir dir(QDir::tempPath() + "/zv-probe-XXXXXX");
    const fs::path root = dir.path().toStdString();
    const struct {
        const char* name;
        std::string bytes;
        int code;
        const char* title;
        const char* artist;
        const char* composer;
    } cases[] = {
        {"latin.mp3", Mp3Bytes({"Perch\xC3\xA9", "The Band", "Writer"}), 0, "Perch\xC3\xA9", "The Band", "Writer"},
        {"utf16.mp3", Mp3Bytes({"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", "\xD0\x9F", ""}), 0,
         "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", "\xD0\x9F", ""},
        {"v1.mp3", Mp3Bytes({}, 40) + Id3v1("Old Title", "Old Artist"), 0, "Old Title", "Old Artist", ""},
        {"bare.mp3", Mp3Bytes(), 0, "", "", ""},
        {"w.wav", WavBytes(), 0, "", "", ""},
        {"text.mp3", std::string(4096, 'x'), 2, "", "", ""},
        {"empty.wav", "", 2, "", "", ""},
    };
    library::PlatformMediaProbe probe;
    for (const auto& c : cases) {
        const std::string path = WriteFileBytes(root / c.name, c.bytes);
        const library::MediaProbeResult r = probe.Probe(path);
        EXPECT_EQ(r.code != 0, c.code != 0) << c.name << " code " << r.code;
        EXPECT_EQ(r.title, c.title) << c.name;
        EXPECT_EQ(r.artist, c.artist) << c.name;
        EXPECT_EQ(r.composer, c.composer) << c.name;
    }
    EXPECT_NE(probe.Probe((root / "missing.mp3").string()).code, 0);

    // The full check stores what the probe read; the quick check none of it.
    library::CheckOptions full;
    full.quickCheck = false;
    WriteKeySignatureNames(full.keyNames);
    library::FileChecker checker(full, probe);
    checker.Check((root / "latin.mp3").string());
    EXPECT_EQ(checker.result(), (library::FileCheckResult{"ok", "Perch\xC3\xA9", "The Band", "N", "", "Writer", "MP3"}));
    checker.Check((root / "text.mp3").string());
    EXPECT_EQ(checker.result()[0], "");
    EXPECT_EQ(checker.invalidLog, "");
}

}  // namespace
}  // namespace zv::test::importprobe
