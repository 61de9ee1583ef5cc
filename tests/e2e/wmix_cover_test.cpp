// The mixer's locks, cover sets, master transposition and name tables in
// the running program: the lock files brought back at start, the lock
// buttons writing them, a cover set chosen in the list and at every song
// load, the Tools menu's master transpose reaching the next load, and the
// name tables rebuilt by an options apply. The bytes on the recording port
// and the files in the program folder show it.

#include "tests/e2e/harness.h"

#include "core/lock_files.h"
#include "media/media_state.h"
#include "mixer/mixer_state.h"
#include "platform/midifile/midi_file.h"
#include "song/song_load.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wmix_cover {

namespace fs = std::filesystem;

const std::vector<std::string> kRock = {"C0 02", "C1 21", "C2 02", "C3 1D", "C4 1F", "C5 1A", "C6 5A", "C7 30",
                                        "C8 1C", "C9 10", "CA 1D", "CB 1C", "CC 02", "CD 53", "CE 12", "CF 00"};

void WriteText(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A short song: channel 1 program 5, then a few notes.
std::string WriteSong(const std::string& path) {
    std::vector<platform::SmfWriteEvent> ev;
    ev.push_back({0, 0xC0, 5, 0, {}});
    for (int i = 0; i < 8; ++i) {
        ev.push_back({static_cast<int64_t>(240 + i * 240), 0x90, static_cast<uint8_t>(60 + i), 90, {}});
        ev.push_back({static_cast<int64_t>(360 + i * 240), 0x80, static_cast<uint8_t>(60 + i), 0, {}});
    }
    std::ofstream(path, std::ios::binary) << platform::WriteSmf(480, {ev});
    return path;
}

// How often each message went out.
long Count(Harness& h, const std::string& hex) {
    const auto m = h.midi().messages();
    return std::count(m.begin(), m.end(), hex);
}

// The program changes that went out, in order.
std::vector<std::string> ProgramChanges(Harness& h) {
    std::vector<std::string> out;
    for (const std::string& m : h.midi().messages())
        if (m.size() == 5 && m[0] == 'C') out.push_back(m);
    return out;
}

bool Pressed(Harness& h, const char* name) {
    auto* b = qobject_cast<QAbstractButton*>(h.Control(name));
    return b && b->isChecked();
}

QComboBox* Cover(Harness& h) { return qobject_cast<QComboBox*>(h.Control("ComboCover")); }

// The performer's choice in a drop-down list: a click opens it and a click
// on the entry chooses it.
void ChooseInList(Harness& h, QComboBox* combo, int index) {
    h.ClickWidget(combo);
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(h.RunUntil([view] { return view->isVisible(); }, 2000)) << "the list did not open";
    // The release of the click that opened the list chooses nothing; a later
    // click does.
    h.RunFor(QApplication::doubleClickInterval() + 50);
    const QRect entry = view->visualRect(view->model()->index(index, 0));
    ASSERT_TRUE(view->viewport()->rect().contains(entry.center())) << "entry " << index << " is not shown";
    QTest::mouseMove(view->viewport(), entry.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
    h.RunFor(20);
    EXPECT_FALSE(view->isVisible());
}

void NoWiringGaps(Harness& h) {
    for (const auto& e : h.app().core.debug.Entries()) EXPECT_NE(e.where, "Wiring") << e.message;
}

TEST(MixerLocks, TheLockFilesComeBackOnTheMixerAtStart) {
    HarnessOptions o;
    o.options = [](Settings& s) { s.AllowMultiMidiOut = true; };
    o.prepareFolder = [](const std::string& folder) {
        WriteText(fs::path(folder) / kLockStatesFileName,
                  "#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n3\r\n70\r\n-3\r\n0\r\n5\r\n#FALSE#\r\n");
        std::string ports;
        for (int ch = 1; ch <= 16; ++ch) ports += "0\r\n";
        WriteText(fs::path(folder) / kChannelDevicesFileName, ports);
    };
    Harness h(o);
    App& app = h.app();
    NoWiringGaps(h);

    for (const char* b : {"CheckLockVol", "CheckLockEq", "CheckLockCover", "CheckLock"})
        EXPECT_TRUE(Pressed(h, b)) << b;
    EXPECT_TRUE(h.Control("CheckLock")->isEnabled());
    EXPECT_TRUE(app.core.derived.LockChannelPorts);
    EXPECT_EQ(app.media.OwnVolume[0], 70);
    EXPECT_EQ(app.media.OwnVolume[1], 70);
    EXPECT_EQ(qobject_cast<QSlider*>(h.Control("SliderAudioVol"))->value(), 70);
    EXPECT_EQ(qobject_cast<QSlider*>(h.Control("SliderEq(0)"))->value(), -3);
    EXPECT_EQ(qobject_cast<QSlider*>(h.Control("SliderEq(2)"))->value(), 5);

    EXPECT_EQ(Cover(h)->currentText().toStdString(), "Rock");
    for (const std::string& m : kRock) EXPECT_EQ(Count(h, m), 1) << m << ": the stored set is sent once";
    EXPECT_EQ(app.core.derived.lockFiles.CoverSet, 3);
}

// The device file read at start puts each channel's device in its strip
// cell, though the strip is made after the file is read.
TEST(MixerLocks, TheLockedDevicesShowInTheStripCellsAtStart) {
    HarnessOptions o;
    o.options = [](Settings& s) { s.AllowMultiMidiOut = true; };
    o.prepareFolder = [](const std::string& folder) {
        std::string ports;
        for (int ch = 1; ch <= 16; ++ch) ports += (ch == 2 ? "20" : "0") + std::string("\r\n");
        WriteText(fs::path(folder) / kChannelDevicesFileName, ports);
    };
    Harness h(o);
    App& app = h.app();
    NoWiringGaps(h);
    ASSERT_TRUE(app.core.derived.LockChannelPorts);
    ASSERT_GE(app.seq.MidiOutCount, 1);
    ASSERT_LT(app.seq.MidiOutCount, 21);
    auto cell = [&](int ch) {
        auto* l = qobject_cast<QLabel*>(h.Control("DevOut(" + std::to_string(ch) + ")"));
        return l ? l->text().toStdString() : std::string("<no cell>");
    };
    std::string first = app.seq.MidiOutDevices[1].Name;
    first = first.substr(first.find_first_not_of(' '));
    for (int ch : {1, 3, 16}) EXPECT_EQ(cell(ch), first.substr(0, 7)) << ch;
    // A device missing now keeps its number.
    EXPECT_EQ(cell(2), "21: ?");
}

TEST(MixerLocks, TheButtonsWriteTheirFilesAndTheListReorchestratesTheSong) {
    HarnessOptions o;
    o.options = [](Settings& s) { s.AllowMultiMidiOut = true; };
    Harness h(o);
    App& app = h.app();
    const fs::path folder = h.folder();
    NoWiringGaps(h);
    EXPECT_FALSE(Pressed(h, "CheckLock"));
    EXPECT_TRUE(h.Control("CheckLock")->isEnabled());

    h.Click("CheckLock");
    EXPECT_TRUE(app.core.derived.LockChannelPorts);
    // The positions, then each one's device name.
    std::string ports, names;
    for (int ch = 1; ch <= 16; ++ch) {
        ports += std::to_string(app.seq.ChannelPort[ch].load()) + "\r\n";
        names += "\"" + app.seq.outs.deviceName(app.seq.ChannelPort[ch].load()) + "\"\r\n";
    }
    EXPECT_EQ(ReadText(folder / kChannelDevicesFileName), ports + names);
    h.Click("CheckLock");
    EXPECT_FALSE(fs::exists(folder / kChannelDevicesFileName));

    // A choice in the list, as the performer makes it.
    h.midi().clear();
    QComboBox* cover = Cover(h);
    ASSERT_EQ(cover->count(), 11);
    ChooseInList(h, cover, 3);
    EXPECT_EQ(h.midi().messages(), kRock);
    EXPECT_EQ(app.core.derived.lockFiles.CoverSet, 3);
    EXPECT_TRUE(app.seq.ChProgramByUser[10] != 0);

    // The cover lock stores the set with the present faders.
    h.Click("CheckLockCover");
    EXPECT_TRUE(Pressed(h, "CheckLockCover"));
    const std::string locks = ReadText(folder / kLockStatesFileName);
    EXPECT_EQ(locks.substr(0, 26), "#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n") << locks;
    EXPECT_NE(locks.find("\r\n3\r\n"), std::string::npos) << locks;

    // Locked, a song load sends the set again before the song's own set-up;
    // the list keeps showing it.
    QTemporaryDir songs;
    const std::string song = WriteSong(songs.path().toStdString() + "/cover.mid");
    h.midi().clear();
    LoadSong(app, song, true, false);
    EXPECT_EQ(ProgramChanges(h), kRock) << "a load-only sends the set and no other program";
    EXPECT_EQ(cover->currentText().toStdString(), "Rock");

    // A full load: the set goes out before the channels' initial settings,
    // which send a user-chosen program once more with its bank.
    ChooseInList(h, cover, 4);
    h.midi().clear();
    LoadSong(app, song, false, false);
    const std::vector<std::string> dance = {"C0 07", "C1 26", "C2 02", "C3 51", "C4 52", "C5 58", "C6 5A", "C7 33",
                                            "C8 36", "C9 19", "CA 04", "CB 1C", "CC 02", "CD 53", "CE 50", "CF 02"};
    const auto sent = h.midi().messages();
    ASSERT_GE(sent.size(), dance.size());
    const auto first = std::find(sent.begin(), sent.end(), "C0 07");
    ASSERT_NE(first, sent.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 16), dance);
    EXPECT_GE(Count(h, "C3 51"), 2) << "the initial settings send the locked set a second time";
    EXPECT_EQ(cover->currentText().toStdString(), "Dance");

    // Unlocked, the next load returns to the song's own programs: nothing sent.
    h.Click("CheckLockCover");
    h.midi().clear();
    LoadSong(app, song, true, false);
    EXPECT_TRUE(ProgramChanges(h).empty());
    EXPECT_EQ(app.core.derived.lockFiles.CoverSet, 0);
    EXPECT_EQ(cover->currentText().toStdString(), "Normal style");
}

TEST(MixerLocks, WithoutDevicesOfTheirOwnThePortLockIsReleasedAndDisabled) {
    HarnessOptions o;
    o.options = [](Settings& s) { s.AllowMultiMidiOut = false; };
    o.prepareFolder = [](const std::string& folder) {
        std::string ports;
        for (int ch = 1; ch <= 16; ++ch) ports += "0\r\n";
        WriteText(fs::path(folder) / kChannelDevicesFileName, ports);
    };
    Harness h(o);
    EXPECT_FALSE(Pressed(h, "CheckLock"));
    EXPECT_FALSE(h.Control("CheckLock")->isEnabled());
    EXPECT_FALSE(h.app().core.derived.LockChannelPorts);
}

TEST(MasterTranspose, TheToolsMenuPanelShiftsTheNextLoadAndItsCloseRemovesIt) {
    Harness h;
    App& app = h.app();
    auto tools = h.ChooseInNextMenu("PopMasterTone");
    h.Click("Label7");
    EXPECT_EQ(tools->menu, "PopStrumenti");
    ASSERT_TRUE(tools->found && tools->enabled);
    QWidget* place = h.Control("ExtendedIntf1");
    ASSERT_TRUE(place && place->isVisible());
    auto* up = place->findChild<QAbstractButton*>("ButtonToneP");
    ASSERT_NE(up, nullptr);
    h.ClickWidget(up);
    h.ClickWidget(up);
    EXPECT_EQ(place->findChild<QLabel*>("labelTonalita")->text().toStdString(), "2");
    EXPECT_NE(qobject_cast<QLabel*>(h.Control("labelTonalita"))->text().toStdString(), "2")
        << "the main window's own key label is another control";

    QTemporaryDir songs;
    LoadSong(app, WriteSong(songs.path().toStdString() + "/key.mid"), false, false);
    EXPECT_EQ(app.seq.SongTranspose.load(), 2) << "a song without stored settings loads at the master key";

    h.ClickWidget(place->findChild<QAbstractButton*>("CmdClose"));
    EXPECT_EQ(app.seq.settings.MasterTranspose.load(), 0);
    EXPECT_EQ(h.StatusText(), "MasterTranspose Removed");
    EXPECT_FALSE(place->isVisible());
}

TEST(NameTables, StartUpBuildsThemAndAnOptionsApplyRebuildsThem) {
    Harness h;
    App& app = h.app();
    auto padded = [](const std::string& s) { return s + std::string(24 - s.size(), ' '); };
    EXPECT_EQ(app.mixer.SoundNames.InstrumentNames[0], padded("GRAND PIANO"));
    EXPECT_EQ(app.mixer.SoundNames.DrumKitNames[2], padded("* UNKNOWN KIT"));
    EXPECT_EQ(app.mixer.KeySignatureNames[250][1], "Eb m");

    app.core.opt.XlightDrm = true;
    ASSERT_TRUE(SaveOptions(app));
    ApplyDisplayOptions(app);
    EXPECT_EQ(app.mixer.SoundNames.DrumKitNames[2], padded("R'N B SET"));
    EXPECT_EQ(Cover(h)->count(), 11) << "the list is filled again";

    app.core.opt.XlightDrm = false;
    ASSERT_TRUE(SaveOptions(app));
    ApplyDisplayOptions(app);
    EXPECT_EQ(app.mixer.SoundNames.DrumKitNames[2], padded("* UNKNOWN KIT"));
    NoWiringGaps(h);
}

}  // namespace wmix_cover
}  // namespace zv::e2e
