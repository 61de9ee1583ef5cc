// The channel, device and sound menus, the song-list items and the record
// button in the running program: chosen from the menu form's own items, they
// reach the recording MIDI ports and the main window.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "mixer/mixer_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/layout.h"
#include "shell/menu_table.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/toggles.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"
#include "song/song_model.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>

#include <filesystem>

namespace zv::e2e {
namespace wlists {


// The short messages recorded since `from` on one device.
std::vector<std::string> MessagesSince(Harness& h, size_t from, int dev) {
    std::vector<std::string> out;
    const auto& entries = h.midi().entries();
    for (size_t i = from; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (e.kind != platform::MidiRecorder::Kind::Short || e.dev != dev) continue;
        const auto b = h.midi().bytesOf(e);
        out.push_back(platform::MidiRecorder::Hex(b.data(), b.size()));
    }
    return out;
}

struct Rig {
    QTemporaryDir songs;
    std::unique_ptr<Harness> h;
    explicit Rig(int recorders) {
        HarnessOptions o;
        o.args = {CopyTestFile("midi/twinkle.kar", songs.path().toStdString())};
        o.recorders = recorders;
        o.options = [](Settings& s) {
            s.AllowMultiMidiOut = true;
            s.NoteOffMode = 1;
        };
        h = std::make_unique<Harness>(o);
    }
};

TEST(ChannelMenus, SoloDeviceAndBankSoundFromTheMenusReachThePorts) {
    Rig rig(2);
    Harness& h = *rig.h;
    App& app = h.app();
    ASSERT_GT(app.song.EvCount, 0) << "the song did not load";
    if (app.shell.hooks.StopSong) app.shell.hooks.StopSong();
    h.RunFor(100);
    const int dev = h.recorderDevice();
    ASSERT_EQ(MidiOutState(app.seq, dev + 1), "OPEN");

    // The mixer's strip shown, the performer presses channel 5's name cell
    // and picks in its pop-up.
    h.Click("CheckMixer");
    ASSERT_TRUE(h.Control("FrameMixer")->isVisible());
    size_t mark = h.midi().entries().size();
    h.ChooseMenuItemFrom("PopSolo", h.Control("PCNG(5)"));
    EXPECT_EQ(app.mixer.SelectedChannel, 5);
    std::vector<std::string> allOff;
    for (int ch = 0; ch < 16; ++ch)
        allOff.push_back(platform::MidiRecorder::Hex(std::vector<std::uint8_t>{std::uint8_t(0xB0 + ch), 0x78, 0}.data(), 3));
    EXPECT_EQ(MessagesSince(h, mark, dev), allOff);
    for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(app.seq.ChMute[ch], ch == 5 ? 0 : -1) << ch;

    // The bank-info switch shows its check mark on the item.
    h.ChooseMenuItemFrom("PopSuoundBankInfo", h.Control("PCNG(5)"));
    EXPECT_TRUE(h.mainw().browse().item("PopSuoundBankInfo")->isChecked());
    EXPECT_TRUE(app.shell.menus.ShowSoundBankInfo);

    // The second device from the channel's device cell, then a sound of the
    // first family on it from the channel panel's family button.
    for (auto* t : {&app.seq.ChTimbre, &app.seq.ChCutoff, &app.seq.ChAttack, &app.seq.ChRelease, &app.seq.ChDecay,
                    &app.seq.ChModDepth, &app.seq.ChModRate})
        (*t)[5] = 64;
    h.ChooseMenuItemFrom(ArrayName("DeviceNo", dev + 2), h.Control("DevOut(5)"));
    EXPECT_EQ(app.seq.ChannelPort[5], dev + 1);
    EXPECT_EQ(app.seq.ChPortByUser[5], -1);
    h.ChooseMenuItemFrom("PopDettagli", h.Control("PCNG(5)"));
    auto* family = h.mainw().findChild<QWidget*>(QStringLiteral("Family(0)"));
    ASSERT_TRUE(family && family->isVisible()) << "the channel panel shows no first family";
    mark = h.midi().entries().size();
    h.ChooseMenuItemFrom("BankSound(2)", family);
    const std::vector<std::string> sound = {"B4 00 00", "B4 20 00", "C4 02",    "B4 47 40", "B4 4A 40",
                                            "B4 49 40", "B4 48 40", "B4 4B 40", "B4 4D 40", "B4 4C 40"};
    EXPECT_EQ(MessagesSince(h, mark, dev + 1), sound);
    EXPECT_TRUE(MessagesSince(h, mark, dev).empty());

    // Device item 1 is device 0, chosen from the panel's device label.
    h.ChooseMenuItemFrom(ArrayName("DeviceNo", 1), h.mainw().findChild<QWidget*>(QStringLiteral("LabelDevice")));
    EXPECT_EQ(app.seq.ChannelPort[5], 0);
    mark = h.midi().entries().size();
    h.ChooseMenuItemFrom("BankSound(2)", family);
    EXPECT_EQ(MessagesSince(h, mark, 0), sound);
}

TEST(ChannelMenus, TwentyDevicesShowTwentyNamedItems) {
    Rig rig(20);
    Harness& h = *rig.h;
    shell::BrowseW& b = h.mainw().browse();
    for (int d = 1; d <= 32; ++d) {
        QAction* a = b.item(ArrayName("DeviceNo", d));
        ASSERT_NE(a, nullptr) << d;
        EXPECT_EQ(a->isVisible(), d <= 20) << d;
        if (d <= 20) {
            EXPECT_TRUE(a->text().startsWith(QString(" %1: Recorder").arg(d))) << a->text().toStdString();
        }
    }
    // A later sync of the menu states shows the same.
    h.mainw().PushControls();
    EXPECT_TRUE(b.item("DeviceNo(20)")->isVisible());
    EXPECT_FALSE(b.item("DeviceNo(21)")->isVisible());

    // A shorter list offers none of the old devices, and a name is only text.
    std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
    for (int d = 0; d < 3; ++d)
        devs.push_back(std::make_unique<platform::RecordingMidiOut>(h.midi(), d, "Pad&Keys\tNo." + std::to_string(d)));
    InstallMidiOutDevices(h.app().seq, std::move(devs));
    h.mainw().PushControls();
    for (int d = 1; d <= 32; ++d) EXPECT_EQ(b.item(ArrayName("DeviceNo", d))->isVisible(), d <= 3) << d;
    EXPECT_EQ(b.item("DeviceNo(2)")->text().toStdString(), " 2: Pad&&Keys No.1");
}

// The performer's way to the library while a song plays: the menu item's key.
void OpenDatabase(Harness& h) {
    h.mainw().activateWindow();
    h.PressKey(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
}

TEST(DatabaseMenu, OpeningTheDatabaseAsksOnlyWhileASongPlays) {
    Rig rig(1);
    Harness& h = *rig.h;
    App& app = h.app();
    // Playing: the performer answers No, and the song plays on.
    if (!app.shell.hooks.IsAnythingPlaying()) h.Click("vbkPlay");
    ASSERT_TRUE(h.RunUntil([&] { return app.shell.hooks.IsAnythingPlaying(); }, 3000)) << "the song does not play";
    app.lists.CurrentSongList = kQuickList;
    h.boxes().answers.push_back(MsgAnswer::No);
    OpenDatabase(h);
    ASSERT_EQ(h.boxes().shown.size(), 1u);
    EXPECT_EQ(h.boxes().shown[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(app.shell.hooks.IsAnythingPlaying());
    EXPECT_EQ(app.lists.CurrentSongList, kQuickList);

    // Yes: the song stops and the shown list is forgotten.
    h.boxes().answers.push_back(MsgAnswer::Yes);
    OpenDatabase(h);
    ASSERT_EQ(h.boxes().shown.size(), 2u);
    h.RunFor(100);
    EXPECT_FALSE(app.shell.hooks.IsAnythingPlaying());
    EXPECT_EQ(app.lists.CurrentSongList, 0);

    // Nothing playing: no question.
    OpenDatabase(h);
    EXPECT_EQ(h.boxes().shown.size(), 2u);
}

TEST(ListMenus, EveryItemRunsARegisteredCommandOrWaitsForItsOwner) {
    Rig rig(1);
    App& app = rig.h->app();
    for (const MenuItemDef& d : ListMenuTable()) {
        if (d.submenu || d.name == "popDeviceAllowText") continue;
        const std::string command = SplitArrayName(d.name).first;
        if (d.waitsFor.empty()) {
            EXPECT_TRUE(app.shell.commands.Has(command)) << d.name << " has no command";
        } else {
            EXPECT_FALSE(app.shell.commands.Has(command)) << d.name << " is built but still waits for " << d.waitsFor;
        }
    }
}

TEST(ListMenus, ResetExecutedSongsFillsTheQuickListAgain) {
    Rig rig(1);
    Harness& h = *rig.h;
    App& app = h.app();
    const std::string song = rig.songs.filePath("twinkle.kar").toStdString();
    ASSERT_TRUE(AddToQuickList(app.lists, song));
    // F10 shows the quick list; the grid's menu resets the played marks.
    h.PressKey(Qt::Key_F10);
    ASSERT_EQ(app.lists.CurrentSongList, kQuickList);
    h.ChooseMenuItem("PopResetSL");
    EXPECT_EQ(app.lists.CurrentSongList, kQuickList);
    ASSERT_FALSE(app.lists.SongGrid.empty());
    EXPECT_EQ(app.lists.SongGrid[0].File, song);
}

TEST(RecordButton, AHostileTitleRecordsInsideTheExportFolder) {
    Rig rig(1);
    Harness& h = *rig.h;
    App& app = h.app();
    app.play.CurrentSong.Title = "../x/y:z";
    std::filesystem::path named;
    bool stopped = false;
    RecordSteps steps;
    steps.recordFileName = [&](const std::filesystem::path& p) { named = p; };
    steps.stopSong = [&] {
        stopped = true;
        app.shell.hooks.StopSong();
    };
    VbkRecClick(app, h.mainw().shell().controls(), app.play.CurrentSong.Title, steps);
    h.mainw().PushControls();
    const std::filesystem::path folder = std::filesystem::path(h.folder()) / "EXPORTED SONGS";
    EXPECT_EQ(named, folder / "_x_y_z.wav");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(stopped);
    for (const char* panel : {"FrameMixer", "FrameList"}) {
        QWidget* w = h.Control(panel);
        ASSERT_NE(w, nullptr) << panel;
        EXPECT_FALSE(w->isVisible()) << panel;
    }
    // The window does not show a control's enabled state from the table
    // yet; the table holds it for the recording panel, which enables them again.
    EXPECT_FALSE(h.mainw().shell().controls().at("FrameBottom").enabled);
}

}  // namespace wlists
}  // namespace zv::e2e
