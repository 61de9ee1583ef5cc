// The lock buttons and what they write, the failure said on the status line,
// and the lock files shown on the mixer once the core has read them.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/lock_files.h"
#include "media/media_state.h"
#include "mixer/lock_view.h"
#include "mixer/locks.h"
#include "sequencer/sequencer_state.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_lock_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace locks_test {

// LockRig puts this text at kUiTextLockSaveFailed in the language table, so finding it among the
// status messages shows that the message was taken from that entry.
const std::string kNotSaved = "The lock settings could not be saved";

// A plain struct as well as a fixture base, so that the table tests can build a fresh folder, App
// and set of logs for each row. The members devices and locks are initialised from dir, so dir
// must stay declared above them.
struct LockRig {
    TempDir dir;
    App app;
    RecordingLockView view;
    std::shared_ptr<RecordingStatus> status = std::make_shared<RecordingStatus>();
    std::filesystem::path devices = dir / kChannelDevicesFileName;
    std::filesystem::path locks = dir / kLockStatesFileName;

    LockRig() {
        app.core.paths.ProgramFolder = dir.path();
        app.core.services.status = status;
        // The table has to reach the index before it is assigned; one past kUiTextLockSaveFailed
        // is just enough.
        app.core.lang.UiText.resize(kUiTextLockSaveFailed + 1);
        app.core.lang.UiText[kUiTextLockSaveFailed] = kNotSaved;
        app.core.opt.AllowMultiMidiOut = true;
    }
    // A program folder that cannot hold files: it is a file itself.
    void FolderThatCannotBeWritten() {
        // Opening a path below a plain file fails whatever the rights of the user running the
        // tests, which a read-only folder would not ensure.
        WriteFile(dir / "plain-file", "x");
        app.core.paths.ProgramFolder = dir / "plain-file";
    }
};

struct Locks : ::testing::Test, LockRig {};

TEST_F(Locks, ThePortLockWritesTheDevicesOfThatMomentAndItsReleaseDeletesThem) {
    // Channels count from 1, so the ports run 1, 2, 0, 1 and so on up to channel 16 with 1.
    // Neighbouring lines differ, which shows up a shifted or missing channel.
    for (int ch = 1; ch <= 16; ++ch) app.seq.ChannelPort[ch] = ch % 3;
    LockButton_Click(app, &view, LockButton::Ports, true);
    EXPECT_TRUE(app.core.derived.LockChannelPorts);
    std::string want;
    // One line for each channel in channel order, the port number alone, with CR LF after the last
    // line too.
    for (int ch = 1; ch <= 16; ++ch) want += std::to_string(ch % 3) + "\r\n";
    EXPECT_EQ(ReadFile(devices), want);

    app.seq.ChannelPort[1] = 5;  // a later change is not written
    EXPECT_EQ(ReadFile(devices), want);

    LockButton_Click(app, &view, LockButton::Ports, false);
    EXPECT_FALSE(app.core.derived.LockChannelPorts);
    EXPECT_FALSE(std::filesystem::exists(devices));
    LockButton_Click(app, &view, LockButton::Ports, false);  // nothing left to delete: no complaint
    EXPECT_TRUE(status->messages.empty());
    // One focus entry for each of the three clicks, the release that found no file included.
    EXPECT_EQ(view.log, (std::vector<std::string>{"Picture1 focus", "Picture1 focus", "Picture1 focus"}));
}

TEST_F(Locks, AFileThatCannotBeWrittenOrDeletedIsSaidAndTheFlagStaysChanged) {
    struct Case {
        const char* name;
        LockButton button;
        bool pressed;
        bool unwritableFolder;
        bool undeletableDevices;
    };
    // In the "port lock off" row a file is written below the devices path, which turns that path
    // into a folder with something in it. The other rows fail on writing, since their program
    // folder is a plain file.
    const Case cases[] = {
        {"port lock on", LockButton::Ports, true, true, false},
        {"port lock off", LockButton::Ports, false, false, true},
        {"volume lock", LockButton::Volume, true, true, false},
        {"cover lock", LockButton::Cover, true, true, false},
    };
    for (const Case& c : cases) {
        // This rig hides the fixture's own members: with a status log that starts empty, the check
        // below can demand exactly one message for each row.
        LockRig r;
        if (c.unwritableFolder) r.FolderThatCannotBeWritten();
        // A folder in the file's place cannot be deleted as a file.
        if (c.undeletableDevices) WriteFile(r.devices / "inside", "x");
        // The port flag starts as the opposite of what the click asks for, so the final check
        // cannot pass on a flag that never moved. The volume and cover rows do not depend on it.
        r.app.core.derived.LockChannelPorts = !c.pressed;
        LockButton_Click(r.app, &r.view, c.button, c.pressed);
        EXPECT_EQ(r.status->messages, (std::vector<std::string>{kNotSaved})) << c.name;
        const bool flag = c.button == LockButton::Ports    ? r.app.core.derived.LockChannelPorts
                          : c.button == LockButton::Volume ? r.app.core.derived.lockFiles.LockVolume
                                                           : r.app.core.derived.lockFiles.LockCover;
        // The flag follows the button even though the file operation failed: the failure is
        // reported, not rolled back.
        EXPECT_EQ(flag, c.pressed) << c.name;
    }
}

TEST_F(Locks, EachOtherButtonRewritesTheWholeLockFileWithTheFadersOfTheMoment) {
    LockFiles& l = app.core.derived.lockFiles;
    // These two values belong to no button pressed here. They must still appear in the file, as
    // its fourth and last lines, because a click writes the whole record and not just its own
    // flag.
    l.CoverSet = 3;
    l.AutoLockKeys = false;
    view.audioFader = 70;
    view.eqFaders = {-3, 0, 5};
    LockButton_Click(app, &view, LockButton::Volume, true);
    LockButton_Click(app, &view, LockButton::Cover, true);
    // The line order is the volume, equaliser and cover flags, the cover set, the audio fader, the
    // three equaliser faders, then AutoLockKeys. The equaliser flag is still #FALSE# but its fader
    // values are written all the same.
    EXPECT_EQ(ReadFile(locks), "#TRUE#\r\n#FALSE#\r\n#TRUE#\r\n3\r\n70\r\n-3\r\n0\r\n5\r\n#FALSE#\r\n");

    // Moved after the first file was written, so 1, 2, 3 in the next file can only come from
    // reading the view again. The audio fader was left alone and stays 70.
    view.eqFaders = {1, 2, 3};
    LockButton_Click(app, &view, LockButton::Eq, true);
    LockButton_Click(app, &view, LockButton::Volume, false);
    EXPECT_EQ(ReadFile(locks), "#FALSE#\r\n#TRUE#\r\n#TRUE#\r\n3\r\n70\r\n1\r\n2\r\n3\r\n#FALSE#\r\n");
    EXPECT_TRUE(status->messages.empty());
}

TEST_F(Locks, TheLoadedLockFileIsShownWithItsValuesHeldInRange) {
    struct Case {
        const char* name;
        int volume;
        std::array<int, 3> eq;
        int coverSet;
        int volumeShown;
        std::array<int, 3> eqShown;
        int coverShown;
    };
    // Volume is held to 0..100 and each equaliser band to -15..15: 250 becomes 100, -40 becomes
    // -15, 16 becomes 15, and 15 stays. A cover set out of range, 11 or -2, falls back to 0 and
    // not to the nearest bound, while -1 is a valid value and is kept.
    const Case cases[] = {
        {"in range", 70, {-3, 0, 5}, 3, 70, {-3, 0, 5}, 3},
        {"beyond every range", 250, {-40, 16, 15}, 11, 100, {-15, 15, 15}, 0},
        {"below", -5, {0, 0, 0}, -2, 0, {0, 0, 0}, 0},
        {"no set chosen", 50, {0, 0, 0}, -1, 50, {0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        LockRig r;
        LockFiles& l = r.app.core.derived.lockFiles;
        l.LockVolume = true;
        l.LockEq = false;
        l.LockCover = true;
        l.AudioVolumeSlider = c.volume;
        l.EqSliders = c.eq;
        l.CoverSet = c.coverSet;
        // With true, setting the cover list also runs its Click. That is where the closing
        // "Picture1 focus" of the expected log comes from.
        ShowLoadedLockStates(r.app, &r.view, true);
        const std::vector<std::string> want = {
            "CheckLockVol pressed",
            "CheckLockEq released",
            "CheckLockCover pressed",
            "SliderAudioVol " + std::to_string(c.volumeShown),
            "SliderEq(0) " + std::to_string(c.eqShown[0]),
            "SliderEq(1) " + std::to_string(c.eqShown[1]),
            "SliderEq(2) " + std::to_string(c.eqShown[2]),
            "ComboCover " + std::to_string(c.coverShown),
            "Picture1 focus",
        };
        EXPECT_EQ(r.view.log, want) << c.name;
        // Both entries of OwnVolume take the held value, so 250 in the file never reaches the
        // media state.
        EXPECT_EQ(r.app.media.OwnVolume[0], c.volumeShown) << c.name;
        EXPECT_EQ(r.app.media.OwnVolume[1], c.volumeShown) << c.name;
        EXPECT_EQ(l.CoverSet, c.coverShown) << c.name << ": the list's Click stored it";
        // The corrected value is also put back into the record, so a later write of the lock file
        // would not carry the bad number on.
        EXPECT_EQ(l.AudioVolumeSlider, c.volumeShown) << c.name;
    }
}

TEST_F(Locks, BeforeTheOutputsOpenTheStoredCoverSetIsOnlyShown) {
    LockFiles& l = app.core.derived.lockFiles;
    l.CoverSet = 3;
    l.LockCover = false;
    ShowLoadedLockStates(app, &view, false);
    // The list entry is the last thing logged: with false the position is set and nothing follows
    // it, whereas the loaded case with true ends in a focus entry.
    EXPECT_EQ(view.log.back(), "ComboCover 3");
    EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "Picture1 focus"), 0) << "no Click ran";
    EXPECT_EQ(app.seq.ChProgramByUser[1], 0) << "nothing applied yet";
}

TEST_F(Locks, ThePortLockButtonFollowsWhetherChannelsMayHaveTheirOwnDevices) {
    struct Case {
        bool allowed, locked;
        std::vector<std::string> log;
    };
    // The option outranks the flag: in the third row the lock is set, yet the button is shown
    // disabled and released.
    const Case cases[] = {
        {true, true, {"CheckLock enabled", "CheckLock pressed"}},
        {true, false, {"CheckLock enabled", "CheckLock released"}},
        {false, true, {"CheckLock disabled", "CheckLock released"}},
        {false, false, {"CheckLock disabled", "CheckLock released"}},
    };
    for (const Case& c : cases) {
        // A view for each row keeps the entries of earlier rows out of the compared log.
        RecordingLockView v;
        app.core.opt.AllowMultiMidiOut = c.allowed;
        app.core.derived.LockChannelPorts = c.locked;
        ShowPortLock(app, &v);
        EXPECT_EQ(v.log, c.log) << c.allowed << c.locked;
    }
}

}  // namespace locks_test
}  // namespace zv::test
