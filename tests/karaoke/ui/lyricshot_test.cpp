// The lyric picture tool on a real song: both pictures and their slot files
// for every position, and the command line it refuses.

#include "zv_paths.h"
#include "tools/lyricshot/lyricshot.h"

#include "platform/atomic_file.h"
#include "platform/midifile/midi_file.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>

namespace zv::lyricshot_test {

using lyricshot::ParseShotArgs;
using lyricshot::RunLyricShot;
using lyricshot::ShotOptions;

// A file that cannot be opened gives an empty object and records no failure here, so callers
// notice it through their own checks, such as an asserted slot count. Text that is not valid JSON
// records a non-fatal failure with the path and also yields an empty object.
QJsonObject ReadJson(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << path;
    return doc.object();
}

// Sum of the sung boundaries of a picture's slots; every slot's boundary
// stays inside its text.
int SungTotal(const QJsonObject& o) {
    int total = 0;
    for (const auto& v : o["slots"].toArray()) {
        const QJsonObject s = v.toObject();
        EXPECT_GE(s["sung"].toInt(), 0);
        EXPECT_LE(s["sung"].toInt(), s["width"].toInt()) << s["text"].toString().toStdString();
        total += s["sung"].toInt();
    }
    return total;
}

// How much of a slot is sung: none, part or all of its text.
enum Sung { N, P, F };

// The pointers refer to string literals or, in the monitor style test, are null to mean that the
// wording is not compared.
struct SlotFact {
    const char* text;   // the line, without its trailing space
    Sung sung;
};

// kind is also the start of the file name: kind, a dash and at give the path without its
// extension, so "main" and 7000 lead to main-7000.png and main-7000.json. A kind may carry a
// folder as well, as in "classic/monitor".
struct PictureFacts {
    const char* kind;   // "main" or "monitor"
    int at;
    std::vector<SlotFact> slots;   // slots 0..n-1
};

Sung SungOf(const QJsonObject& s) {
    // Both numbers are pixel widths from the slot's left edge. With a width of 300, 0 gives N, 120
    // gives P and 300 gives F. Zero is tested first, so a slot without any width counts as N, not
    // F.
    const int b = s["sung"].toInt();
    return b == 0 ? N : b >= s["width"].toInt() ? F : P;
}

TEST(LyricShot, TwinklePicturesShowEachPositionsLinesAndSungParts) {
    std::string error;
    const std::string out = std::string(ZV_ARTIFACT_DIR) + "/lyricshot/twinkle";
    // The positions are given out of order on purpose: the parser has to return them sorted, as
    // the check on atMs below expects.
    auto opt = ParseShotArgs({"--song", std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar", "--at",
                              "18000,1000,7000,11000,14500", "--main-style", "1", "--mon-style", "2", "--main-size",
                              "1280x720", "--mon-size", "1920x1080", "--mon-base", "40", "--out", out},
                             error);
    ASSERT_TRUE(opt) << error;
    EXPECT_EQ(opt->atMs, (std::vector<int>{1000, 7000, 11000, 14500, 18000}));
    const std::vector<std::string> written = RunLyricShot(*opt, error);
    // Five positions, two pictures each, and a .png plus a .json for each picture make 20 files.
    ASSERT_EQ(written.size(), 20u) << error;

    const char* l0 = "Twinkle, Twinkle little star;";
    const char* l1 = "How I wonder what you are.";
    const char* l2 = "Up above the world so high,";
    const char* l3 = "Like a diamond in the sky!";
    const char* l4 = "Twinkle, twinkle Little star,";
    const char* l6 = "When the blazing sun is gone,";
    const char* l7 = "When he nothing shines upon.";
    // A finished line gives its slot to a later one while the other slots are still in use. In the
    // main picture slot 0 holds l0 fully sung at 11000 and l4 unsung at 14500. The monitor picture
    // has already swapped slots 0 and 1 at 11000. There is no l5 because that line has the same
    // words as l1: slot 1 going from F back to N is what shows the swap.
    const PictureFacts facts[] = {
        {"main", 1000, {{l0, N}, {l1, N}, {l2, N}, {l3, N}}},
        {"main", 7000, {{l0, F}, {l1, P}, {l2, N}, {l3, N}}},
        {"main", 11000, {{l0, F}, {l1, F}, {l2, P}, {l3, N}}},
        {"main", 14500, {{l4, N}, {l1, N}, {l2, F}, {l3, P}}},
        {"main", 18000, {{l4, P}, {l1, N}, {l6, N}, {l7, N}}},
        {"monitor", 1000, {{l0, N}, {l1, N}, {l2, N}, {l3, N}}},
        {"monitor", 7000, {{l0, F}, {l1, P}, {l2, N}, {l3, N}}},
        {"monitor", 11000, {{l4, N}, {l1, N}, {l2, P}, {l3, N}}},
        {"monitor", 14500, {{l4, N}, {l1, N}, {l2, F}, {l3, P}}},
        {"monitor", 18000, {{l4, P}, {l1, N}, {l6, N}, {l7, N}}},
    };
    // Row tops of the main picture at 1280 x 720, 80 pixels apart. The monitor rows are not pinned
    // in this test.
    const int mainTops[] = {200, 280, 360, 440};
    for (const PictureFacts& f : facts) {
        const bool main = std::string(f.kind) == "main";
        const std::string base = out + "/" + f.kind + "-" + std::to_string(f.at);
        SCOPED_TRACE(base);
        const QImage png(QString::fromStdString(base + ".png"));
        // This has to stop the test, because the pixel reads further down need a loaded image.
        ASSERT_FALSE(png.isNull());
        const QSize size = main ? QSize(1280, 720) : QSize(1920, 1080);
        EXPECT_EQ(png.size(), size);
        const QJsonObject o = ReadJson(base + ".json");
        EXPECT_EQ(o["position"].toInt(), f.at);
        // The song position may lie past the requested one but never before it.
        EXPECT_GE(o["songPos"].toDouble(), f.at);
        EXPECT_FALSE(o["fitLive"].toBool());
        const QJsonArray slots = o["slots"].toArray();
        ASSERT_EQ(slots.size(), static_cast<qsizetype>(f.slots.size()));
        // Called for the range checks it makes on each slot; the sum itself is not needed here.
        SungTotal(o);
        for (qsizetype k = 0; k < slots.size(); ++k) {
            const QJsonObject s = slots[k].toObject();
            const SlotFact& want = f.slots[static_cast<size_t>(k)];
            EXPECT_EQ(s["slot"].toInt(), k);
            // The slot's text carries a trailing blank that the expected strings leave out, hence
            // the trim.
            EXPECT_EQ(s["text"].toString().trimmed().toStdString(), want.text) << k;
            EXPECT_EQ(SungOf(s), want.sung) << k << " " << want.text;
            EXPECT_GE(s["x"].toInt(), 0);
            EXPECT_LE(s["x"].toInt() + s["width"].toInt(), size.width()) << want.text;
            if (main) {
                EXPECT_EQ(s["y"].toInt(), mainTops[k]);
            }
            // What the file says is drawn there is on the picture.
            bool ink = false;
            // Looks through 30 pixel rows starting 10 below the slot's top, so rows 210 to 239 for
            // a top of 200. Both loops end at the first pixel that is not black, which relies on
            // the background being plain black.
            const int y = s["y"].toInt() + 10;
            for (int x = s["x"].toInt(); x < s["x"].toInt() + s["width"].toInt() && !ink; ++x)
                for (int dy = 0; dy < 30 && !ink; ++dy) ink = png.pixelColor(x, y + dy) != Qt::black;
            EXPECT_TRUE(ink) << want.text;
        }
    }
}

TEST(LyricShot, NarrowWindowKeepsEveryLineInsideAndSeekingAgreesWithPlaying) {
    std::string error;
    const std::string song = std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar";
    // Takes the same position once by playing up to it and once by seeking. Only the main
    // picture's slot file is returned, though the monitor files are written and counted too.
    auto run = [&](bool seek) {
        ShotOptions o;
        o.song = song;
        o.atMs = {11000};
        o.seek = seek;
        o.mainWidth = 640;
        o.mainHeight = 480;
        o.monBaseFont = 40;
        // Each run has its own folder, so the second cannot overwrite the files of the first or
        // pass by reading them.
        o.outDir = std::string(ZV_ARTIFACT_DIR) + "/lyricshot/narrow-" + (seek ? "seek" : "play");
        const auto written = RunLyricShot(o, error);
        EXPECT_EQ(written.size(), 4u) << error;
        return ReadJson(o.outDir + "/main-11000.json");
    };
    const QJsonObject played = run(false);
    const QJsonArray slots = played["slots"].toArray();
    ASSERT_EQ(slots.size(), 4);
    for (const auto& v : slots) {
        const QJsonObject s = v.toObject();
        EXPECT_GE(s["x"].toInt(), 0);
        EXPECT_LE(s["x"].toInt() + s["width"].toInt(), 640) << s["text"].toString().toStdString();
    }
    // Slot 2 is partly sung at this position, so the comparison below also covers a sung boundary
    // in the middle of a line, not just lines that are empty or complete.
    EXPECT_EQ(SungOf(slots[2].toObject()), P);
    // Compares the complete slot arrays, so a difference in any recorded field of any slot fails.
    EXPECT_EQ(played["slots"], run(true)["slots"]);
}

// A small karaoke file: a second-voice line marked "&", then a line far too
// wide for any row, each one syllable a second apart.
TEST(LyricShot, SecondVoiceLineIsCentredAndAnOverlongLineIsFitted) {
    const std::string longLine =
        "This line is very much longer than any row of the window could hold at this size, ok!";
    ASSERT_EQ(longLine.size(), 85u);
    using platform::SmfWriteEvent;
    // Each entry is a text meta event (0xFF, 0x01) at a tick. In karaoke files a leading backslash
    // starts a new page and a slash a new line. At the MIDI default of 500 ms a quarter and 480
    // ticks a quarter, tick 960 is 1000 ms and tick 1440 is 1500 ms, so the picture at 1200 falls
    // within the long line.
    std::vector<SmfWriteEvent> words = {
        {0, 0xFF, 0x01, 0, "@KMIDI KARAOKE FILE"},
        {480, 0xFF, 0x01, 0, "\\&Sing along"},
        {960, 0xFF, 0x01, 0, "/" + longLine},
        {1440, 0xFF, 0x01, 0, "/The end"},
    };
    // One held note up to tick 3840 keeps the song going well past its last word at tick 1440.
    std::vector<SmfWriteEvent> notes = {{0, 0x90, 60, 100, {}}, {3840, 0x80, 60, 0, {}}};
    const std::string dir = std::string(ZV_ARTIFACT_DIR) + "/lyricshot/small";
    const std::string song = std::string(ZV_ARTIFACT_DIR) + "/lyricshot/small.kar";
    // mkpath also creates the parent folder, which is where the song file itself is written, so
    // this has to come first.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
    ASSERT_TRUE(platform::WriteFileAtomic(song, platform::WriteSmf(480, {notes, words})));

    ShotOptions o;
    o.song = song;
    o.atMs = {1200};
    o.outDir = dir;
    std::string error;
    ASSERT_EQ(RunLyricShot(o, error).size(), 4u) << error;
    const QJsonArray slots = ReadJson(dir + "/main-1200.json")["slots"].toArray();
    // Without these flags the test would pass when neither line is on the picture, since the
    // checks in the loop depend on finding the text.
    bool sawVoice = false, sawLong = false;
    for (const auto& v : slots) {
        const QJsonObject s = v.toObject();
        const std::string text = s["text"].toString().trimmed().toStdString();
        EXPECT_GE(s["x"].toInt(), 0) << text;
        EXPECT_LE(s["x"].toInt() + s["width"].toInt(), 1280) << text;
        if (text == "Sing along") {
            sawVoice = true;
            // The text is matched without its "&", so the mark must not be shown. 640 is the
            // middle of the 1280 wide window; the 2 pixels allow for rounding when the width is
            // halved.
            EXPECT_NEAR(s["x"].toInt() + s["width"].toInt() / 2, 640, 2);
        } else if (text == longLine) {
            sawLong = true;
            EXPECT_TRUE(s["fit"].toBool());
            // A scale below 1 means the line was squeezed horizontally to stay within the row.
            EXPECT_LT(s["scaleX"].toDouble(), 1.0);
        }
    }
    EXPECT_TRUE(sawVoice);
    EXPECT_TRUE(sawLong);
}

// How much of a slot the picture shows sung: the rightmost pixel in the
// default sung colour (pure red) within the slot's text.
Sung PixelSung(const QImage& png, const QJsonObject& s, int cell) {
    // Works on the picture alone and takes only the slot's rectangle from the JSON, so it does not
    // depend on the recorded sung value. The loops are clipped to the picture, as a slot may reach
    // over its edge.
    const int x0 = s["x"].toInt(), w = s["width"].toInt(), y0 = s["y"].toInt();
    int right = -1;
    for (int y = std::max(y0, 0); y < std::min(y0 + cell, png.height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + w, png.width()); ++x)
            if ((png.pixel(x, y) & 0xFFFFFF) == 0xFF0000) right = std::max(right, x);
    if (right < 0) return N;
    // A line ends with a blank: whole means up to its last glyph.
    return right >= x0 + w - 45 ? F : P;
}

// The monitor styles Classic (1), Reading (3) and Zoom (4) on twinkle at
// 1920 x 1080 and base 40 (62 pt): which line each slot holds, how much of it
// is sung, and what the pictures show.
TEST(LyricShot, MonitorStylesClassicReadingAndZoomOnTwinkle) {
    const std::string song = std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar";
    // Writes both pictures for each position into a folder named after the style and returns that
    // folder. Main window options stay at their defaults.
    auto shoot = [&](int style, std::vector<int> at, const std::string& name) {
        ShotOptions o;
        o.song = song;
        o.atMs = at;
        o.monStyle = style;
        o.monBaseFont = 40;
        o.outDir = std::string(ZV_ARTIFACT_DIR) + "/lyricshot/" + name;
        std::string error;
        EXPECT_EQ(RunLyricShot(o, error).size(), 4 * at.size()) << error;
        return o.outDir;
    };
    const char* l0 = "Twinkle, Twinkle little star;";
    const char* l1 = "How I wonder what you are.";
    const char* l2 = "Up above the world so high,";
    const char* l3 = "Like a diamond in the sky!";
    const char* any = nullptr;   // lines 8..11: only how much is sung
    shoot(1, {1000, 7000}, "classic");
    shoot(3, {1000, 14500, 46000}, "reading");
    // Classic shows two lines, and the one being sung moves up into slot 0. Reading keeps a page
    // of four lines in place, sung ones included, and uses slot 4 for a preview ending in dots.
    const PictureFacts facts[] = {
        {"classic/monitor", 1000, {{l0, N}, {l1, N}}},
        {"classic/monitor", 7000, {{l1, P}, {l2, N}}},
        {"reading/monitor", 1000, {{l0, N}, {l1, N}, {l2, N}, {l3, N}, {"Twinkle, twinkle Little star, ...", N}}},
        {"reading/monitor", 14500, {{l0, F}, {l1, F}, {l2, F}, {l3, P}, {"Twinkle, twinkle Little star, ...", N}}},
        {"reading/monitor", 46000, {{any, F}, {any, F}, {any, F}, {any, P}, {"...", N}}},
    };
    // Tops of six rows on the 1080 high monitor. Classic uses rows 2 and 3 (423 and 577), Reading
    // rows 1 to 5 (269 to 886).
    const int rowTop[6] = {114, 269, 423, 577, 731, 886};
    for (const PictureFacts& f : facts) {
        const std::string base = std::string(ZV_ARTIFACT_DIR) + "/lyricshot/" + f.kind + "-" + std::to_string(f.at);
        SCOPED_TRACE(base);
        const QJsonObject o = ReadJson(base + ".json");
        const QImage png(QString::fromStdString(base + ".png"));
        ASSERT_FALSE(png.isNull());
        EXPECT_FALSE(o["fitLive"].toBool());
        const QJsonArray slots = o["slots"].toArray();
        ASSERT_EQ(slots.size(), static_cast<qsizetype>(f.slots.size()));
        const bool isClassic = std::string(f.kind).starts_with("classic");
        for (qsizetype k = 0; k < slots.size(); ++k) {
            const QJsonObject s = slots[k].toObject();
            const SlotFact& want = f.slots[static_cast<size_t>(k)];
            // Where no wording is expected, the slot's own text is used so that failure messages
            // still name the line.
            const std::string text = want.text ? want.text : s["text"].toString().toStdString();
            if (want.text) {
                EXPECT_EQ(s["text"].toString().trimmed().toStdString(), text) << k;
            }
            // Sung pixels stay until the page goes, though a row's sung
            // text may have been emptied since: the picture tells.
            EXPECT_EQ(PixelSung(png, s, 90), want.sung) << k << " " << text;
            EXPECT_EQ(s["y"].toInt(), rowTop[isClassic ? 2 + k : 1 + k]) << text;
            EXPECT_NEAR(s["x"].toInt() + s["width"].toInt() / 2, 960, 2) << text;
        }
        if (isClassic) {
            // The next line at 0.6 of the size: narrower than the same text at full size.
            EXPECT_LT(slots[1].toObject()["width"].toInt(), slots[0].toObject()["width"].toInt() * 9 / 10 + 1);
        }
    }

    // Zoom: one text row from row 1's top, sung up to "How I won", the
    // preview below it in the next-line colour.
    const std::string zoom = shoot(4, {7000}, "zoom");
    const QImage png(QString::fromStdString(zoom + "/monitor-7000.png"));
    ASSERT_FALSE(png.isNull());
    // Returns the first and last pixel row holding the colour, or {-1, -1} if there is none. Alpha
    // is masked out, and one hit settles a row.
    auto rowsWith = [&](QRgb colour) {
        int first = -1, last = -1;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x)
                if ((png.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return std::pair{first, last};
    };
    const auto [sungTop, sungBottom] = rowsWith(qRgb(255, 0, 0));   // the default sung colour
    ASSERT_GE(sungTop, 0);
    EXPECT_GE(sungTop, 269);
    // Sung pixels must stay within rows 269 to 388; a line wrapped onto a second text row would
    // put some further down.
    EXPECT_LT(sungBottom, 269 + 120) << "the current line fits on one text row";
}

TEST(LyricShot, RefusesBadCommandLinesAndMissingSongs) {
    // Accepted as it stands, so a refusal below comes from the added arguments. These go at the
    // end, which is what leaves the lone "--out" without a value and lets a second "--at" follow a
    // good one.
    const std::vector<std::string> base = {"--song", "x.kar", "--at", "1000", "--out", "o"};
    struct Case {
        std::vector<std::string> extra;
        bool ok;
    } cases[] = {
        {{}, true},
        {{"--main-size", "640x480", "--mixer", "--seek", "--fps", "0"}, true},
        {{"--main-size", "640"}, false},
        {{"--main-size", "0x480"}, false},
        {{"--mon-size", "-5x3"}, false},
        {{"--fps", "4"}, false},
        {{"--main-style", "7"}, false},
        {{"--mon-style", "0"}, false},
        {{"--at", "1000,,2000"}, false},
        {{"--at", "-1"}, false},
        {{"--out"}, false},
        {{"--unknown"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        std::string error;
        EXPECT_EQ(ParseShotArgs(args, error).has_value(), c.ok) << testing::PrintToString(c.extra) << error;
        // The message must be empty exactly when the arguments are accepted.
        EXPECT_EQ(error.empty(), c.ok);
    }
    std::string error;
    EXPECT_FALSE(ParseShotArgs({"--song", "x.kar", "--out", "o"}, error));   // no positions

    // The options are filled in directly, so the refusal has to come from the run itself: no files
    // listed and a message saying why.
    ShotOptions o;
    o.song = std::string(ZV_ARTIFACT_DIR) + "/lyricshot/no-such-song.kar";
    o.atMs = {0};
    o.outDir = std::string(ZV_ARTIFACT_DIR) + "/lyricshot/missing";
    EXPECT_TRUE(RunLyricShot(o, error).empty());
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace zv::lyricshot_test
