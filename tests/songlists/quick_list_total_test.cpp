// The total playing time's parts: the file each entry is measured by, the
// steps the waiting window shows and the time text.

#include "songlists/quick_list.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zv::test::quicklisttotal {
namespace {

namespace fs = std::filesystem;

// Sets only the path and the type, which is enough for MeasuredFile to choose a file.
SongEntry FromPath(const std::string& path, const std::string& type) {
    SongEntry e;
    e.File = path;
    e.Type = type;
    return e;
}

TEST(QuickListTotal, MeasuredFilesAndTotalTimeSteps) {
    QTemporaryDir dir{QDir::tempPath() + "/zv-ql-XXXXXX"};
    const fs::path d(dir.path().toStdString());
    std::ofstream(d / "Song.cdg") << "x";
    std::ofstream(d / "SONG.MP3") << "x";
    SongEntry cdg = FromPath((d / "Song.cdg").string(), "cdg");
    SongEntry lone = FromPath((d / "Lone.cdg").string(), "cdg");
    // The MP3 is found although its name differs in case, and the result carries the spelling on
    // disk. With no MP3 beside it, the next entry still gets its own path with the extension
    // changed to .mp3.
    EXPECT_EQ(MeasuredFile(cdg), (d / "SONG.MP3").string());
    EXPECT_EQ(MeasuredFile(lone), (d / "Lone.mp3").string());
    SongEntry ytb;
    ytb.File = "dQw4w9WgXcQ";
    ytb.Type = "YTB";
    // A YTB entry has no local file to measure, so the answer is an empty path.
    EXPECT_EQ(MeasuredFile(ytb), "");

    // The second song has no path and is marked as not measurable. The length lookup uses at(),
    // which throws for an unknown path, so the test would fail if that song were measured.
    const std::vector<TimedSong> songs = {{"/a.mp3", true}, {"", false}, {"/b.mp3", true}};
    const std::map<std::string, std::int32_t> lengths = {{"/a.mp3", 3600000}, {"/b.mp3", 125400}};
    auto length = [&lengths](const std::string& f) { return lengths.at(f); };
    std::vector<TotalTimeStep> steps;
    MeasureTotalTime(songs, TotalTimeCounter::Position, 3, length, [] { return false; },
                     [&steps](const TotalTimeStep& s) { steps.push_back(s); });
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps.back().title, "Analize total list time 3/3");
    // 3,600,000 + 125,400 = 3,725,400 ms, that is 1 hour, 2 minutes and 5.4 seconds, shown without
    // the fraction. The unmeasured song adds nothing.
    EXPECT_EQ(steps.back().subtitle, "01h2:05");  // 3,725.4 s
    // The grid's counter: the songs before the current cell.
    steps.clear();
    MeasureTotalTime(songs, TotalTimeCounter::SongsBefore, 2, length, [] { return false; },
                     [&steps](const TotalTimeStep& s) { steps.push_back(s); });
    ASSERT_EQ(steps.size(), 3u);
    // The counter grows only after a measured song: 0 before the first, 1 before the second, and
    // still 1 before the third because the second has no length.
    EXPECT_EQ(steps[0].title, "Analize total list time 0/2");
    EXPECT_EQ(steps[1].title, "Analize total list time 1/2");
    EXPECT_EQ(steps[2].title, "Analize total list time 1/2");
    // Cancelled after the first song: no further step.
    steps.clear();
    int asked = 0;
    // Answers no the first time and yes from then on, so a single step shows that the question is
    // put again before the second step.
    MeasureTotalTime(songs, TotalTimeCounter::Position, 3, length, [&asked] { return ++asked > 1; },
                     [&steps](const TotalTimeStep& s) { steps.push_back(s); });
    EXPECT_EQ(steps.size(), 1u);

    // Half seconds round to the even second: 3724.5 becomes 3724 and 3725.5 becomes 3726. Hours
    // and seconds take two digits, minutes are not padded.
    struct Case {
        std::int64_t ms;
        const char* text;
    } cases[] = {{3725400, "01h2:05"}, {3724500, "01h2:04"}, {3725500, "01h2:06"}, {59000, "00h0:59"}};
    for (const Case& c : cases) EXPECT_EQ(TotalTimeText(c.ms), c.text) << c.ms;
}

TEST(QuickListTotal, CellsMapToListIndexesAndRemovalsShift) {
    // With several columns the index is column * rows + row, here 1 * 5 + 2 = 7. In the
    // single-column form the column is ignored and the row is the index, 6.
    EXPECT_EQ(QuickListIndex(1, 2, true, 5), 7u);
    EXPECT_EQ(QuickListIndex(3, 6, false, 5), 6u);
    std::vector<SongEntry> list(10);
    for (size_t i = 0; i < list.size(); ++i) list[i].Title = std::to_string(i);
    // Nine entries remain after this, so index 9 below is out of range and must be refused with
    // the list unchanged.
    ASSERT_TRUE(RemoveQuickListAt(list, 7));
    EXPECT_EQ(list[7].Title, "8");
    EXPECT_FALSE(RemoveQuickListAt(list, 9));  // the empty cell after the last entry
    EXPECT_EQ(list.size(), 9u);
}

}  // namespace
}  // namespace zv::test::quicklisttotal
