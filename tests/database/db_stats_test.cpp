// The info frame's counts of the library by kind and the selection label.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/db_stats.h"
#include "database/song_db.h"
#include "tests/support/songs_fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace zv::db::db_stats_test {
namespace {

using test::SongsFixtureRow;
using test::TitledSong;

// Two MID (N, Y), one "mid" (N), two KAR (Y, Y), two MP3 (N, Y), WAV (N),
// CDG (Y), one each of AVI MP4 FLV WMV MPG (N), TXT and RTF (Y), JPG GIF BMP
// (N), MGV and AGV (N), and a YTB whose karaoke cell is "y".
std::vector<SongsFixtureRow> KindsFixture() {
    std::vector<SongsFixtureRow> rows;
    std::int64_t id = 1;
    auto add = [&](const char* type, const char* kar) { rows.push_back(TitledSong(id++, "Song", type, kar)); };
    add("MID", "N");
    add("MID", "Y");
    add("mid", "N");
    add("KAR", "Y");
    add("KAR", "Y");
    add("MP3", "N");
    add("MP3", "Y");
    add("WAV", "N");
    add("CDG", "Y");
    for (const char* t : {"AVI", "MP4", "FLV", "WMV", "MPG", "JPG", "GIF", "BMP", "MGV", "AGV"}) add(t, "N");
    add("TXT", "Y");
    add("RTF", "Y");
    add("YTB", "y");
    return rows;
}

TEST(DbStats, CountsEveryKindWithTypeCodesAndYesJudgedAsTheWindowDoes) {
    QTemporaryDir dir;
    App app;
    const auto file = test::MakeSongsFixture(dir.path().toStdString(), KindsFixture());
    ASSERT_TRUE(app.db.songDb.bind(file));
    const DbStatsTexts t = CountLibrary(&app.db.songDb.ui().db());
    EXPECT_EQ(t.total, "Total : 22");
    EXPECT_EQ(t.kinds, "KARAOKE:8 - Midi Songs:5 - Audio Songs:3 - Video Songs:5 - TEXT Songs:2");
}

// Spellings of one code that the window's type filter takes as one: the
// counts judge each row by its folded, trimmed, upper-cased code, whichever
// spelling of a group comes first or last.
TEST(DbStats, EverySpellingOfACodeCountsAsThatKind) {
    std::vector<SongsFixtureRow> rows;
    std::int64_t id = 1;
    auto add = [&](const char* type, const char* kar) { rows.push_back(TitledSong(id++, "Song", type, kar)); };
    for (const char* t : {"mid", " MID", "Mid", "M\u00cdD", "Mp3", "mp3 ", "WAV", "w\u00e1v", "TXT", "XYZ", ""})
        add(t, "N");
    add("KAR", "\u00fd");
    QTemporaryDir dir;
    App app;
    const auto file = test::MakeSongsFixture(dir.path().toStdString(), rows);
    ASSERT_TRUE(app.db.songDb.bind(file));
    const DbStatsTexts t = CountLibrary(&app.db.songDb.ui().db());
    EXPECT_EQ(t.total, "Total : 12");
    EXPECT_EQ(t.kinds, "KARAOKE:1 - Midi Songs:5 - Audio Songs:4 - Video Songs:0 - TEXT Songs:1");
}

TEST(DbStats, AnEmptyOrMissingLibraryShowsZeros) {
    QTemporaryDir dir;
    App app;
    const auto file = test::MakeSongsFixture(dir.path().toStdString(), {});
    ASSERT_TRUE(app.db.songDb.bind(file));
    const std::string zeros = "KARAOKE:0 - Midi Songs:0 - Audio Songs:0 - Video Songs:0 - TEXT Songs:0";
    EXPECT_EQ(CountLibrary(&app.db.songDb.ui().db()).total, "Total : 0");
    EXPECT_EQ(CountLibrary(&app.db.songDb.ui().db()).kinds, zeros);
    EXPECT_EQ(CountLibrary(nullptr).total, "Total : 0");
    EXPECT_EQ(CountLibrary(nullptr).kinds, zeros);
}

TEST(DbStats, TheSelectionLabelCountsTheListOrSaysAll) {
    App app;
    LoadLanguageStrings(app, "EN");
    DataBaseWState st;
    EXPECT_EQ(SelectionCountText(app.core.lang, st), "Selected Songs : 0");
    st.selection.Assign({12, 40, 7});
    EXPECT_EQ(SelectionCountText(app.core.lang, st), "Selected Songs : 3");
    st.AllSelected = true;
    EXPECT_EQ(SelectionCountText(app.core.lang, st), "Selected Songs : All");
}

}  // namespace
}  // namespace zv::db::db_stats_test
