// The channel detail panel on its own: a stacked place in a shown window, a
// recording host, manual timers and recording MIDI outputs.

#include "core/ui/zv_check_button.h"
#include "mixer/ui/channel_detail.h"
#include "mixer/mixer_state.h"
#include "tests/mixer/mixer_panel_fixture.h"
#include "tests/support/fake_time.h"
#include "tests/support/recording_channel_panel_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace zv {
namespace channel_detail_test {

using mixer::ChannelDetailInterface;
using V = std::vector<std::string>;

// Drives one channel detail panel through its handlers and named controls, and checks the widgets,
// the app's mixer and sequencer state, the calls the host recorded and the MIDI that Msgs returns.
// Time passes when a test advances the manual timers: a 200 ms advance brings the panel's refresh,
// 100 ms the drum page's tick. Tests therefore write the state tables first, advance, and then
// read the widgets. Open gives most tests their start, a shown panel on a chosen channel.
class ChannelDetailTest : public test::MixerPanelTest {
protected:
    // Declared before the timers, whose initializer takes it: members are constructed in the order
    // they are declared.
    test::FakeMonotonicClock clock;
    std::shared_ptr<test::ManualTimerService> timers = std::make_shared<test::ManualTimerService>(clock);
    QWidget window;
    // A child of the window, which deletes it; the plain pointer owns nothing.
    QStackedWidget* place = new QStackedWidget(&window);
    test::RecordingChannelPanelHost host;
    std::unique_ptr<ChannelDetailInterface> panel;

    // The manual timers go into the app's services before the panel is constructed, so that a
    // timer started during construction already runs on test time. The recorder is cleared last,
    // which leaves each test with just the messages of its own actions.
    void SetUp() override {
        MixerPanelTest::SetUp();
        app.core.services.timers = timers;
        window.resize(900, 500);
        place->setGeometry(0, 0, 500, 400);
        place->hide();
        host.place = place;
        window.show();
        panel = std::make_unique<ChannelDetailInterface>(app, place, host);
        rec.clear();
    }
    // The panel goes first, while the place, host and app it was built with still exist.
    void TearDown() override { panel.reset(); }

    // Hides the panel before showing it, so that a panel left open by an earlier call still goes
    // through the change from hidden to shown. Tests read the labels right after this call without
    // advancing the timers, so showing has to refresh them by itself.
    void Open(int channel) {
        app.mixer.SelectedChannel = channel;
        panel->UserControl_FirstPage();
        panel->SetVisible(false);
        panel->SetVisible(true);
    }
    // The cast gives null both for a missing control and for one that is not a label. The text
    // returned then names the control, so a comparison fails readably instead of crashing.
    std::string Text(const std::string& name) const {
        auto* l = qobject_cast<QLabel*>(panel->Control(name));
        return l ? l->text().toStdString() : "(no label " + name + ")";
    }
    // Asks for the widget's own hidden flag, not whether it can be seen: a control on a page that
    // is behind another one does not count as hidden. The name must exist, since the pointer is
    // not checked.
    bool Hidden(const std::string& name) const { return panel->Control(name)->isHidden(); }
};

TEST_F(ChannelDetailTest, EveryPageAndNamedControlExists) {
    for (const char* n : {"Frame1", "Frame2", "Frame3", "cmbCh", "LabelTipo", "lblPc", "LabelInstrName", "LabelDevice",
                          "LabelVOLUME", "LabelPAN", "LabelREVERB", "LabelCHORUS", "LabelKey", "LabelChan", "Activer",
                          "CheckNoTranspose", "CmdSolo", "cmdRestore", "CmdClose", "FrameBank", "E_PC", "E_MSB",
                          "E_LSB", "CmdOK", "Discard", "PCTEST", "EditPc", "Family(0)", "Family(27)", "SliderChVol",
                          "SliderKeyCH", "DmKey(1)", "DMkeyTo(8)", "DMdyn(8)", "PrWOld(1)", "PrWNew(8)",
                          "DMfromSelector", "ResetNote", "DrumView", "CmdPrev", "CmdGoUser", "EditFam(11)",
                          "USERPROG(7)", "TextName", "TEXTPCG", "TEXTMSB", "TEXTLSB", "Slider6", "Slider13",
                          "PictureTest", "CmdSaveSound", "cmdExp", "VbkFlat2", "cmdDrumEdit", "vbkFlat1"}) {
        QWidget* w = panel->Control(n);
        // Ends the test at a missing name, because the next line reads through the pointer.
        ASSERT_NE(w, nullptr) << n;
        EXPECT_EQ(w->objectName().toStdString(), n);
    }
}

TEST_F(ChannelDetailTest, PagesComeToTheFrontWithTheirWidthAndHidingPutsTheManagerBack) {
    Open(5);
    EXPECT_EQ(app.mixer.SelectedChannel, 5);
    EXPECT_TRUE(app.mixer.ChannelDetailVisible);
    EXPECT_TRUE(panel->IsPageInFront(PanelPage::ChannelManager));
    panel->CmdDrumEdit_Click();
    EXPECT_TRUE(panel->IsPageInFront(PanelPage::DrumEditing));
    EXPECT_EQ(host.width, mixer::ChannelPanelGeometry().drumWidth);
    panel->CmdGoUser_Click();
    EXPECT_TRUE(panel->IsPageInFront(PanelPage::SoundEditor));
    EXPECT_EQ(panel->PanelState().UserBank, 1);
    EXPECT_EQ(panel->PanelState().UserSlot, 1);
    // Overwrites the recorded width with a marker. If the close set a width, the marker would be
    // gone.
    host.width = -1;
    panel->CmdClose_Click();
    EXPECT_FALSE(panel->Visible());
    EXPECT_FALSE(app.mixer.ChannelDetailVisible);
    EXPECT_TRUE(panel->IsPageInFront(PanelPage::ChannelManager));
    EXPECT_EQ(host.width, -1) << "hiding keeps the width";
    EXPECT_EQ(host.keySinkFocused, 1);
}

TEST_F(ChannelDetailTest, AnOpenerOnAShownPanelKeepsItsPageInFront) {
    Open(2);
    panel->CmdDrumEdit_Click();
    // Hiding would bring the channel manager back to the front, so ShowAgain cannot work by hiding
    // and showing the panel: the drum page would be lost.
    panel->ShowAgain();
    EXPECT_TRUE(panel->Visible());
    EXPECT_TRUE(panel->IsPageInFront(PanelPage::DrumEditing));
    EXPECT_TRUE(app.mixer.ChannelDetailVisible);
}

TEST_F(ChannelDetailTest, TheRefreshShowsProgramBankAndKindOfTheSelectedChannel) {
    // The instrument name is taken from the host's cell text for the channel, which is why the
    // test can choose it freely.
    host.cellTexts[3] = "GRAND PIANO";
    const struct {
        int channel, program, msb;
        const char* pc;
        const char* kind;
        bool envelopeHidden;
    } cases[] = {
        {3, 5, 0, "6 , 0 ,0", "Normal Channel", false},
        {3, 254, 0, "255 , 0 ,0", "USER SOUND", true},
        {10, 130, 0, "131 , 0 ,0", "USER KIT", false},
        {10, 5, 2, "6 , 2 ,0", "Drum Kit", false},
    };
    // The first number in the label is the stored program plus one and the second is the bank MSB:
    // program 5 with MSB 2 reads "6 , 2 ,0". The kind depends on the channel too, as a high
    // program is a user sound on channel 3 but a user kit on channel 10.
    for (const auto& c : cases) {
        s.ChProgram[c.channel] = c.program;
        s.ChBankMsb[c.channel] = static_cast<std::uint8_t>(c.msb);
        Open(c.channel);
        EXPECT_EQ(Text("lblPc"), c.pc) << c.channel << "," << c.program;
        EXPECT_EQ(Text("LabelTipo"), c.kind) << c.channel << "," << c.program;
        EXPECT_EQ(Hidden("SliderCffCh"), c.envelopeHidden) << c.channel << "," << c.program;
        EXPECT_EQ(Hidden("SliderVibDCh"), c.envelopeHidden) << c.channel << "," << c.program;
    }
    // Program 255 shows "Empty" and keeps the instrument name shown before.
    Open(3);
    ASSERT_EQ(Text("LabelInstrName"), "GRAND PIANO");
    // Changes the source of the name as well, so that a refresh which still copied it for program
    // 255 would show up.
    host.cellTexts[3] = "SOMETHING ELSE";
    s.ChProgram[3] = 255;
    Open(3);
    EXPECT_EQ(Text("lblPc"), "Empty");
    EXPECT_EQ(Text("LabelInstrName"), "GRAND PIANO");
    EXPECT_TRUE(Msgs().empty());
}

TEST_F(ChannelDetailTest, TheSynthesizersDrumModeHidesOnlyChannel10sEffectSliders) {
    s.settings.UseZseSynth = true;
    s.settings.DrumEffectMode = 1;
    Open(10);
    EXPECT_TRUE(Hidden("SliderRevCh"));
    EXPECT_TRUE(Hidden("SliderChoCh"));
    EXPECT_EQ(Text("LabelDevice"), "Zavora Synth Engine");
    EXPECT_FALSE(panel->Control("LabelDevice")->isEnabled());
    EXPECT_TRUE(Hidden("SliderVibCh"));
    // Uses the same panel again, so this also checks that sliders hidden for channel 10 come back
    // for another channel.
    Open(9);
    EXPECT_FALSE(Hidden("SliderRevCh"));
    EXPECT_FALSE(Hidden("SliderChoCh"));
}

TEST_F(ChannelDetailTest, TheTickMovesTheSlidersWithTheTablesAndSendsNothing) {
    Open(4);
    for (int i = 0; i < 10; ++i) {
        s.ChPan[4] = 10 + i;
        s.ChUserVolume[4] = 50 + i;
        s.ChTranspose[4] = i - 5;
        // The mute table holds -1 for a muted channel, while the button shows the opposite: 0 when
        // muted and 1 when sounding.
        s.ChMute[4] = static_cast<std::int16_t>(i % 2 ? -1 : 0);
        timers->Advance(200);
        EXPECT_EQ(panel->Fader("SliderPanch")->value(), 10 + i);
        EXPECT_EQ(panel->Fader("SliderChVol")->value(), 50 + i);
        EXPECT_EQ(panel->Fader("SliderKeyCH")->value(), i - 5);
        // The pan label counts from the centre at 64, so a pan of 10 reads -54.
        EXPECT_EQ(Text("LabelPAN"), std::to_string(10 + i - 64));
        EXPECT_EQ(Text("LabelVOLUME"), std::to_string(50 + i) + "%");
        EXPECT_EQ(dynamic_cast<ZvCheckButton*>(panel->Control("Activer"))->Value(), i % 2 ? 0 : 1);
    }
    // A value the slider cannot show leaves it where it was.
    s.ChTranspose[4] = 30;
    timers->Advance(200);
    // The last pass of the loop set 9 - 5 = 4, and 30 does not replace it.
    EXPECT_EQ(panel->Fader("SliderKeyCH")->value(), 4);
    // The refresh moved the sliders many times. None of those moves may be taken for one by the
    // performer, which would send the value out again.
    EXPECT_TRUE(Msgs().empty());
}

TEST_F(ChannelDetailTest, HiddenTheTickKeepsOnlyTheFamilyHighlight) {
    // Selects the channel without Open, so the panel is still hidden when the tick comes.
    app.mixer.SelectedChannel = 2;
    s.ChProgram[2] = 7;
    s.ChPan[2] = 99;
    timers->Advance(200);
    auto* fam0 = qobject_cast<vbkFlat*>(panel->Control("Family(0)"));
    EXPECT_EQ(fam0->BackColor, QColor(255, 255, 255));
    // The highlight fits eight programs to a family: 7 / 8 gives family 0 and 130 / 8 gives family
    // 16, so white has to move from the one button to the other.
    s.ChProgram[2] = 130;
    timers->Advance(200);
    EXPECT_NE(fam0->BackColor, QColor(255, 255, 255));
    EXPECT_EQ(qobject_cast<vbkFlat*>(panel->Control("Family(16)"))->BackColor, QColor(255, 255, 255));
    EXPECT_NE(panel->Fader("SliderPanch")->value(), 99) << "no slider is set while hidden";
}

TEST_F(ChannelDetailTest, HidingTheMixerHidesThePanelWithinOneTick) {
    Open(1);
    host.mixerShown = false;
    timers->Advance(200);
    EXPECT_FALSE(panel->Visible());
    EXPECT_FALSE(app.mixer.ChannelDetailVisible);
}

TEST_F(ChannelDetailTest, ChannelOnOffActsOnTheMouseDownAndTheRefreshOnlyShowsIt) {
    Open(3);
    auto* on = dynamic_cast<ZvCheckButton*>(panel->Control("Activer"));
    // Press and release are sent apart because the press alone toggles. A second toggle on the
    // release would bring the mute back to 0.
    QTest::mousePress(on, Qt::LeftButton);
    QTest::mouseRelease(on, Qt::LeftButton);
    EXPECT_EQ(s.ChMute[3], -1) << "one press, one toggle";
    timers->Advance(200);
    EXPECT_EQ(on->Value(), 0);
    // The tick before this one set the button from the table. Had that counted as a click, the
    // mute would have flipped back by now.
    timers->Advance(200);
    EXPECT_EQ(s.ChMute[3], -1) << "the refresh setting the button does not act";
    // Solo starts from a muted channel 3, so it has to open its own channel as well as mute the
    // others.
    panel->CmdSolo_Click();
    EXPECT_EQ(s.ChMute[3], 0);
    EXPECT_EQ(s.ChMute[4], -1);
}

TEST_F(ChannelDetailTest, AFamilyButtonOpensTheSoundsMenuBelowItAndMarksTheProgramTheUsers) {
    Open(3);
    s.ChProgram[3] = 5;
    panel->Family_Press(2);
    ASSERT_EQ(host.popped.size(), 1u);
    EXPECT_EQ(host.popped[0].menu, "PopSuoni");
    QWidget* b = panel->Control("Family(2)");
    const QPoint at = b->mapTo(b->window(), QPoint(0, 0));
    EXPECT_EQ(host.popped[0].x, at.x());
    EXPECT_EQ(host.popped[0].y, at.y() + 12);
    // Family 2 starts at program 2 * 8 = 16.
    EXPECT_EQ(app.mixer.SoundFamilyOffset, 16);
    EXPECT_EQ(s.ChProgramByUser[3], -1);
    // The program was changed after Open and no tick has run since, so the press has to bring the
    // label up to date.
    EXPECT_EQ(Text("lblPc"), "6 , 0 ,0");
}

TEST_F(ChannelDetailTest, TheProgramBoxSendsOnOkAndNothingOnDiscard) {
    Open(3);
    panel->EditPc_Click();
    EXPECT_FALSE(Hidden("FrameBank"));
    auto* pc = qobject_cast<QLineEdit*>(panel->Control("E_PC"));
    pc->setFocus();
    QApplication::processEvents();
    pc->clear();
    // The box holds the typed 200 down to 128, its highest program number.
    QTest::keyClicks(pc, "200");
    EXPECT_EQ(pc->text(), "128");
    panel->CmdOK_Click();
    // Numbers on the wire start at zero: channel 3 becomes the 2 in B2 and C2, and program 128
    // becomes 7F. The two bank select controllers, 00 and 20, come before the program change,
    // since a MIDI device applies the bank with the next program change.
    EXPECT_EQ(Msgs(), (V{"B2 00 00", "B2 20 00", "C2 7F"}));
    EXPECT_TRUE(Hidden("FrameBank"));
    rec.clear();
    panel->EditPc_Click();
    panel->Discard_Click();
    EXPECT_TRUE(Msgs().empty());
}

TEST_F(ChannelDetailTest, TheDrumPageRescansANewSongOnItsNextTickAndDrawsIt) {
    Open(10);
    panel->CmdDrumEdit_Click();
    SetSong({{0, 0x99, 36, 100}});
    // Raised after the song is replaced; the page's next tick has to notice the new count and scan
    // the notes again.
    song.SongLoadCount.fetch_add(1);
    timers->Advance(100);
    ASSERT_EQ(panel->DrumViewShown().size(), 1u);
    EXPECT_EQ(panel->DrumViewShown()[0].name, app.songset.DrumNoteNames[36]);
    // The song still holds note 36. The view follows the replacement, so the item takes the name
    // of note 38 and another colour.
    panel->DMkeyTo_Click(2, 38);
    timers->Advance(100);
    EXPECT_EQ(panel->DrumViewShown()[0].name, app.songset.DrumNoteNames[38]);
    EXPECT_EQ(panel->DrumViewShown()[0].rgb, 0xFFFF00u);
}

// A drum part of more than 32 notes needs more than the window's four
// columns: the view scrolls to its last name, and the bar sits below the
// eighth row instead of over it.
TEST_F(ChannelDetailTest, ADrumPartOfManyNotesScrollsToItsLastColumn) {
    Open(10);
    panel->CmdDrumEdit_Click();
    QWidget* view = panel->Control("DrumView");
    ASSERT_NE(view, nullptr);
    std::vector<test::Ev> few;
    for (int n = 35; n < 35 + 32; ++n) few.push_back({0, 0x99, n, 100});
    SetSong(few);
    song.SongLoadCount.fetch_add(1);
    timers->Advance(100);
    ASSERT_EQ(panel->DrumViewShown().size(), 32u);
    // 32 notes fill four columns of eight rows. Columns are 120 apart and a name is 114 wide, so
    // the width is 2 + 3 * 120 + 114 = 476.
    EXPECT_EQ(view->width(), 476) << "four columns fit the window";
    EXPECT_EQ(panel->Control("DrumViewScroll")->height(), 88);

    std::vector<test::Ev> all;
    for (int n = 0; n < 128; ++n) all.push_back({0, 0x99, n, 100});
    SetSong(all);
    song.SongLoadCount.fetch_add(1);
    timers->Advance(100);
    ASSERT_EQ(panel->DrumViewShown().size(), 128u);
    const DrumViewItem& last = panel->DrumViewShown().back();
    // 128 notes make 16 columns, so the last one has index 15 and starts at 1802.
    EXPECT_EQ(last.x, 2 + 15 * 120);
    EXPECT_GE(view->width(), last.x + 114) << "the last name lies inside the view";
    auto* area = qobject_cast<QScrollArea*>(panel->Control("DrumViewScroll"));
    ASSERT_NE(area, nullptr);
    // Lets the scroll area handle its pending layout before the bar and the viewport are measured.
    QApplication::processEvents();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_GE(area->viewport()->height(), 88) << "the bar covers no row";
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    const QRect shown(view->mapTo(area->viewport(), QPoint(last.x, last.y)), QSize(114, 11));
    EXPECT_TRUE(area->viewport()->rect().contains(shown)) << "scrolled to the end, the last name shows whole";
}

TEST_F(ChannelDetailTest, AFromNoteClickOnAnotherNoteMakesTheRowNeutralAtOnce) {
    Open(10);
    panel->CmdDrumEdit_Click();
    // Row 2 starts as a real edit, with replacement 40 and level 70. The neutral values below, its
    // own note 36 and level 100, can then come only from the click.
    app.songset.DrumEdits[2] = {36, 40, 70};
    panel->DmKey_Click(1);  // the selector now shows row 1's note
    panel->DmKey_Click(2);
    EXPECT_EQ(app.songset.DrumEdits[2].Replacement, 36);
    EXPECT_EQ(app.songset.DrumEdits[2].Level, 100);
    EXPECT_FALSE(Hidden("DMfromSelector"));
}

TEST_F(ChannelDetailTest, TheSoundEditorsTestFieldAndCtrlKeyPlayOnChannel1) {
    Open(1);
    panel->CmdGoUser_Click();
    QTest::mousePress(panel->Control("PictureTest"), Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseRelease(panel->Control("PictureTest"), Qt::LeftButton, {}, QPoint(100, 40));
    V m = Msgs();
    ASSERT_GE(m.size(), 2u);
    // Counts from the end, so messages sent while the page was opening do not matter.
    EXPECT_EQ(m[m.size() - 2], "90 3E 5A");
    EXPECT_EQ(m.back(), "90 3E 00");
    rec.clear();
    // A held key repeats its key-down, and the second one must not start another note. The key-up
    // carries a different code, 65, and still has to end the note.
    panel->Panel_KeyDown(17);
    panel->Panel_KeyDown(17);
    panel->Panel_KeyUp(65);
    m = Msgs();
    EXPECT_EQ(std::count(m.begin(), m.end(), "90 40 6E"), 1);
    EXPECT_EQ(m.back(), "90 40 00");
    rec.clear();
    panel->CmdDrumEdit_Click();
    panel->Panel_KeyDown(17);
    EXPECT_TRUE(Msgs().empty()) << "Ctrl on the drum page plays nothing";
}

TEST_F(ChannelDetailTest, TheEditorOpenFlagFollowsTheFrontPageOnTheDrumTick) {
    Open(1);
    panel->CmdGoUser_Click();
    // The flag is set by the tick and not by the click, so each page change needs an advance
    // before the flag is read.
    timers->Advance(100);
    EXPECT_TRUE(app.mixer.SoundEditorOpen);
    panel->CmdDrumEdit_Click();
    timers->Advance(100);
    EXPECT_FALSE(app.mixer.SoundEditorOpen);
}

}  // namespace channel_detail_test
}  // namespace zv
