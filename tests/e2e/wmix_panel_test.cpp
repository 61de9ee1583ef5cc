// The channel detail panel in the running program: the channel pop-up's
// openers show it on their page, its controls send on the recording port,
// Esc and a hidden mixer hide it, and its program boxes keep the typed
// digits away from the shortcut keys.

#include "tests/e2e/harness.h"
#include "mixer/mixer_state.h"

#include "shell/shell.h"
#include "shell/ui/mainw.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <string>

namespace zv::e2e {
namespace wmix_panel {

QWidget* Find(Harness& h, const char* name) { return h.mainw().findChild<QWidget*>(name); }

std::string FrontPage(Harness& h) {
    QWidget* slot = h.Control("ChannelDetailInterface");
    auto* place = qobject_cast<QStackedWidget*>(slot);
    if (!place && slot) place = slot->findChild<QStackedWidget*>();
    return place && place->currentWidget() ? place->currentWidget()->objectName().toStdString() : "";
}

bool PanelShown(Harness& h) { return h.Control("ChannelDetailInterface")->isVisible(); }

// The panel is opened from the mixer strip, which shows with its frame.
void ShowMixer(Harness& h) {
    h.mainw().shell().controls().at("FrameMixer").visible = true;
    h.mainw().PushControls();
}

TEST(ChannelPanel, TheChannelPopUpsItemsOpenThePanelOnTheirPageForTheChosenChannel) {
    Harness h;
    App& app = h.app();
    ShowMixer(h);
    ASSERT_NE(h.Control("ChannelDetailInterface"), nullptr);
    app.mixer.SelectedChannel = 5;
    const struct {
        const char* item;
        const char* page;
    } cases[] = {{"PopDettagli", "Frame1"}, {"PopDrmEdit", "Frame2"}, {"popSuondEdit", "Frame3"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(app.shell.commands.RunItem(c.item)) << c.item;
        h.RunFor(20);
        EXPECT_TRUE(PanelShown(h)) << c.item;
        EXPECT_TRUE(app.mixer.ChannelDetailVisible) << c.item;
        EXPECT_EQ(FrontPage(h), c.page) << c.item;
    }
    auto* cmb = qobject_cast<QComboBox*>(Find(h, "cmbCh"));
    ASSERT_NE(cmb, nullptr);
    EXPECT_EQ(cmb->currentText(), "5");
    // The lyric layout makes room for the panel as wide as its page.
    EXPECT_EQ(h.mainw().shell().controls().at("ChannelDetailInterface").width, h.Control("ChannelDetailInterface")->width());
}

TEST(ChannelPanel, ItsFadersAndButtonsSendOnTheSelectedChannel) {
    Harness h;
    App& app = h.app();
    ShowMixer(h);
    app.mixer.SelectedChannel = 5;
    ASSERT_TRUE(app.shell.commands.RunItem("PopDettagli"));
    h.RunFor(20);
    h.midi().clear();
    QWidget* pan = Find(h, "SliderPanch");
    ASSERT_NE(pan, nullptr);
    QTest::mouseDClick(pan, Qt::LeftButton, {}, QPoint(pan->width() / 2, pan->height() / 2));
    h.RunFor(20);
    const auto m = h.midi().messages();
    EXPECT_NE(std::find(m.begin(), m.end(), "B4 0A 40"), m.end()) << "the pan's reset";
    EXPECT_EQ(app.seq.ChPanByUser[5], -1);

    // Restore at the start of a song that sets the channel's program.
    app.song.EvStatus[1] = 0xC4;
    app.song.EvData1[1] = 0x18;
    app.song.EvTime[1] = 0;
    app.song.EvCount = 1;
    app.seq.SongPos = 0.0;
    h.midi().clear();
    QTest::mouseClick(Find(h, "cmdRestore"), Qt::LeftButton);
    h.RunFor(20);
    const auto r = h.midi().messages();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.front(), "C4 18");
    EXPECT_EQ(app.seq.ChProgram[5], 0x18);
}

TEST(ChannelPanel, EscOnTheSoundEditorAndAHiddenMixerHideIt) {
    Harness h;
    App& app = h.app();
    ShowMixer(h);
    ASSERT_TRUE(app.shell.commands.RunItem("popSuondEdit"));
    h.RunFor(250);
    ASSERT_TRUE(app.mixer.SoundEditorOpen);
    QWidget* sink = h.Control("Picture1");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sink, &esc);
    QKeyEvent escUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sink, &escUp);
    h.RunFor(250);
    EXPECT_FALSE(PanelShown(h));
    EXPECT_FALSE(app.mixer.ChannelDetailVisible);
    EXPECT_EQ(FrontPage(h), "Frame1");
    EXPECT_FALSE(app.mixer.SoundEditorOpen);

    ASSERT_TRUE(app.shell.commands.RunItem("PopDettagli"));
    h.RunFor(20);
    ASSERT_TRUE(PanelShown(h));
    h.mainw().shell().controls().at("FrameMixer").visible = false;
    h.mainw().PushControls();
    h.RunFor(250);
    EXPECT_FALSE(PanelShown(h)) << "one 200 ms tick hides it";
}

TEST(ChannelPanel, DigitsTypedInTheProgramBoxStayThere) {
    Harness h;
    App& app = h.app();
    ShowMixer(h);
    ASSERT_TRUE(app.shell.commands.RunItem("PopDettagli"));
    h.RunFor(20);
    QTest::mouseClick(Find(h, "EditPc"), Qt::LeftButton);
    auto* box = qobject_cast<QLineEdit*>(Find(h, "E_PC"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    h.RunFor(20);
    EXPECT_TRUE(app.mixer.ChannelTextHasFocus);
    box->clear();
    QTest::keyClicks(box, "12");
    h.RunFor(250);
    EXPECT_EQ(box->text(), "12");
    EXPECT_EQ(app.seq.ChMute[1], 0);
    EXPECT_EQ(app.seq.ChMute[2], 0);
    h.Control("Picture1")->setFocus();
    h.RunFor(20);
    EXPECT_FALSE(app.mixer.ChannelTextHasFocus);
}

}  // namespace wmix_panel
}  // namespace zv::e2e
