// The channel device map of the program folder, as the running program
// plays through it: a channel stored on a device that has since moved to
// another place in the device list still plays on that device, found by
// its name.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "tests/support/media_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace zv::e2e {
namespace wdevices {

namespace fs = std::filesystem;

TEST(ChannelDeviceMap, AChannelFollowsItsDeviceByNameToItsNewPlace) {
    QTemporaryDir songs;
    // Channels 1 and 2 take turns, each on a key of its own.
    std::vector<test::SmfEv> t;
    for (int i = 0; i < 6; ++i) {
        t.push_back(test::NoteOn(0, 60, 100, i == 0 ? 0 : 120));
        t.push_back(test::NoteOn(0, 60, 0, 120));
        t.push_back(test::NoteOn(1, 72, 100, 0));
        t.push_back(test::NoteOn(1, 72, 0, 120));
    }
    const std::string song =
        test::WriteFileBytes(fs::path(songs.path().toStdString()) / "two.mid", test::SmfBytes({t}));

    HarnessOptions o;
    o.recorders = 2;  // "Recorder" at place 1, "Recorder 2" at place 2
    o.args = {song};
    o.options = [](Settings& s) { s.AllowMultiMidiOut = true; };
    o.prepareFolder = [](const std::string& folder) {
        // Written when "Recorder 2" stood first and "Recorder" second.
        std::ofstream f(fs::path(folder) / "mdevices.ini", std::ios::binary);
        for (int ch = 1; ch <= 16; ++ch) f << (ch == 1 ? 0 : 1) << "\r\n";
        for (int ch = 1; ch <= 16; ++ch) f << (ch == 1 ? "\"Recorder 2\"" : "\"Recorder\"") << "\r\n";
    };
    Harness h(o);
    ASSERT_TRUE(h.RunUntil([&] { return h.NotesOn().size() >= 6; }, 8000)) << "the song did not play";

    std::map<int, std::set<int>> devicesOfKey;
    for (const auto& n : h.NotesOn()) devicesOfKey[n.key].insert(n.dev);
    const int first = h.recorderDevice();
    EXPECT_EQ(devicesOfKey[60], std::set<int>{first + 1}) << "channel 1 belongs on \"Recorder 2\"";
    EXPECT_EQ(devicesOfKey[72], std::set<int>{first}) << "channel 2 belongs on \"Recorder\"";
    int moved = 0;
    for (const auto& e : h.app().core.debug.Entries()) moved += e.message.find("moved from device") != std::string::npos;
    EXPECT_EQ(moved, 16) << "every channel's move is said";
}

}  // namespace wdevices
}  // namespace zv::e2e
