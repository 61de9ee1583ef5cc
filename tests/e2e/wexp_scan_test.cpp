// The media explorer's scan with sub-folders in the running program: the
// performer lists a folder tree with "Scan Sub-Folders", the files the walk
// finds fill the grid, the scan is saved in mediaindex.idx, and after the
// program is started again the first showing of the explorer brings the same
// list back without walking the tree again.

#include "tests/e2e/harness.h"

#include "shell/ui/mainw.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/media_explorer_ctl.h"
#include "tests/support/folder_tree.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wexp_scan {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ScanProgram {
    std::unique_ptr<Harness> h;

    explicit ScanProgram(HarnessOptions o = {}) {
        o.options = [](Settings& s) { s.MediaExplorerPattern = "*.mid;*.kar;*.mp3;*.wav;"; };
        h = std::make_unique<Harness>(std::move(o));
    }
    MediaExplorerCtl& panel() { return *dynamic_cast<MediaExplorerCtl*>(h->Control("MediaExplorer")); }
    bool Idle() { return !panel().listing().Running(); }
    void ShowExplorer() {
        h->ChooseMenuItem("PopExplorer");
        ASSERT_TRUE(h->RunUntil([&] { return h->app().shell.view.MediaExplorerVisible; }, 3000));
        ASSERT_TRUE(h->RunUntil([&] { return Idle(); }, 5000));
        h->RunFor(20);
    }
    std::vector<std::string> GridPaths() {
        std::vector<std::string> out;
        for (const ExplorerRow& r : panel().model().rows()) out.push_back(r.path);
        return out;
    }
};

TEST(ExplorerScanInTheProgram, AScanWithSubFoldersListsTheTreeSavesItAndComesBackAtTheNextStart) {
    QTemporaryDir songs;
    const test::MixedFolderTree tree = test::MakeMixedFolderTree(fs::path(songs.path().toStdString()) / "tree");
    const test::RemoveTreeOnExit cleanup{tree.root};
    const std::string r = tree.root.string();
    std::string savedIndex;
    std::vector<std::string> scanned;
    {
        ScanProgram p;
        p.ShowExplorer();
        ASSERT_TRUE(p.panel().SetFolder(r));
        // One level: the root's own files only.
        ASSERT_TRUE(p.h->RunUntil([&] { return p.Idle() && p.panel().LabelTotal->text() == "Total : 5"; }, 5000))
            << p.panel().LabelTotal->text().toStdString();

        // Boxes of the start itself (the safe-mode question after an earlier
        // test's program) are not the scan's.
        const std::size_t boxesBefore = p.h->boxes().shown.size();
        QTest::mouseClick(p.panel().Check_ScanSubDir, Qt::LeftButton);
        ASSERT_TRUE(p.h->RunUntil([&] { return p.Idle() && p.panel().LabelTotal->text() == "Total : 11"; }, 10000))
            << p.panel().LabelTotal->text().toStdString();

        // Every file below the root that the walk lists once: dot files and
        // the link to a file in; the dot folder, the folder links, the FIFO,
        // names that cannot be shown and "a.b" out.
        scanned = p.GridPaths();
        EXPECT_EQ(std::set<std::string>(scanned.begin(), scanned.end()),
                  (std::set<std::string>{r + "/SONG.MP3", r + "/Song.Mid", r + "/.hidden.mid", r + "/.mid",
                                         r + "/link.wav", r + "/Alpha/x.mid", r + "/folder.mid/in.mp3",
                                         r + "/locked/held.mid", r + "/sub/one.wav", r + "/sub/Two.KAR",
                                         r + "/sub/deeper/three.mid"}));
        EXPECT_EQ(scanned.size(), 11u);

        // The saved scan: the count, the folder and the paths in grid order.
        std::string expected = "11\r\n\"" + r + "\"\r\n";
        for (const std::string& path : scanned) expected += "\"" + path + "\"\r\n";
        savedIndex = FileBytes(fs::path(p.h->folder()) / "mediaindex.idx");
        EXPECT_EQ(savedIndex, expected);
        for (std::size_t i = boxesBefore; i < p.h->boxes().shown.size(); ++i)
            ADD_FAILURE() << p.h->boxes().shown[i].title << ": " << p.h->boxes().shown[i].text;
    }

    // The next start, with the saved scan in the program folder: the first
    // showing brings it back, on the saved folder.
    HarnessOptions next;
    next.prepareFolder = [&](const std::string& folder) {
        std::ofstream(fs::path(folder) / "mediaindex.idx", std::ios::binary) << savedIndex;
    };
    ScanProgram again(std::move(next));
    again.ShowExplorer();
    EXPECT_EQ(again.GridPaths(), scanned);
    EXPECT_EQ(again.panel().LabelTotal->text().toStdString(), "Total : 11");
    EXPECT_EQ(again.panel().Folder(), r);
}

// A saved scan damaged on disk (here cut inside a row and followed by bytes
// of something else) shows none of its rows: the first showing sets it aside
// beside itself, says so on the status line and goes on as with no saved scan.
TEST(ExplorerScanInTheProgram, ADamagedSavedScanIsSetAsideWithAMessage) {
    const std::string damaged = std::string("3\r\n\"/gone\"\r\n\"/gone/one.mid\"\r\n\"/gone/tw") + std::string(40, '\0') +
                                "\x8F\x13PK\x03\x04\r\n\"x\"\r\n";
    HarnessOptions o;
    o.prepareFolder = [&](const std::string& folder) {
        std::ofstream(fs::path(folder) / "mediaindex.idx", std::ios::binary) << damaged;
    };
    ScanProgram p(std::move(o));
    p.ShowExplorer();
    for (const std::string& path : p.GridPaths()) EXPECT_EQ(path.find("/gone"), std::string::npos) << path;
    const fs::path index = fs::path(p.h->folder()) / "mediaindex.idx";
    EXPECT_EQ(p.h->StatusText(), "The saved scan (mediaindex.idx) was damaged and has been set aside: " + index.string() + ".bad");
    EXPECT_FALSE(fs::exists(index));
    EXPECT_EQ(FileBytes(index.string() + ".bad"), damaged);
    EXPECT_TRUE(p.h->boxes().shown.empty());
}

}  // namespace wexp_scan
}  // namespace zv::e2e
