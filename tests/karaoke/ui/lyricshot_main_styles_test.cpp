// The lyric picture tool on twinkle in the main-window styles 0, 2, 5 and 6,
// with a side panel, and over a background video: which line stands in which
// slot, how much of it is sung, and pixel facts (sung red, the next-line
// colour, rows left unsung) read from the pictures themselves.

#include "zv_paths.h"
#include "tools/lyricshot/lyricshot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zv::lyricshot_main_styles_test {

using lyricshot::ParseShotArgs;
using lyricshot::RunLyricShot;

// Runs the picture tool at chosen song times and compares each PNG with the JSON written beside
// it. Shoot runs the tool and returns the folder. The JSON says which text stands where and at
// what size, and the helpers look for colours in the PNG inside those areas, so how much is sung
// is judged from pixels alone. These constants are the song's lines in order. kL1 and kL5 read the
// same, so the text cannot tell those two apart.
const char* const kL0 = "Twinkle, Twinkle little star;";
const char* const kL1 = "How I wonder what you are.";
const char* const kL2 = "Up above the world so high,";
const char* const kL3 = "Like a diamond in the sky!";
const char* const kL4 = "Twinkle, twinkle Little star,";
const char* const kL5 = "How I wonder what you are.";
const char* const kL6 = "When the blazing sun is gone,";
const char* const kL7 = "When he nothing shines upon.";

// A missing or unreadable file gives an empty object, so the test goes on and fails at its value
// checks without crashing.
QJsonObject ReadShotJson(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Runs the tool; returns the output folder.
std::string Shoot(const std::string& name, std::vector<std::string> args) {
    // Each run has a folder of its own, so the pictures of one test never overwrite those of
    // another.
    const std::string out = std::string(ZV_ARTIFACT_DIR) + "/lyricshot/" + name;
    std::vector<std::string> all = {"--song", std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar", "--mon-size",
                                    "1920x1080", "--mon-base", "40", "--out", out};
    all.insert(all.end(), args.begin(), args.end());
    std::string error;
    const auto opt = ParseShotArgs(all, error);
    EXPECT_TRUE(opt) << error;
    // The failure is already recorded above, and dereferencing an empty result must be avoided.
    // The caller still gets the path and then fails on the missing pictures.
    if (!opt) return out;
    EXPECT_FALSE(RunLyricShot(*opt, error).empty()) << error;
    return out;
}

// The limits leave some room for smoothed glyph edges. They cannot overlap the next-line colour
// below, which needs a green of at least 169 where this one needs less than 70.
bool IsSungRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70; }
bool IsNextLineColour(QRgb p) {
    return std::abs(qRed(p) - 199) < 12 && std::abs(qGreen(p) - 180) < 12 && std::abs(qBlue(p) - 180) < 12;
}
int Count(const QImage& png, QRect area, bool (*want)(QRgb)) {
    // Clipping keeps pixel() within the image. The bounds are inclusive, since right() and
    // bottom() name the last column and row, and an area wholly outside the picture counts as 0.
    area = area.intersected(png.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += want(png.pixel(x, y)) ? 1 : 0;
    return n;
}
// The rightmost column holding sung red inside a band, or -1.
int RightmostRed(const QImage& png, QRect band) {
    band = band.intersected(png.rect());
    // Scans from the right, so the first hit is the answer.
    for (int x = band.right(); x >= band.left(); --x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (IsSungRed(png.pixel(x, y))) return x;
    return -1;
}

// The lines carry blanks at their ends that the expected strings leave out.
std::string Trimmed(const QJsonValue& v) { return v.toString().trimmed().toStdString(); }

// Slots are found by their number field and not by their place in the array. A missing one records
// a failure and returns an empty object, so the remaining slots are still checked.
QJsonObject SlotOf(const QJsonObject& doc, int slot) {
    for (const auto& v : doc["slots"].toArray())
        if (v.toObject()["slot"].toInt() == slot) return v.toObject();
    ADD_FAILURE() << "no slot " << slot;
    return {};
}

enum Sung { None, Part, Whole };

// Sung state of a slot read from the picture: red across none, part or all
// of the text's extent in its row.
Sung SungInPicture(const QImage& png, const QJsonObject& s) {
    const int x = s["x"].toInt(), y = s["y"].toInt(), w = s["width"].toInt();
    // The margin of 4 px catches ink that overhangs the text's box. For x 100 and width 400 the
    // band covers columns 96 to 503, and red has to reach column 470 to count as Whole.
    const QRect band(x - 4, y, w + 8, 60);
    const int right = RightmostRed(png, band);
    if (right < 0) return None;
    // The trailing blank and the last glyph's bearing leave the ink a little
    // short of the advance.
    return right >= x + w - 30 ? Whole : Part;
}

struct SlotFact {
    int slot;
    const char* text;
    Sung sung;
};

// A failed ASSERT leaves only this function, so the calling test carries on with its next picture.
// The trace names the picture concerned.
void CheckSlots(const std::string& base, const std::vector<SlotFact>& facts) {
    SCOPED_TRACE(base);
    const QImage png(QString::fromStdString(base + ".png"));
    ASSERT_FALSE(png.isNull());
    const QJsonObject doc = ReadShotJson(base + ".json");
    EXPECT_FALSE(doc["fitLive"].toBool());
    for (const SlotFact& f : facts) {
        const QJsonObject s = SlotOf(doc, f.slot);
        EXPECT_EQ(Trimmed(s["text"]), f.text) << "slot " << f.slot;
        EXPECT_EQ(SungInPicture(png, s), f.sung) << "slot " << f.slot << " " << f.text;
    }
}

TEST(LyricShotMainStyles, StyleZeroShowsTheLineAndASmallerNextLine) {
    // One run takes all three times and writes a main-<ms> pair for each.
    const std::string out = Shoot("style0", {"--at", "1000,7000,18000", "--main-style", "0", "--main-size", "1280x720"});
    CheckSlots(out + "/main-1000", {{1, kL0, None}});
    CheckSlots(out + "/main-7000", {{1, kL1, Part}});
    CheckSlots(out + "/main-18000", {{1, kL4, Part}});
    struct Next {
        int at;
        const char* text;
    } nexts[] = {{1000, kL1}, {7000, kL2}, {18000, kL5}};
    for (const Next& n : nexts) {
        const std::string base = out + "/main-" + std::to_string(n.at);
        const QJsonObject doc = ReadShotJson(base + ".json");
        const QJsonArray rects = doc["rects"].toArray();
        ASSERT_EQ(rects.size(), 2) << base;   // the shadow copy, then the line
        // At the next-line scale 0.6 of the lyric size in force.
        const int smallPx = static_cast<int>(std::lround(doc["fontPx"].toInt() * 0.6));
        for (const auto& r : rects) {
            EXPECT_EQ(Trimmed(r.toObject()["text"]), n.text) << base;
            EXPECT_NEAR(r.toObject()["px"].toInt(), smallPx, 1) << base;
        }
        const QJsonObject shadow = rects[0].toObject(), line = rects[1].toObject();
        // The shadow lies one pixel to the left of the line and one below it.
        EXPECT_EQ(shadow["left"].toInt(), line["left"].toInt() - 1);
        EXPECT_EQ(shadow["top"].toInt(), line["top"].toInt() + 1);
        const QImage png(QString::fromStdString(base + ".png"));
        // The band spans the full window width, so stray red anywhere beside the next line would
        // also be counted.
        const QRect row(0, line["top"].toInt(), 1280, line["bottom"].toInt() - line["top"].toInt());
        EXPECT_GT(Count(png, row, IsNextLineColour), 50) << base;
        EXPECT_EQ(Count(png, row, IsSungRed), 0) << base;
    }
}

TEST(LyricShotMainStyles, StyleZeroOnASmallWindowCondensesOnlyTheCurrentLine) {
    const std::string out = Shoot("style0-small", {"--at", "11000", "--main-style", "0", "--main-size", "640x480"});
    const QJsonObject doc = ReadShotJson(out + "/main-11000.json");
    const QJsonObject s = SlotOf(doc, 1);
    EXPECT_EQ(Trimmed(s["text"]), kL2);
    // The current line has to fit between 0 and 640. The next line is only required to stay on one
    // row, and its width is not checked.
    EXPECT_GE(s["x"].toInt(), 0);
    EXPECT_LE(s["x"].toInt() + s["width"].toInt(), 640);
    const QJsonArray rects = doc["rects"].toArray();
    ASSERT_EQ(rects.size(), 2);
    const QJsonArray rows = rects[1].toObject()["rows"].toArray();
    ASSERT_EQ(rows.size(), 1);   // a MIDI next line does not wrap
    EXPECT_EQ(Trimmed(rects[1].toObject()["text"]), kL3);
}

TEST(LyricShotMainStyles, StyleSixAndASidePanelDrawTheSamePicture) {
    const std::string six = Shoot("style6", {"--at", "7000", "--main-style", "6", "--main-size", "1280x720"});
    const std::string panel =
        Shoot("style1-panel", {"--at", "7000", "--main-style", "1", "--main-size", "1280x720", "--side-panel"});
    CheckSlots(six + "/main-7000", {{0, kL1, Part}, {1, kL2, None}});
    const QImage a(QString::fromStdString(six + "/main-7000.png"));
    const QImage b(QString::fromStdString(panel + "/main-7000.png"));
    ASSERT_FALSE(a.isNull());
    // The comparison covers every pixel, so checking the slots of one picture is enough for both.
    // An unreadable second picture fails here too, since the first is known to have loaded.
    EXPECT_EQ(a, b);
}

TEST(LyricShotMainStyles, StyleFiveShowsSixLinesAndTurnsEveryFour) {
    const std::string out = Shoot("style5", {"--at", "11000,18000", "--main-style", "5", "--main-size", "1280x720"});
    CheckSlots(out + "/main-11000",
               {{0, kL0, Whole}, {1, kL1, Whole}, {2, kL2, Part}, {3, kL3, None}, {4, kL4, None}, {5, kL5, None}});
    CheckSlots(out + "/main-18000", {{0, kL4, Part}, {1, kL5, None}, {2, kL6, None}, {3, kL7, None}});
}

TEST(LyricShotMainStyles, StyleTwoKeepsSungRowsAndReducesTheNextFourLines) {
    const std::string out = Shoot("style2", {"--at", "11000,14500", "--main-style", "2", "--main-size", "1280x720"});
    CheckSlots(out + "/main-11000", {{0, kL0, Whole}, {1, kL1, Whole}, {2, kL2, Part}, {3, kL3, None}});
    // Line 0's row had its sung text emptied by the advance: its pixels stay.
    CheckSlots(out + "/main-14500", {{0, kL0, Whole}, {1, kL1, Whole}, {2, kL2, Whole}, {3, kL3, Part}});
    const QJsonObject doc = ReadShotJson(out + "/main-11000.json");
    const QJsonArray rects = doc["rects"].toArray();
    // The next four lines are drawn as two blocks of two, each block first as a shadow and then as
    // the line itself.
    ASSERT_EQ(rects.size(), 4);
    const QImage png(QString::fromStdString(out + "/main-11000.png"));
    const std::pair<const char*, const char*> rows[] = {{kL4, kL5}, {kL6, kL7}};
    for (int r = 0; r < 2; ++r) {
        // Skips the shadows: r = 0 reads rectangle 1, and r = 1 reads rectangle 3.
        const QJsonObject line = rects[2 * r + 1].toObject();
        const QStringList parts = line["text"].toString().split("\r\n");
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0].trimmed().toStdString(), rows[r].first);
        EXPECT_EQ(parts[1].trimmed().toStdString(), rows[r].second);
        // Two text parts must give exactly two drawn rows, so neither part was wrapped.
        EXPECT_EQ(line["rows"].toArray().size(), 2);
        const QRect band(0, line["top"].toInt(), 1280, line["bottom"].toInt() - line["top"].toInt());
        EXPECT_EQ(Count(png, band, IsSungRed), 0) << r;
        EXPECT_GT(Count(png, band, IsNextLineColour), 50) << r;
    }
}

// Blue above 235 keeps this apart from the next-line colour, whose blue stays below 192. White
// fails as well, because red must be under 230.
bool IsChordColour(QRgb p) {
    return std::abs(qRed(p) - 210) < 20 && std::abs(qGreen(p) - 210) < 20 && qBlue(p) > 235;
}

TEST(LyricShotMainStyles, StyleThreeDrawsTheChordNamesAboveEachUpperLine) {
    const std::string out = std::string(ZV_ARTIFACT_DIR) + "/lyricshot/style3";
    // The fixture is written before the tool runs, so the folder has to be made here.
    QDir().mkpath(QString::fromStdString(out));
    const std::string fixture = out + "/chords.txt";
    {
        // The file is closed at the end of this block, which puts its text on disk before the tool
        // reads it.
        QFile f(QString::fromStdString(fixture));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Every row is the same and begins with a chord, so each slot has one to find at the start
        // of its line.
        for (int line = 0; line < 16; ++line) f.write("C          F          G          \n");
    }
    Shoot("style3", {"--at", "11000", "--main-style", "3", "--main-size", "1280x720", "--chords", fixture});
    const std::string base = out + "/main-11000";
    const QImage png(QString::fromStdString(base + ".png"));
    ASSERT_FALSE(png.isNull());
    const QJsonObject doc = ReadShotJson(base + ".json");
    for (int slot = 0; slot < 4; ++slot) {
        const QJsonObject s = SlotOf(doc, slot);
        const int x = s["x"].toInt(), y = s["y"].toInt();
        // The chord text starts at the line's x, 16 px above its top.
        const QRect band(x - 2, y - 16, 40, 20);
        EXPECT_GT(Count(png, band, IsChordColour), 5) << "slot " << slot;
        // No chord ink may stand left of the line's start, which would mean the names are not
        // aligned with the lyric.
        EXPECT_EQ(Count(png, QRect(0, y - 16, x - 4, 16), IsChordColour), 0) << "slot " << slot;
    }
    // Without a producer nothing is reached: no chord is in the reached colour.
    EXPECT_EQ(Count(png, png.rect(), [](QRgb p) { return qRed(p) == 236 && qGreen(p) == 45 && qBlue(p) == 20; }), 0);
}

TEST(LyricShotMainStyles, OverVideoStripsShowTheLineAndTheNextBelowOnBothScreens) {
    const std::string out = Shoot("over-video", {"--at", "7000", "--main-style", "1", "--main-size", "1280x720",
                                                 "--video-background"});
    struct Strip {
        const char* name;
        int width;
        int nextPx;
    } strips[] = {{"strip-main", 1280, 24}, {"strip-monitor", 1920, 61}};
    for (const Strip& s : strips) {
        const std::string base = out + "/" + s.name + "-7000";
        SCOPED_TRACE(base);
        const QImage png(QString::fromStdString(base + ".png"));
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.width(), s.width);
        const QJsonObject doc = ReadShotJson(base + ".json");
        const QJsonArray rects = doc["rects"].toArray();
        // Over video the next line is a single rectangle, with no shadow copy as in styles 0 and
        // 2.
        ASSERT_EQ(rects.size(), 1);
        const QJsonObject next = rects[0].toObject();
        EXPECT_EQ(Trimmed(next["text"]), kL2);
        EXPECT_EQ(next["px"].toInt(), s.nextPx);
        EXPECT_GE(next["top"].toInt(), 74);
        // The current line at the top, sung in part: red from its start, not to its end.
        const int top = next["top"].toInt();
        // Everything above the next line's top belongs to the current line, so the search is
        // limited to that height.
        const int right = RightmostRed(png, QRect(0, 0, s.width, top));
        EXPECT_GT(right, 0);
        // Finds the rightmost column with ink of either kind, as sung and unsung glyphs both have
        // a strong red channel. The break leaves only the inner loop, and the outer one ends
        // because lastInk is no longer negative. With ink up to column 900, the red has to stop
        // before 880.
        int lastInk = -1;
        for (int x = s.width - 1; x >= 0 && lastInk < 0; --x)
            for (int y = 0; y < top; ++y)
                if (qRed(png.pixel(x, y)) > 100) {
                    lastInk = x;
                    break;
                }
        EXPECT_LT(right, lastInk - 20);
        // The next line must hold no red at all, down to the strip's lower edge.
        EXPECT_EQ(Count(png, QRect(0, top, s.width, png.height() - top), IsSungRed), 0);
    }
    // Main strip: 74 px to the next line at 36 pt; monitor: below the 62-pt line's cell.
    const QJsonObject mainDoc = ReadShotJson(out + "/strip-main-7000.json");
    EXPECT_EQ(mainDoc["rects"].toArray()[0].toObject()["top"].toInt(), 74);
    const QJsonObject monDoc = ReadShotJson(out + "/strip-monitor-7000.json");
    // 62 pt is 62 * 96 / 72 = 82.7 px, so the next line has to start lower than 83.
    EXPECT_GT(monDoc["rects"].toArray()[0].toObject()["top"].toInt(), 83);
}

}  // namespace zv::lyricshot_main_styles_test
