// A folder list in the running program: F11 lists the folder, and a .ytb
// file there becomes an item carrying its video reference (title and artist
// from its lines), while a .ytb whose first line is not a video reference
// gives an item with no reference, which never reaches the player.

#include "tests/e2e/harness.h"

#include "online/ytb.h"
#include "shell/ui/mainw.h"
#include "songlists/songlists_state.h"
#include "tests/support/media_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <string>

namespace zv::e2e {
namespace wytb_folder {

TEST(YtbInAFolderList, F11ListsTheItemWithItsReference) {
    QTemporaryDir songs;
    const std::filesystem::path folder = songs.path().toStdString();
    test::WriteFileBytes(folder / "Tube.ytb",
                         online::ScrambleText("dQw4w9WgXcQ?t=30") + "\r\nNever Gonna\r\nRick\r\nStock\r\nAb  \r\n");
    test::WriteFileBytes(folder / "Crafted.ytb", online::ScrambleText("/etc/passwd") + "\r\nEvil\r\nNobody\r\n");
    test::WriteFileBytes(folder / "Words.txt", "la la");
    HarnessOptions o;
    o.options = [&](Settings& s) { s.FolderListPath1 = folder.string(); };
    Harness h(o);

    QTest::keyClick(&h.mainw(), Qt::Key_F11);
    h.RunFor(50);
    const SongListsState& lists = h.app().lists;
    ASSERT_EQ(lists.CurrentSongList, kFolderList1);
    const auto find = [&](const std::string& type, const std::string& title) -> const SongEntry* {
        const auto it = std::find_if(lists.SongGrid.begin(), lists.SongGrid.end(),
                                     [&](const SongEntry& e) { return e.Type == type && e.Title == title; });
        return it == lists.SongGrid.end() ? nullptr : &*it;
    };
    const SongEntry* tube = find("ytb", "Never Gonna");
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->File, "dQw4w9WgXcQ?t=30");
    EXPECT_EQ(tube->Info, "Rick");
    const SongEntry* crafted = find("ytb", "Evil");
    ASSERT_NE(crafted, nullptr);
    EXPECT_EQ(crafted->File, "");
    const SongEntry* words = find("txt", "Words");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->File, (folder / "Words.txt").string());
}

}  // namespace wytb_folder
}  // namespace zv::e2e
