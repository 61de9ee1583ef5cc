/*
 * Checks how the mixer's lock states and the MIDI output of each channel are kept in two files in
 * the program folder. Both live in app.core.derived.lockFiles: the save functions write them out,
 * and the load functions put them back and then run the steps registered there. A file that cannot
 * be used must change nothing in memory; it is moved aside under a .bad name and leaves one line
 * in the debug list. The tests stand in for plugging and unplugging by changing the list of device
 * names between a save and a load.
 */
#include "core/app.h"
#include "core/core_state.h"
#include "core/lock_files.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zv {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct LockFilesFixture : ::testing::Test {
    TempDir dir;
    App app;
    // Both paths are built from dir, so they must stay declared after it.
    std::filesystem::path lockFile = dir / kLockStatesFileName;
    std::filesystem::path deviceFile = dir / kChannelDevicesFileName;
    // Count how often a load ran its registered steps. A load that fails must leave them at 0.
    int lockStepRuns = 0;
    int deviceStepRuns = 0;

    // The MIDI outputs the system lists now, by position.
    std::vector<std::string> devices = {"GM", "USB A", "USB B", "USB C"};

    LockFilesFixture() {
        app.core.paths.ProgramFolder = dir.path();
        // The function reads the member each time it is called, so a test that assigns a new list
        // to devices changes what the next save or load sees.
        app.core.derived.lockFiles.DeviceNames = [this] { return devices; };
        app.core.derived.lockFiles.afterLockStatesLoaded.push_back({"mixer locks", [this](App&) { ++lockStepRuns; }});
        app.core.derived.lockFiles.afterChannelDevicesLoaded.push_back(
            {"mixer devices", [this](App&) { ++deviceStepRuns; }});
    }
};

// --- othlock.ini -------------------------------------------------------------------

TEST_F(LockFilesFixture, LockStatesRoundTripInTheirNineLines) {
    // The values differ enough to show up a swapped pair, since the lines carry no names and only
    // their position tells them apart: the locks for volume, EQ and cover, then the cover set, the
    // audio volume, three EQ sliders and the automatic key lock.
    LockFiles& l = app.core.derived.lockFiles;
    l.LockVolume = true;
    l.LockEq = false;
    l.LockCover = true;
    l.CoverSet = 7;
    l.AudioVolumeSlider = 64;
    l.EqSliders = {-12, 0, 5};
    l.AutoLockKeys = true;
    ASSERT_TRUE(SaveLockStates(app));
    EXPECT_EQ(ReadFile(lockFile), "#TRUE#\r\n#FALSE#\r\n#TRUE#\r\n7\r\n64\r\n-12\r\n0\r\n5\r\n#TRUE#\r\n");

    // A second App starts from its own defaults, so the values checked below can only come from
    // the file.
    App other;
    other.core.paths.ProgramFolder = dir.path();
    int runs = 0;
    other.core.derived.lockFiles.afterLockStatesLoaded.push_back({"count", [&](App&) { ++runs; }});
    ASSERT_TRUE(LoadLockStates(other));
    const LockFiles& r = other.core.derived.lockFiles;
    EXPECT_TRUE(r.LockVolume);
    EXPECT_FALSE(r.LockEq);
    EXPECT_TRUE(r.LockCover);
    EXPECT_EQ(r.CoverSet, 7);
    EXPECT_EQ(r.AudioVolumeSlider, 64);
    EXPECT_EQ(r.EqSliders, (std::array<int, 3>{-12, 0, 5}));
    EXPECT_TRUE(r.AutoLockKeys);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(r.afterLockStatesLoaded.size(), 1u) << "the registered steps stay registered";

    // Saving what was just loaded must give the same bytes, so repeated cycles do not alter the
    // file.
    ASSERT_TRUE(SaveLockStates(other));
    EXPECT_EQ(ReadFile(lockFile), "#TRUE#\r\n#FALSE#\r\n#TRUE#\r\n7\r\n64\r\n-12\r\n0\r\n5\r\n#TRUE#\r\n");
}

// What the debug list says about one file.
std::vector<std::string> DebugLinesAbout(const App& app, const std::string& what) {
    std::vector<std::string> lines;
    for (const auto& e : app.core.debug.Entries())
        if (e.message.find(what) != std::string::npos) lines.push_back(e.message);
    return lines;
}

TEST_F(LockFilesFixture, UnreadableLockStatesAreKeptAsideAndChangeNothing) {
    const std::string good = "#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n3\r\n50\r\n1\r\n2\r\n3\r\n#TRUE#\r\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The quoted "3" parses as an item but has the wrong kind. 99999999999 is a valid number, yet
    // above 2147483647, the most a 32-bit integer holds. An empty file counts as damaged, not as
    // missing.
    const Case cases[] = {
        {"a line that is not a number", "#TRUE#\r\n#TRUE#\r\n#TRUE#\r\nthree\r\n50\r\n1\r\n2\r\n3\r\n#TRUE#\r\n"},
        {"a text where a number belongs", "#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n\"3\"\r\n50\r\n1\r\n2\r\n3\r\n#TRUE#\r\n"},
        {"eight lines", "#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n3\r\n50\r\n1\r\n2\r\n3\r\n"},
        {"empty", ""},
        {"binary", std::string("\x00\xFF\x10\r\n", 4)},
        {"beyond 32 bits", "#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n99999999999\r\n50\r\n1\r\n2\r\n3\r\n#TRUE#\r\n"},
    };
    for (const auto& c : cases) {
        app.core.derived.lockFiles.CoverSet = 11;
        app.core.derived.lockFiles.LockVolume = false;
        WriteFile(lockFile, c.bytes);
        // Emptied for each case, so the count of one line below belongs to this case alone.
        app.core.debug.Clear();
        EXPECT_FALSE(LoadLockStates(app)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(lockFile)) << c.name;
        // The bytes are kept unchanged. The folder is shared by all cases, so each new .bad file
        // has to replace the one before.
        EXPECT_EQ(ReadFile(dir / "othlock.ini.bad"), c.bytes) << c.name;
        EXPECT_EQ(DebugLinesAbout(app, "othlock.ini").size(), 1u) << c.name;
        EXPECT_EQ(app.core.derived.lockFiles.CoverSet, 11) << c.name;
        EXPECT_FALSE(app.core.derived.lockFiles.LockVolume) << c.name;
    }
    EXPECT_EQ(lockStepRuns, 0);

    // The fixture's good file does load: the cases above fail for their fault.
    WriteFile(lockFile, good);
    EXPECT_TRUE(LoadLockStates(app));
    EXPECT_EQ(app.core.derived.lockFiles.CoverSet, 3);
}

// A missing file also returns false, like a damaged one, but there is nothing to move aside. The
// state and the registered steps stay untouched.
TEST_F(LockFilesFixture, MissingLockStatesLeaveEverythingAsItIs) {
    app.core.derived.lockFiles.CoverSet = 4;
    EXPECT_FALSE(LoadLockStates(app));
    EXPECT_EQ(app.core.derived.lockFiles.CoverSet, 4);
    EXPECT_EQ(lockStepRuns, 0);
}

// --- mdevices.ini ------------------------------------------------------------------

std::string DeviceFile(int deviceOfChannel16, int lines = 16) {
    std::string s;
    // Channel 16 gets the argument and the others their number modulo 4, so channel 3 gets 3 and
    // channel 4 gets 0. With 15 lines the argument goes unused.
    for (int ch = 1; ch <= lines; ++ch) s += std::to_string(ch == 16 ? deviceOfChannel16 : ch % 4) + "\r\n";
    return s;
}

TEST_F(LockFilesFixture, ChannelDevicesRoundTripInSixteenLines) {
    app.core.opt.AllowMultiMidiOut = true;
    // ChannelPort is indexed by channel number from 1, so channel 16 is entry 16.
    for (int ch = 1; ch <= 16; ++ch) app.core.derived.lockFiles.ChannelPort[static_cast<size_t>(ch)] = ch % 4;
    app.core.derived.lockFiles.ChannelPort[16] = 31;
    ASSERT_TRUE(SaveChannelDevices(app));
    // The positions as they always were, then each one's device name
    // (device 31 is not connected: no name to write).
    std::string names;
    // The names follow the same modulo 4 rule: channel 1 gets "USB A" and channel 4 gets "GM".
    // Channel 16 is left out because index 31 has no name, and an empty text is expected in its
    // line.
    for (int ch = 1; ch <= 15; ++ch) names += "\"" + devices[static_cast<size_t>(ch % 4)] + "\"\r\n";
    EXPECT_EQ(ReadFile(deviceFile), DeviceFile(31) + names + "\"\"\r\n");

    App other;
    other.core.paths.ProgramFolder = dir.path();
    other.core.opt.AllowMultiMidiOut = true;
    other.core.derived.lockFiles.DeviceNames = [this] { return devices; };
    ASSERT_TRUE(LoadChannelDevices(other));
    EXPECT_EQ(other.core.derived.lockFiles.ChannelPort, app.core.derived.lockFiles.ChannelPort);
    // A successful load also switches the port lock on.
    EXPECT_TRUE(other.core.derived.LockChannelPorts);
    EXPECT_TRUE(DebugLinesAbout(other, "channel").empty()) << "nothing moved";
}

TEST_F(LockFilesFixture, AChannelFollowsItsDeviceByNameWhenThePortsChange) {
    app.core.opt.AllowMultiMidiOut = true;
    LockFiles& l = app.core.derived.lockFiles;
    // Channels 5 to 16 stay on GM, which does not move, so they must load without a word in the
    // debug list.
    l.ChannelPort.fill(0);
    l.ChannelPort[1] = 1;  // USB A
    l.ChannelPort[2] = 2;  // USB B
    l.ChannelPort[3] = 3;  // USB C
    l.ChannelPort[4] = 2;  // USB B
    ASSERT_TRUE(SaveChannelDevices(app));

    // USB A is unplugged and comes back after USB B; USB C is gone; a new
    // device takes the end of the list.
    devices = {"GM", "USB B", "USB A", "Other"};
    // No device here has index 9, so each value checked below must have been set by the load.
    l.ChannelPort.fill(9);
    app.core.debug.Clear();
    ASSERT_TRUE(LoadChannelDevices(app));
    struct {
        int channel;
        // Counted from 0, while the debug text counts from 1: channel 1 goes from index 1 to 2 and
        // is reported as moving from device 2 to device 3. Channel 3 finds no "USB C" and keeps
        // index 3, although "Other" is now at that place.
        int device;
        const char* said;  // in the debug list, "" for nothing
    } cases[] = {
        {1, 2, "channel 1: its device \"USB A\" moved from device 2 to device 3"},
        {2, 1, "channel 2: its device \"USB B\" moved from device 3 to device 2"},
        {3, 3, "channel 3: its device \"USB C\" is not connected; it keeps device 4"},
        {4, 1, "channel 4: its device \"USB B\" moved from device 3 to device 2"},
        {5, 0, ""},
        {16, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(l.ChannelPort[static_cast<size_t>(c.channel)], c.device) << "channel " << c.channel;
        // The colon keeps a search for channel 1 from also finding channel 16.
        const auto said = DebugLinesAbout(app, "channel " + std::to_string(c.channel) + ":");
        if (*c.said) {
            EXPECT_EQ(said, std::vector<std::string>{c.said});
        } else {
            // gtest evaluates the streamed part only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(said.empty()) << said.front();
        }
    }
    // Saved again, the channel on the missing device keeps its name, so it
    // finds USB C once it is back.
    ASSERT_TRUE(SaveChannelDevices(app));
    // USB C comes back at index 4, not at its old 3. Channel 3 finds it only if the save wrote the
    // remembered name and not "Other", the device at index 3 at that moment.
    devices = {"GM", "USB B", "USB A", "Other", "USB C"};
    ASSERT_TRUE(LoadChannelDevices(app));
    EXPECT_EQ(l.ChannelPort[3], 4);
    EXPECT_EQ(l.ChannelPort[1], 2);

    // A file written before the names: its positions stand.
    WriteFile(deviceFile, DeviceFile(3));
    ASSERT_TRUE(LoadChannelDevices(app));
    EXPECT_EQ(l.ChannelPort[16], 3);
    // The load before left channel 1 at index 2 with USB A. The file has no names, so its own
    // index 1 must win over what was remembered.
    EXPECT_EQ(l.ChannelPort[1], 1);
}

TEST_F(LockFilesFixture, UnreadableChannelDevicesAreKeptAside) {
    app.core.opt.AllowMultiMidiOut = true;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Valid indexes run from 0 to 31, so 32 and -1 lie just outside. The bare word is no valid
    // item at all, while #TRUE# is one of the wrong kind.
    const Case cases[] = {
        {"device index 32", DeviceFile(32)},
        {"negative device index", DeviceFile(-1)},
        {"fifteen lines", DeviceFile(1, 15)},
        {"a word", DeviceFile(1, 15) + "midi\r\n"},
        {"a Boolean", DeviceFile(1, 15) + "#TRUE#\r\n"},
    };
    for (const auto& c : cases) {
        // The 9 and the false are both values that a completed load would change, so they show
        // that a refused file had no effect.
        app.core.derived.lockFiles.ChannelPort.fill(9);
        app.core.derived.LockChannelPorts = false;
        WriteFile(deviceFile, c.bytes);
        app.core.debug.Clear();
        EXPECT_FALSE(LoadChannelDevices(app)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(deviceFile)) << c.name;
        EXPECT_EQ(ReadFile(dir / "mdevices.ini.bad"), c.bytes) << c.name;
        EXPECT_EQ(DebugLinesAbout(app, "mdevices.ini").size(), 1u) << c.name;
        EXPECT_FALSE(app.core.derived.LockChannelPorts) << c.name;
        EXPECT_EQ(app.core.derived.lockFiles.ChannelPort[16], 9) << c.name;
    }
    EXPECT_EQ(deviceStepRuns, 0);

    // Only four devices are listed, yet 31 loads: an index has to be in range, not connected.
    WriteFile(deviceFile, DeviceFile(31));
    EXPECT_TRUE(LoadChannelDevices(app)) << "31 is the highest index";
    EXPECT_EQ(deviceStepRuns, 1);
}

TEST_F(LockFilesFixture, WithoutMultipleOutputsTheDeviceFileIsNotRead) {
    app.core.opt.AllowMultiMidiOut = false;
    // Set beforehand, because the load must clear the lock even though it returns without reading
    // the file.
    app.core.derived.LockChannelPorts = true;
    WriteFile(deviceFile, DeviceFile(32));  // would be deleted if it were read
    EXPECT_FALSE(LoadChannelDevices(app));
    EXPECT_FALSE(app.core.derived.LockChannelPorts);
    // The index 32 would have had the file moved aside, so its presence shows that it was not
    // opened for loading.
    EXPECT_TRUE(std::filesystem::exists(deviceFile));
    EXPECT_EQ(deviceStepRuns, 0);
}

TEST_F(LockFilesFixture, SwitchingThePortLockOffRemovesTheFile) {
    ASSERT_TRUE(SaveChannelDevices(app));
    EXPECT_TRUE(RemoveChannelDevices(app));
    EXPECT_FALSE(std::filesystem::exists(deviceFile));
    // The wanted result is that no file is there, so a second call succeeds as well.
    EXPECT_TRUE(RemoveChannelDevices(app)) << "nothing left to remove is success";

    // What stands in the file's place and cannot be deleted as a file.
    WriteFile(deviceFile / "inside", "x");
    // The file's path is now a folder with something in it, which cannot be removed as a single
    // file, and the call must report that.
    EXPECT_FALSE(RemoveChannelDevices(app));
    // Without a program folder the bare file name would be taken relative to the current
    // directory, so the call has to refuse before it removes anything.
    App noFolder;
    EXPECT_FALSE(RemoveChannelDevices(noFolder)) << "without a program folder nothing is removed";
}

}  // namespace
}  // namespace zv
