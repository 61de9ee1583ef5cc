// The channel detail panel and the strip's pop-up menus in the running
// program, reached as the performer reaches them: a press on a strip cell
// raises its menu and the item is chosen in it. The panel opens on the page
// of the chosen item for the cell's channel, its controls send on the
// recording port, Solo and "On - Off" mute what they should, the device menu
// moves the channel to another device, Esc and a hidden mixer hide the panel,
// and its program boxes keep the typed digits away from the shortcut keys.

#include "tests/e2e/harness.h"
#include "mixer/mixer_state.h"

#include "platform/midifile/midi_file.h"
#include "sequencer/sequencer.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wmix_panel {

std::string Cell(const char* base, int ch) { return std::string(base) + "(" + std::to_string(ch) + ")"; }

// A control of the channel detail panel (its names repeat elsewhere on the
// window: the master transpose panel has a CmdClose too).
QWidget* Panel(Harness& h, const char* name) {
    QWidget* place = h.Control("ChannelDetailInterface");
    return place ? place->findChild<QWidget*>(name) : nullptr;
}

std::string FrontPage(Harness& h) {
    QWidget* slot = h.Control("ChannelDetailInterface");
    auto* place = qobject_cast<QStackedWidget*>(slot);
    if (!place && slot) place = slot->findChild<QStackedWidget*>();
    return place && place->currentWidget() ? place->currentWidget()->objectName().toStdString() : "";
}

bool PanelShown(Harness& h) { return h.Control("ChannelDetailInterface")->isVisible(); }

// The panel is opened from the mixer strip, which the mixer button shows.
void ShowMixer(Harness& h) {
    if (h.Control("FrameMixer")->isHidden()) h.Click("CheckMixer");
    ASSERT_TRUE(h.Control("FrameMixer")->isVisible());
}

// A press on a strip cell of the channel raises its menu; the item is chosen
// in it. The result says what the menu offered.
Harness::MenuChoice ChooseOnCell(Harness& h, const char* cell, int ch, const std::string& item) {
    auto choice = h.ChooseInNextMenu(item);
    h.ClickWidget(h.Control(Cell(cell, ch)));
    h.RunFor(30);
    return *choice;
}

void ExpectChosen(const Harness::MenuChoice& c, const char* menu, const std::string& item) {
    EXPECT_TRUE(c.shown) << item << ": no menu popped up";
    EXPECT_EQ(c.menu, menu) << item;
    EXPECT_TRUE(c.found) << item << " is not in " << c.menu;
    EXPECT_TRUE(c.enabled) << item << " is disabled";
}

QColor TextColour(Harness& h, const std::string& cell) {
    auto* l = qobject_cast<QLabel*>(h.Control(cell));
    return l ? l->palette().color(QPalette::WindowText) : QColor();
}

TEST(ChannelPanel, TheChannelPopUpsItemsOpenThePanelOnTheirPageForTheCellsChannel) {
    Harness h;
    ShowMixer(h);
    ASSERT_FALSE(PanelShown(h));

    auto c = ChooseOnCell(h, "PCNG", 5, "PopDettagli");
    ExpectChosen(c, "PopVoiceList", "PopDettagli");
    const std::vector<std::string> offered = {"PopDettagli", "PopOnOff",     "PopSolo",          "PopALL",
                                              "PopDrmEdit",  "popSuondEdit", "PopSuoundBankInfo"};
    EXPECT_EQ(c.items, offered);
    EXPECT_EQ(h.mainw().browse().item("PopDettagli")->text().toStdString(), "5 Channel Details");
    ASSERT_TRUE(PanelShown(h));
    EXPECT_EQ(FrontPage(h), "Frame1");
    auto* cmb = qobject_cast<QComboBox*>(Panel(h, "cmbCh"));
    ASSERT_NE(cmb, nullptr);
    EXPECT_EQ(cmb->currentText(), "5");
    // The lyric layout makes room for the panel as wide as its page.
    EXPECT_EQ(h.mainw().shell().controls().at("ChannelDetailInterface").width,
              h.Control("ChannelDetailInterface")->width());
    // While the panel shows, a press on a cell only picks its channel: no
    // menu comes up.
    auto none = h.ChooseInNextMenu("PopDettagli", 300);
    h.ClickWidget(h.Control(Cell("PCNG", 7)));
    h.RunFor(400);
    EXPECT_FALSE(none->shown);
    EXPECT_EQ(cmb->currentText(), "7");
    h.ClickWidget(Panel(h, "CmdClose"));
    EXPECT_FALSE(PanelShown(h));

    c = ChooseOnCell(h, "PCNG", 10, "PopDrmEdit");
    ExpectChosen(c, "PopVoiceList", "PopDrmEdit");
    EXPECT_TRUE(PanelShown(h));
    EXPECT_EQ(FrontPage(h), "Frame2");
    EXPECT_EQ(cmb->currentText(), "10");
    h.ClickWidget(Panel(h, "CmdPrev"));
    EXPECT_EQ(FrontPage(h), "Frame1");
    h.ClickWidget(Panel(h, "CmdClose"));
    ASSERT_FALSE(PanelShown(h));

    c = ChooseOnCell(h, "PCNG", 2, "popSuondEdit");
    ExpectChosen(c, "PopVoiceList", "popSuondEdit");
    EXPECT_TRUE(PanelShown(h));
    EXPECT_EQ(FrontPage(h), "Frame3");

}

// "On - Off" toggles the cell's channel as a click on its volume cell does,
// releasing what sounds on it.
TEST(ChannelPanel, OnOffFromTheChannelMenuMutesAndUnmutesItsChannel) {
    Harness h;
    App& app = h.app();
    ShowMixer(h);
    SendNoteMarked(app.seq, 0x91, 60, 100, 1, 60 + 32, true);
    h.midi().clear();

    auto c = ChooseOnCell(h, "PCNG", 2, "PopOnOff");
    ExpectChosen(c, "PopVoiceList", "PopOnOff");
    EXPECT_EQ(h.midi().messagesTo(h.recorderDevice()), (std::vector<std::string>{"91 3C 00"}));
    EXPECT_EQ(TextColour(h, Cell("PCNG", 2)), QColor(192, 0, 0));
    EXPECT_EQ(TextColour(h, Cell("ChVol", 2)), QColor(192, 0, 0));
    EXPECT_FALSE(PanelShown(h));

    h.midi().clear();
    ExpectChosen(ChooseOnCell(h, "PCNG", 2, "PopOnOff"), "PopVoiceList", "PopOnOff");
    EXPECT_TRUE(h.midi().messagesTo(h.recorderDevice()).empty()) << "unmuting sends nothing";
    EXPECT_EQ(TextColour(h, Cell("PCNG", 2)), QColor(224, 224, 224));
}

// A song that plays notes on channels 1, 3 and 5 in turn for a while.
std::string WriteThreeChannelSong(const std::string& path) {
    std::vector<platform::SmfWriteEvent> ev;
    for (int i = 0; i < 120; ++i) {
        const auto ch = static_cast<uint8_t>((i % 3) * 2);  // 0, 2, 4
        const int64_t t = 60 + i * 60;
        ev.push_back({t, static_cast<uint8_t>(0x90 | ch), 60, 90, {}});
        ev.push_back({t + 50, static_cast<uint8_t>(0x80 | ch), 60, 0, {}});
    }
    std::ofstream(path, std::ios::binary) << platform::WriteSmf(480, {ev});
    return path;
}

TEST(ChannelPanel, SoloFromTheChannelMenuLeavesOnlyItsChannelSounding) {
    QTemporaryDir songs;
    HarnessOptions o;
    o.args = {WriteThreeChannelSong(songs.path().toStdString() + "/three.mid")};
    Harness h(o);
    ShowMixer(h);
    auto channels = [&h](int64_t since) {
        std::vector<int> out;
        for (const auto& n : h.NotesOn())
            if (n.tNs >= since && std::find(out.begin(), out.end(), (n.status & 0x0F) + 1) == out.end())
                out.push_back((n.status & 0x0F) + 1);
        std::sort(out.begin(), out.end());
        return out;
    };
    const int64_t start = Harness::NowNs();
    ASSERT_TRUE(h.RunUntil([&] { return channels(start).size() == 3; }, 5000)) << "the song did not play";

    ExpectChosen(ChooseOnCell(h, "PCNG", 3, "PopSolo"), "PopVoiceList", "PopSolo");
    const int64_t solo = Harness::NowNs();
    h.RunFor(800);
    EXPECT_EQ(channels(solo), (std::vector<int>{3})) << "the other channels' notes stopped";
    EXPECT_EQ(TextColour(h, Cell("PCNG", 1)), QColor(192, 0, 0));
    EXPECT_EQ(TextColour(h, Cell("PCNG", 3)), QColor(224, 224, 224));

    // "All On" brings them back.
    ExpectChosen(ChooseOnCell(h, "PCNG", 3, "PopALL"), "PopVoiceList", "PopALL");
    const int64_t all = Harness::NowNs();
    ASSERT_TRUE(h.RunUntil([&] { return channels(all).size() == 3; }, 3000));
}

TEST(ChannelPanel, ItsVolumeFaderSendsOnTheCellsChannelAndItsButtonsAct) {
    Harness h;
    App& app = h.app();
    ShowMixer(h);
    ExpectChosen(ChooseOnCell(h, "PCNG", 3, "PopDettagli"), "PopVoiceList", "PopDettagli");
    ASSERT_TRUE(PanelShown(h));

    // A click on the volume fader's track near its low end moves it down.
    QWidget* vol = Panel(h, "SliderChVol");
    ASSERT_NE(vol, nullptr);
    h.midi().clear();
    h.ClickWidget(vol, Qt::LeftButton, QPoint(vol->width() / 10, vol->height() / 2));
    h.RunFor(20);
    const auto moved = h.midi().messagesTo(h.recorderDevice());
    ASSERT_FALSE(moved.empty()) << "the fader's move sent nothing";
    for (const std::string& m : moved) EXPECT_EQ(m.substr(0, 6), "B2 07 ") << "CC 7 on channel 3";

    QWidget* pan = Panel(h, "SliderPanch");
    ASSERT_NE(pan, nullptr);
    h.midi().clear();
    QTest::mouseDClick(pan, Qt::LeftButton, {}, QPoint(pan->width() / 2, pan->height() / 2));
    h.RunFor(20);
    const auto m = h.midi().messagesTo(h.recorderDevice());
    EXPECT_NE(std::find(m.begin(), m.end(), "B2 0A 40"), m.end()) << "the pan's reset";

    // Restore at the start of a song that sets the channel's program.
    app.song.EvStatus[1] = 0xC2;
    app.song.EvData1[1] = 0x18;
    app.song.EvTime[1] = 0;
    app.song.EvCount = 1;
    app.seq.SongPos = 0.0;
    h.midi().clear();
    h.ClickWidget(Panel(h, "cmdRestore"));
    const auto r = h.midi().messagesTo(h.recorderDevice());
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.front(), "C2 18");
}

// The device cell's menu moves its channel to the chosen device: the cell
// names it, and the channel's sends go there.
TEST(ChannelPanel, TheDeviceMenuMovesTheCellsChannelToTheChosenDevice) {
    HarnessOptions o;
    o.recorders = 2;
    o.options = [](Settings& s) { s.AllowMultiMidiOut = true; };
    Harness h(o);
    App& app = h.app();
    ShowMixer(h);
    const int second = h.recorderDevice() + 1;
    ASSERT_EQ(MidiOutState(app.seq, second), "OPEN");

    const std::string item = "DeviceNo(" + std::to_string(second + 1) + ")";
    ExpectChosen(ChooseOnCell(h, "DevOut", 6, item), "popDevice", item);
    auto* cell = qobject_cast<QLabel*>(h.Control(Cell("DevOut", 6)));
    ASSERT_NE(cell, nullptr);
    std::string name = app.seq.MidiOutDevices[static_cast<std::size_t>(second + 1)].Name;
    name = name.substr(name.find_first_not_of(' '));
    EXPECT_EQ(cell->text().toStdString(), name.substr(0, 7));
    EXPECT_EQ(qobject_cast<QLabel*>(h.Control(Cell("DevOut", 5)))->text().toStdString(), "-");

    ExpectChosen(ChooseOnCell(h, "PCNG", 6, "PopDettagli"), "PopVoiceList", "PopDettagli");
    QWidget* vol = Panel(h, "SliderChVol");
    h.midi().clear();
    h.ClickWidget(vol, Qt::LeftButton, QPoint(vol->width() / 10, vol->height() / 2));
    h.RunFor(20);
    EXPECT_FALSE(h.midi().messagesTo(second).empty()) << "channel 6 sends on the chosen device";
    EXPECT_TRUE(h.midi().messagesTo(h.recorderDevice()).empty());

    // The default port takes it back.
    h.ClickWidget(Panel(h, "CmdClose"));
    ExpectChosen(ChooseOnCell(h, "DevOut", 6, "Defaultdevice"), "popDevice", "Defaultdevice");
    EXPECT_EQ(cell->text().toStdString(), "-");
}

TEST(ChannelPanel, EscOnTheSoundEditorAndAHiddenMixerHideIt) {
    Harness h;
    App& app = h.app();
    ShowMixer(h);
    ExpectChosen(ChooseOnCell(h, "PCNG", 1, "popSuondEdit"), "PopVoiceList", "popSuondEdit");
    h.RunFor(250);
    ASSERT_TRUE(app.mixer.SoundEditorOpen);
    h.PressKey(Qt::Key_Escape);
    h.RunFor(250);
    EXPECT_FALSE(PanelShown(h));
    EXPECT_FALSE(app.mixer.ChannelDetailVisible);
    EXPECT_EQ(FrontPage(h), "Frame1");
    EXPECT_FALSE(app.mixer.SoundEditorOpen);

    ExpectChosen(ChooseOnCell(h, "PCNG", 1, "PopDettagli"), "PopVoiceList", "PopDettagli");
    ASSERT_TRUE(PanelShown(h));
    h.Click("CheckMixer");
    h.RunFor(250);
    EXPECT_TRUE(h.Control("FrameMixer")->isHidden());
    EXPECT_FALSE(PanelShown(h)) << "one 200 ms tick hides it";
}

TEST(ChannelPanel, DigitsTypedInTheProgramBoxStayThere) {
    Harness h;
    App& app = h.app();
    ShowMixer(h);
    ExpectChosen(ChooseOnCell(h, "PCNG", 1, "PopDettagli"), "PopVoiceList", "PopDettagli");
    h.ClickWidget(Panel(h, "EditPc"));
    auto* box = qobject_cast<QLineEdit*>(Panel(h, "E_PC"));
    ASSERT_NE(box, nullptr);
    // The closed menu may leave the offscreen window inactive, and an
    // inactive window gives no focus to a click.
    h.mainw().activateWindow();
    h.ClickWidget(box);
    ASSERT_TRUE(h.RunUntil([box] { return QApplication::focusWidget() == box; }, 1000));
    EXPECT_TRUE(app.mixer.ChannelTextHasFocus);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "12");
    h.RunFor(250);
    EXPECT_EQ(box->text(), "12");
    EXPECT_EQ(app.seq.ChMute[1], 0);
    EXPECT_EQ(app.seq.ChMute[2], 0);
    h.ClickWidget(h.Control("Picture1"));
    h.RunFor(20);
    EXPECT_FALSE(app.mixer.ChannelTextHasFocus);
}

}  // namespace wmix_panel
}  // namespace zv::e2e
