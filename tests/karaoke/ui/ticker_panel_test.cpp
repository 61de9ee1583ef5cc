// The subtitle ticker on the karaoke monitor (its strip, timer and layout)
// and the subtitle panel that edits it, with manual timers, scripted
// dialogs and a recording host (10 px a character, 28 pt = 37 px).

#include "karaoke/ui/kar_monitor.h"
#include "karaoke/ui/subtitle_panel.h"
#include "karaoke/ui/ticker_strip.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/subtitle_state.h"
#include "karaoke/ticker.h"
#include "karaoke/ui/chord_bar.h"
#include "tests/support/fake_time.h"
#include "tests/support/recording_monitor_host.h"
#include "tests/support/recording_surface.h"
#include "tests/support/scripted_dialogs.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

#include <memory>

namespace zv::ticker_panel_test {

using surface_test::RecordingSurface;
using surface_test::SurfaceOpKind;

// The main window as the panel's host: the monitor, recorded saves, focus
// returns and toggles.
class RecordingPanelHost : public SubtitlePanelHost {
public:
    // The host keeps a reference to the monitor, so the monitor has to outlive any call the panel
    // makes through it.
    explicit RecordingPanelHost(KarMonitor& m) : monitor(m) {}
    KarMonitor& monitor;
    int saves = 0, focusCalls = 0, toggles = 0;
    // Width, height and visibility as the panel reported them, one entry per PanelChanged call, so
    // the last entry is the panel's latest state.
    std::vector<std::tuple<int, int, bool>> placed;
    KarMonitor& Monitor() override { return monitor; }
    void ToggleMonitor() override { ++toggles; }
    void FocusMain() override { ++focusCalls; }
    void SaveOptions() override { ++saves; }
    void PanelChanged(int w, int h, bool v) override { placed.emplace_back(w, h, v); }
};

// sendEvent delivers both events before it returns and needs no visible window, so hidden widgets
// can be clicked too. The press lists its button as held and the release lists none, as Qt reports
// a real single click. Coordinates are local to the widget, near its top left corner.
void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The monitor and the panel are real; timers, dialogs, the drawing surface and both hosts are
// doubles. Time moves only through timers->Advance, and everything drawn on the ticker ends up in
// strip.ops.
class TickerPanelTest : public ::testing::Test {
protected:
    TickerPanelTest() {
        // The doubles go in before the monitor and the panel are built, so neither can pick up
        // other services while constructing.
        app.core.services.timers = timers;
        app.core.services.dialogs = dialogs;
        // 704 entries make 703 the highest valid index; the four captions below fill the last
        // slots.
        app.core.lang.UiText.resize(704);
        app.core.lang.UiText[700] = "Subtitles / Karaoke monitor";
        app.core.lang.UiText[701] = "Refresh text";
        app.core.lang.UiText[702] = "Enable subtitles";
        app.core.lang.UiText[703] = "Disable subtitles";
        app.core.opt.SubtitleShown = false;
        monitor = std::make_unique<KarMonitor>(app, monitorHost);
        monitor->tickerStrip().SetSurface(&strip);
        // A widget that has not been shown gets no resize event yet, so the layout is run by hand
        // after the size is set.
        monitor->resize(1000, 700);
        monitor->Form_Resize();
        host = std::make_unique<RecordingPanelHost>(*monitor);
        panel = std::make_unique<SubtitlePanel>(app, nullptr);
        panel->SetHost(host.get());
        // This stands for the main window's wiring: closing the ticker on the monitor reaches the
        // panel only through this connection. The panel is the context object, so the connection
        // ends with it.
        QObject::connect(monitor.get(), &KarMonitor::tickerClosed, panel.get(), [this] { panel->HidePanel(); });
    }
    ~TickerPanelTest() override {
        // The panel goes first because it works on the monitor through the host; the monitor goes
        // next, while the surface it draws on still exists.
        panel.reset();
        monitor.reset();
    }
    // The last value is the speed, in tenths of a pixel per tick: 20 moves the text 2 px every 10
    // ms.
    ScrollingBar Bar(const std::string& text, bool show) {
        return ScrollingBar{text, show, platform::FontSpec{"Arial", 28, 0, true}, 0, 0xFFFFFF, 20};
    }
    int Top(const char* name) { return monitor->element(name)->y(); }
    // The 10 ms timer of the ticker, if it runs.
    int TickerTimers() const {
        int n = 0;
        // The comparison adds 1 for each match, so a second ticker timer started by mistake would
        // give 2; timers with other intervals are ignored.
        for (int ms : timers->Intervals()) n += ms == kTickerIntervalMs;
        return n;
    }

    // Members are destroyed in reverse order, so app, the clock and the services declared here
    // outlive the widgets that use them.
    App app;
    test::FakeMonotonicClock clock;
    std::shared_ptr<test::ManualTimerService> timers = std::make_shared<test::ManualTimerService>(clock);
    std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
    test::RecordingMonitorHost monitorHost;
    RecordingSurface strip{1000, 37};
    std::unique_ptr<KarMonitor> monitor;
    std::unique_ptr<RecordingPanelHost> host;
    std::unique_ptr<SubtitlePanel> panel;
};

TEST_F(TickerPanelTest, SwitchingOnPutsTheStripOnTheBottomEdgeAndLiftsTheBarsOffPutsThemBack) {
    // Taken before the strip appears, so the expected places follow from the bar's own height: its
    // top goes from 700 - chordH to 663 - chordH and back.
    const int chordH = monitor->chordFlex().height();
    monitor->SET_SCROLLING_BAR(Bar("Hello", true));
    EXPECT_EQ(app.kar.monitor.SubtitleBarHeight, 37);
    EXPECT_TRUE(monitor->TickerRunning());
    EXPECT_EQ(TickerTimers(), 1);
    const QWidget* s = monitor->element("PictureScrollTxt");
    EXPECT_EQ(s->geometry(), QRect(0, 700 - 37, 1000, 37));
    // isHidden looks at the strip's own state; isVisible would be false here in any case, since
    // the monitor itself is not shown.
    EXPECT_FALSE(s->isHidden());
    EXPECT_EQ(Top("ChordFlex"), 700 - chordH - 37);

    // Again while on: still one timer.
    monitor->SET_SCROLLING_BAR(Bar("Hello", true));
    EXPECT_EQ(TickerTimers(), 1);

    monitor->SET_SCROLLING_BAR(Bar("Hello", false));
    EXPECT_EQ(app.kar.monitor.SubtitleBarHeight, 0);
    EXPECT_FALSE(monitor->TickerRunning());
    EXPECT_TRUE(s->isHidden());
    EXPECT_EQ(Top("ChordFlex"), 700 - chordH);
}

TEST_F(TickerPanelTest, TheTextHoldsItsPlaceWhileTheMonitorIsHidden) {
    monitor->SET_SCROLLING_BAR(Bar("Hello", true));
    monitor->show();
    // Three ticks of 2 px: the position goes from 0 to -6, with one text draw per tick.
    timers->Advance(30);
    EXPECT_FLOAT_EQ(app.kar.subtitle.TickerPos, -6);
    EXPECT_EQ(strip.OpsOf(SurfaceOpKind::TextRect).size(), 3u);
    monitor->hide();
    // Fifty ticks' worth of time; a ticker that kept moving while hidden would be 100 px further
    // on.
    timers->Advance(500);
    EXPECT_FLOAT_EQ(app.kar.subtitle.TickerPos, -6);
    monitor->show();
    timers->Advance(10);
    EXPECT_FLOAT_EQ(app.kar.subtitle.TickerPos, -8);
    // SET_SPEED changes the step only.
    const size_t laid = strip.ops.size();
    // Speed 100 is 10 px a tick, so the next tick goes from -8 to -18. The unchanged log size
    // shows that the call itself draws nothing.
    monitor->SET_SPEED(100);
    EXPECT_EQ(strip.ops.size(), laid);
    timers->Advance(10);
    EXPECT_FLOAT_EQ(app.kar.subtitle.TickerPos, -18);
    monitor->hide();
}

TEST_F(TickerPanelTest, OnOffTogglesOnAPressOfAnyButtonShowsItsCaptionAndSaves) {
    panel->text1().setPlainText("Happy\nhour");
    // The option starts false, so the left press switches on and the right press switches off
    // again.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        const bool was = app.core.opt.SubtitleShown;
        const int saves = host->saves;
        Click(&panel->enableButton(), b);
        EXPECT_EQ(app.core.opt.SubtitleShown, !was);
        EXPECT_EQ(panel->enableButton().text().toStdString(), app.core.opt.SubtitleShown ? "Disable subtitles" : "Enable subtitles");
        EXPECT_EQ(host->saves, saves + 1);
        EXPECT_EQ(monitor->TickerRunning(), app.core.opt.SubtitleShown);
    }
    // The ticker has a single line, so the line break is stored as two spaces.
    EXPECT_EQ(app.core.opt.SubtitleText, "Happy  hour");
    EXPECT_EQ(host->focusCalls, 2);
}

TEST_F(TickerPanelTest, RefreshSendsAndSavesWhileTypingAloneSendsNothing) {
    // Set directly in the options, so nothing has been sent yet when the typing starts.
    app.core.opt.SubtitleShown = true;
    panel->text1().setPlainText("Typed");
    EXPECT_NE(app.core.opt.SubtitleText, "Typed");
    panel->CmdRfsh_Click();
    EXPECT_EQ(app.core.opt.SubtitleText, "Typed");
    EXPECT_TRUE(app.core.opt.SubtitleShown);
    EXPECT_EQ(host->saves, 1);
    EXPECT_EQ(host->focusCalls, 1);
}

TEST_F(TickerPanelTest, ColoursSendWithoutSavingAndACancelChangesNothing) {
    app.core.opt.SubtitleShown = true;
    // Answers are used in order, one per dialog; nullopt is a cancel. The first has a top byte
    // that must be dropped: 0x2233FF44 is stored as 0x33FF44.
    dialogs->colorAnswers = {0x2233FF44, std::nullopt, 0x00AA00};
    panel->CmdSubCol_Click();
    EXPECT_EQ(app.core.opt.SubtitleBackColor, 0x33FF44);
    EXPECT_EQ(strip.backgroundColor, 0x33FF44u);
    // Emptied so that the check after the cancel also proves that nothing was redrawn.
    strip.ClearLog();
    panel->CmbSubFore_Click();   // cancelled
    EXPECT_EQ(app.core.opt.SubtitleForeColor, 0xFFFFFF);
    EXPECT_TRUE(strip.ops.empty());
    panel->CmbSubFore_Click();
    EXPECT_EQ(app.core.opt.SubtitleForeColor, 0x00AA00);
    EXPECT_EQ(app.kar.subtitle.StripForeColor, 0x00AA00u);
    EXPECT_EQ(host->saves, 0);
}

TEST_F(TickerPanelTest, FontIsKeptTo72PointsStoredAndSavedACancelChangesNothing) {
    FontChoice big;
    big.name = "DejaVu Sans";
    big.size = 96;
    big.italic = true;
    // The cancel comes first, so the defaults can be checked before the 96 point choice is cut to
    // 72.
    dialogs->fontAnswers = {std::nullopt, big};
    panel->cmdFont_Click();
    EXPECT_EQ(app.core.opt.SubtitleFontName, "Arial");
    EXPECT_EQ(host->saves, 0);
    panel->cmdFont_Click();
    EXPECT_EQ(app.core.opt.SubtitleFontName, "DejaVu Sans");
    EXPECT_EQ(app.core.opt.SubtitleFontSize, 72);
    EXPECT_TRUE(app.core.opt.SubtitleFontItalic);
    EXPECT_DOUBLE_EQ(strip.Font().pointSize, 72);
    EXPECT_EQ(host->saves, 1);
    // The dialog opens on the current font, not on an empty choice.
    EXPECT_EQ(dialogs->fontStarts.at(0).name, "Arial");
}

TEST_F(TickerPanelTest, SliderSetsSpeedLabelAndStepWithoutSaving) {
    panel->slider().setValue(73);
    EXPECT_EQ(app.core.opt.SubtitleSpeed, 73);
    EXPECT_EQ(panel->speedLabel().text(), "73");
    // The step is a tenth of the speed and keeps its fraction: 73 gives 7.3 px a tick.
    EXPECT_FLOAT_EQ(app.kar.subtitle.TickerStep, 7.3f);
    EXPECT_EQ(host->saves, 0);
}

TEST_F(TickerPanelTest, FoldUnfoldAndCloseSave) {
    panel->show();
    // Read after show, so a save made while showing would not be counted against the fold, unfold
    // and close below.
    const int before = host->saves;
    panel->Labelminimize_Click();
    EXPECT_EQ(panel->size(), QSize(488, 21));
    EXPECT_FALSE(panel->maximizeSymbol().isHidden());
    EXPECT_TRUE(panel->minimizeSymbol().isHidden());
    panel->LabelMaximize_Click();
    EXPECT_EQ(panel->size(), QSize(488, 193));
    EXPECT_TRUE(panel->maximizeSymbol().isHidden());
    EXPECT_FALSE(panel->minimizeSymbol().isHidden());
    EXPECT_EQ(host->saves, before + 2);
    panel->LabelClose_Click();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(host->saves, before + 3);
    EXPECT_EQ(std::get<2>(host->placed.back()), false);
}

TEST_F(TickerPanelTest, ShownPanelTakesTheSettingsAndStartsAnEnabledTicker) {
    app.core.opt.SubtitleShown = true;
    app.core.opt.SubtitleText = "Καλησπέρα 🎤 & more";
    app.core.opt.SubtitleSpeed = 45;
    panel->show();
    EXPECT_EQ(panel->text1().toPlainText().toStdString(), "Καλησπέρα 🎤 & more");
    EXPECT_EQ(panel->slider().value(), 45);
    EXPECT_EQ(panel->speedLabel().text(), "45");
    EXPECT_EQ(panel->enableButton().text(), "Disable subtitles");
    EXPECT_TRUE(monitor->TickerRunning());
    // Filling the controls and starting the ticker must not write an altered text back; the Greek,
    // the emoji and the ampersand all have to survive.
    EXPECT_EQ(app.core.opt.SubtitleText, "Καλησπέρα 🎤 & more");
    panel->hide();
}

TEST_F(TickerPanelTest, TheTextBoxHoldsTheFocusFlagWhileItHasTheKeyboard) {
    // The events are sent by hand, so the test does not depend on the window system giving the box
    // real focus.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&panel->text1(), &in);
    EXPECT_TRUE(app.kar.subtitle.SubtitleTextHasFocus);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&panel->text1(), &out);
    EXPECT_FALSE(app.kar.subtitle.SubtitleTextHasFocus);
}

TEST_F(TickerPanelTest, CloseImageSwitchesTheTickerOffAndSavesEvenWithThePanelHidden) {
    monitor->SET_SCROLLING_BAR(Bar("Hello", true));
    ASSERT_TRUE(panel->isHidden());
    Click(&monitor->tickerStrip().imageClose());
    EXPECT_FALSE(app.core.opt.SubtitleShown);
    EXPECT_FALSE(monitor->TickerRunning());
    EXPECT_EQ(app.kar.monitor.SubtitleBarHeight, 0);
    // Only the panel was given this host, so the save shows that the click travelled through
    // tickerClosed to the hidden panel.
    EXPECT_EQ(host->saves, 1);
}

TEST_F(TickerPanelTest, StartUpStartsTheTickerFromTheSavedSettings) {
    app.core.opt.SubtitleText = "From the file";
    app.core.opt.SubtitleFontSize = 20;
    app.core.opt.SubtitleShown = true;
    // The panel is never shown here, so the settings have to come from the options; the last check
    // makes sure the text box does not overwrite the saved text.
    panel->SHOW_SUBTITLE();
    EXPECT_TRUE(monitor->TickerRunning());
    EXPECT_TRUE(monitor->isHidden());
    EXPECT_DOUBLE_EQ(app.kar.subtitle.SubtitleFont.pointSize, 20);
    EXPECT_EQ(app.core.opt.SubtitleText, "From the file");
}

}  // namespace zv::ticker_panel_test
