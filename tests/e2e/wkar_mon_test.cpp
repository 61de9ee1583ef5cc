// The monitor's other styles, the subtitle ticker and the clone monitor in
// the running program: each monitor style sings twinkle on the opened
// monitor, the ticker started at start-up scrolls along the monitor's bottom
// edge, the View menu shows the subtitle panel, and the clone opened with
// Ctrl+J mirrors the main window and hands keys back to it.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/subtitle_state.h"
#include "karaoke/ui/clone_monitor.h"
#include "karaoke/ui/kar_monitor.h"
#include "karaoke/ui/subtitle_panel.h"
#include "karaoke/ui/ticker_strip.h"
#include "sequencer/sequencer_state.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"
#include "song/song_model.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace zv::e2e {
namespace wkar_mon {

// Runs twinkle in a live copy of the program and checks what the karaoke monitor, ticker, subtitle
// panel and clone window then show. Each test builds a Song, which starts a Harness on its own
// copy of the file with the settings the test hands in. The test then acts through menu items or
// key events and must let the program run with RunFor or RunUntil before it looks. Results are
// read twice over where possible: from the App state and from the pixels of a grabbed widget.
struct Song {
    // Declared before the harness, so it is destroyed after it: the song's folder outlives the
    // program that plays from it.
    QTemporaryDir songs;
    std::unique_ptr<Harness> h;
    explicit Song(std::function<void(Settings&)> options = {}) {
        HarnessOptions o;
        o.args = {CopyTestFile("midi/twinkle.kar", songs.path().toStdString())};
        o.options = std::move(options);
        h = std::make_unique<Harness>(o);
    }
    // Waits up to two seconds for both the widget and the KarMonVisible flag to say the monitor is
    // open. Gives null when the widget is not found or the wait runs out, so callers assert on the
    // result before using it.
    KarMonitor* OpenMonitor() {
        h->ChooseMenuItem("PopKarMon");
        auto* m = h->mainw().findChild<KarMonitor*>("KarMonitor");
        if (!m) return nullptr;
        const bool open =
            h->RunUntil([&] { return m->isVisible() && h->app().kar.monitor.KarMonVisible; }, 2000);
        return open ? m : nullptr;
    }
};

TEST(MonitorStyles, EachStyleSingsTwinkleOnTheOpenedMonitor) {
    for (int style : {1, 3, 4}) {
        Song s([style](Settings& o) { o.KarMonStyle = style; });
        App& app = s.h->app();
        ASSERT_GT(app.song.EvCount, 0);
        KarMonitor* m = s.OpenMonitor();
        ASSERT_NE(m, nullptr) << "style " << style;
        const QRgb sung = FromOptionColour(app.core.opt.KarSungColor[0]);
        // Kept outside the wait so that the grab which first held the sung colour is the same one
        // saved and measured below.
        QImage seen;
        ASSERT_TRUE(s.h->RunUntil(
            [&] {
                seen = m->grab().toImage();
                return CountColour(seen, sung) > 0;
            },
            12000))
            << "style " << style << " never sang";
        SaveArtifact(seen, "wkar_mon_style" + std::to_string(style));
        QRect box;
        CountColour(seen, sung, &box);
        const auto& rows = app.kar.monitor.MonRowRect;
        switch (style) {
            case 1:   // the current line on row 2
                EXPECT_EQ(app.kar.monitor.MonTextPos[0].Top, rows[2].top);
                // Sung pixels may start up to four pixels above the row: with a row top of 200, a
                // box top of 196 passes and 195 fails.
                EXPECT_GE(box.top(), rows[2].top - 4);
                break;
            case 3:   // a page of four with its preview
                EXPECT_EQ(app.kar.monitor.MonTextPos[0].Top, rows[1].top);
                // The line must hold at least three characters, since substr throws when its start
                // lies past the end.
                EXPECT_EQ(app.kar.monitor.MonPageLines[4].substr(app.kar.monitor.MonPageLines[4].size() - 3), "...");
                break;
            case 4:   // one line from row 1 with its preview
                EXPECT_FALSE(app.kar.monitor.ZoomText.empty());
                EXPECT_EQ(app.kar.monitor.MonTextPos[0].Top, rows[1].top);
                EXPECT_GE(box.top(), rows[1].top - 4);
                break;
        }
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(app.core.debug.Entries().empty()) << app.core.debug.Entries().front().where << ": " << app.core.debug.Entries().front().message;
    }
}

TEST(Ticker, StartedAtStartUpItScrollsAlongTheMonitorsBottomEdge) {
    Song s([](Settings& o) {
        o.SubtitleShown = true;
        o.SubtitleText = "Happy hour && more";
        // Red is in the low byte: 0x00FFFF has red 255, green 255 and blue 0, the qRgb(255, 255,
        // 0) counted below.
        o.SubtitleForeColor = 0x00FFFF;   // yellow
        o.SubtitleBackColor = 0x400000;
    });
    App& app = s.h->app();
    auto* made = s.h->mainw().findChild<KarMonitor*>("KarMonitor");
    ASSERT_NE(made, nullptr) << "start-up did not make the monitor for the ticker";
    // The ticker needs its monitor before anyone opens it, so the widget exists and runs while
    // still hidden.
    EXPECT_TRUE(made->isHidden());
    EXPECT_TRUE(made->TickerRunning());
    // The position falls as the text moves left, so a later reading must be smaller.
    const float before = app.kar.subtitle.TickerPos;
    KarMonitor* m = s.OpenMonitor();
    ASSERT_NE(m, nullptr);
    s.h->RunFor(400);
    EXPECT_LT(app.kar.subtitle.TickerPos, before);
    const QWidget* strip = m->element("PictureScrollTxt");
    ASSERT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->y() + strip->height(), m->height());
    EXPECT_EQ(strip->height(), app.kar.monitor.SubtitleBarHeight);
    // Let the text come in from the right, then look at it.
    ASSERT_TRUE(s.h->RunUntil(
        [&] { return CountColour(m->grab().toImage(), qRgb(255, 255, 0)) > 50; }, 15000))
        << "the ticker text never showed";
    SaveArtifact(m->grab().toImage(), "wkar_mon_ticker");
}

TEST(SubtitlePanel, TheViewItemShowsThePanelAndTheTextBoxHoldsTheKeys) {
    Song s;
    App& app = s.h->app();
    QAction* item = s.h->mainw().browse().item("popSubtitle");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    s.h->ChooseMenuItem("popSubtitle");
    auto* panel = qobject_cast<SubtitlePanel*>(s.h->Control("ctrSottotitoli1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // Set by hand in place of real focus, so this tests how the keys obey the flag, not how the
    // box sets it.
    app.kar.subtitle.SubtitleTextHasFocus = true;
    const int key = app.seq.SongTranspose.load();
    QTest::keyClick(&s.h->mainw(), Qt::Key_Plus, Qt::KeypadModifier);
    s.h->RunFor(50);
    EXPECT_EQ(app.seq.SongTranspose.load(), key) << "a key reached the shortcuts while the box had it";
    app.kar.subtitle.SubtitleTextHasFocus = false;
    // The same key with the flag cleared must transpose, which proves that the unchanged value
    // above came from the flag and not from a dead key path.
    QTest::keyClick(&s.h->mainw(), Qt::Key_Plus, Qt::KeypadModifier);
    s.h->RunFor(50);
    EXPECT_EQ(app.seq.SongTranspose.load(), key + 1);
}

TEST(CloneMonitor, CtrlJOpensAMirrorOfTheMainWindowAndKeysStillWork) {
    Song s;
    App& app = s.h->app();
    QTest::keyClick(&s.h->mainw(), Qt::Key_J, Qt::ControlModifier);
    s.h->RunFor(50);
    auto* clone = s.h->mainw().findChild<CloneMonitor*>("CloneMonitor");
    ASSERT_NE(clone, nullptr) << "Ctrl+J: no clone";
    EXPECT_TRUE(clone->isVisible());
    EXPECT_TRUE(app.shell.menuItems.at("PopCloneMonitor").checked);
    EXPECT_TRUE(app.shell.menuItems.at("PopCloneMonitorScrn").checked);
    // Matches the size the main window's picture is scaled to, so the same coordinates can be
    // compared in both.
    clone->resize(960, 540);
    ASSERT_TRUE(s.h->RunUntil([&] { return !clone->frame().isNull(); }, 2000));
    s.h->RunFor(300);
    const QImage mirror = clone->grab().toImage();
    SaveArtifact(mirror, "wkar_mon_clone");
    // The main window's own pixels, scaled: the same colour at the same place.
    const QImage main = s.h->mainw().grab().toImage().scaled(960, 540);
    // The steps give 13 rows of 24 points, 312 in all; more than 234 of them must match.
    int same = 0, looked = 0;
    for (int y = 20; y < 540; y += 40)
        for (int x = 20; x < 960; x += 40) {
            ++looked;
            const QColor a(main.pixel(x, y)), b(mirror.pixel(x, y));
            // The three channel differences are summed: 20, 20 and 19 make 59 and match, while 20
            // each make 60 and do not. The slack allows for scaling and for the two grabs being
            // taken at different moments.
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60) ++same;
        }
    EXPECT_GT(same, looked * 3 / 4);

    // Focus given to the clone goes back to the key sink; a shortcut key
    // typed there then has its effect.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    // Sent straight to the widget, so the test does not depend on the window system moving the
    // focus.
    QApplication::sendEvent(clone, &in);
    s.h->RunFor(20);
    QWidget* sink = s.h->Control("Picture1");
    ASSERT_NE(sink, nullptr);
    // focusWidget is null when no widget of the program has the focus; the key sink then takes the
    // key.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : sink;
    EXPECT_NE(target->window(), clone) << "the clone kept the keyboard";
    const int key = app.seq.SongTranspose.load();
    QTest::keyClick(target, Qt::Key_Plus, Qt::KeypadModifier);
    s.h->RunFor(20);
    EXPECT_EQ(app.seq.SongTranspose.load(), key + 1);

    // The clone was opened by key, yet this item closes it, and the checks on both menu items must
    // clear together.
    s.h->ChooseMenuItem("PopCloneMonitorScrn");
    s.h->RunFor(50);
    // A null result means the clone is no longer among the main window's children, which hiding it
    // would not achieve.
    EXPECT_EQ(s.h->mainw().findChild<CloneMonitor*>("CloneMonitor"), nullptr);
    EXPECT_FALSE(app.shell.menuItems.at("PopCloneMonitor").checked);
    EXPECT_FALSE(app.shell.menuItems.at("PopCloneMonitorScrn").checked);
}

}  // namespace wkar_mon
}  // namespace zv::e2e
