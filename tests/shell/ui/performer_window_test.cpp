// The main window as a performer meets it (offscreen, 96 dpi): captions in
// the interface language, the window buttons, the status line on every
// background, nothing covering the song rows' labels, no blank buttons, the
// level meters and the karaoke monitor from the View menu. Each test saves
// its window grabs under the build's artifacts/, named by the test.

#include "zv_paths.h"
#include "core/app.h"
#include "core/language.h"
#include "core/ui/controls.h"
#include "core/ui/pictures_ui.h"
#include "karaoke/display_tick.h"
#include "karaoke/main_display_view.h"
#include "karaoke/ui/display_tick_ui.h"
#include "shell/shell_state.h"
#include "karaoke/ui/kar_monitor.h"
#include "playback/ui/transport_controls.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"
#include "tests/shell/shell_fakes.h"
#include "tests/shell/ui/mainw_fakes.h"
#include "tests/support/contrast.h"
#include "tests/support/fake_services.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zv::shell {
namespace performer_window {

// The grab of a widget saved as artifacts/<name>.png.
QImage Grab(QWidget& w, const std::string& name) {
    const QImage img = w.grab().toImage();
    QDir().mkpath(QStringLiteral(ZV_ARTIFACT_DIR));
    img.save(QStringLiteral(ZV_ARTIFACT_DIR "/") + QString::fromStdString(name) + QStringLiteral(".png"));
    return img;
}

// Joins suite and test name with an underscore, which keeps the saved grabs of different tests
// apart. It works only while a test is running, since current_test_info() is null otherwise.
std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "_" + info->name();
}

// Sends a left press and release straight to the widget at its centre, so the handlers have run
// when this returns and no event loop is needed. It does not look at what lies on top: callers
// that care about that pass the result of childAt().
void Click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// A loaded main window over fake services. Members are destroyed in reverse order, so app and
// fakes outlive the window made from them. log and boxes refer to parts of fakes and must stay
// declared after it.
struct WindowRig {
    App app;
    zv::test::MainwFakes fakes;
    zv::test::CallLog& log = fakes.log;
    std::shared_ptr<zv::test::ScriptedMessageBox> boxes = fakes.boxes;
    std::unique_ptr<Mainw> w;

    explicit WindowRig(const char* language = "EN", int width = 1024, int height = 600, int background = -1) {
        app.core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
        // The default of -1 leaves the option's own colour; 0 is black and a real choice, hence
        // the test for >= 0.
        if (background >= 0) app.core.opt.BackgroundColor = background;
        LoadLanguageStrings(app, language);
        LoadInterfacePictures(app);
        // The window is made only after paths, options, strings and pictures are in place in App,
        // so creation and Load() already work with the settings the test chose.
        w = fakes.MakeMainw(app);
        w->resize(width, height);
        w->show();
        w->Load({});
        ConnectTransportControls(app, *w);
        // Form_Resize() works on the window's control table and PushControls() carries the table
        // to the widgets, so the push comes last; a grab taken before it could show the old
        // layout.
        w->Form_Resize();
        w->PushControls();
    }
    QWidget* c(const std::string& name) { return w->control(name); }
    // Maps a control's rectangle to window coordinates whatever its parent, so that controls
    // sitting in different frames can be compared.
    QRect OnWindow(QWidget* x) { return QRect(x->mapTo(w.get(), QPoint(0, 0)), x->size()); }
    // isVisibleTo() asks whether a button would show with the window, so a button inside a hidden
    // frame is left out even if it is not hidden itself. Buttons without an area are left out too,
    // as they cover nothing.
    std::vector<QAbstractButton*> VisibleButtons() {
        std::vector<QAbstractButton*> out;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(w.get()) && b->width() > 0 && b->height() > 0) out.push_back(b);
        return out;
    }
};

// --- captions ------------------------------------------------------------------------

TEST(PerformerWindow, CaptionsAndToolTipsAreTheInterfaceLanguagesTexts) {
    // One strip per language code, kept beyond the loop because the comparison needs all the
    // windows' pictures after their rigs are gone.
    std::map<std::string, QImage> bars;
    for (const std::string_view code : kLanguageCodes) {
        SCOPED_TRACE(std::string(code));
        WindowRig r(std::string(code).c_str());
        const LanguageState& lang = r.app.core.lang;
        auto label = [&r](const char* n) { return qobject_cast<QLabel*>(r.c(n))->text().toStdString(); };
        auto button = [&r](const char* n) { return qobject_cast<QAbstractButton*>(r.c(n)); };
        EXPECT_EQ(label("Label5"), Ui(lang, 105));
        EXPECT_EQ(label("Label7"), Ui(lang, 106));
        EXPECT_EQ(label("Label11"), Ui(lang, 108));
        EXPECT_EQ(label("LabelRemote"), Ui(lang, 698));
        EXPECT_EQ(label("LabelYouTubeShow"), Ui(lang, 720));
        EXPECT_EQ(button("ButtonBackgr")->text().toStdString(), Ui(lang, 711));
        EXPECT_EQ(button("ButtonBackgr")->toolTip().toStdString(), Ui(lang, 710));
        EXPECT_EQ(button("CmdBacktrack")->text().toStdString(), Ui(lang, 711) + " ON");
        EXPECT_EQ(button("vbkPlay")->toolTip().toStdString(), Ui(lang, 845));
        EXPECT_EQ(button("vbkPause")->toolTip().toStdString(), Ui(lang, 497));
        EXPECT_EQ(button("vbkSTOP")->toolTip().toStdString(), Ui(lang, 846));
        EXPECT_EQ(button("vbkNext")->toolTip().toStdString(), Ui(lang, 847));
        EXPECT_EQ(button("vbkFF")->toolTip().toStdString(), Ui(lang, 848));
        EXPECT_EQ(button("vbkRw")->toolTip().toStdString(), Ui(lang, 849));
        EXPECT_EQ(r.c("LabelClose")->toolTip().toStdString(), Ui(lang, 114));
        // Every caption fits its control.
        for (const char* n : {"Label5", "Label7", "Label11", "LabelDatabase", "LabelExtra", "LabelSongs"}) {
            auto* l = qobject_cast<QLabel*>(r.c(n));
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << n;
        }
        for (const char* n : {"ButtonBackgr", "CmdBacktrack"}) {
            QAbstractButton* b = button(n);
            // The caption must leave 8 pixels of the button free: on a button 80 pixels wide it
            // may take 72 at most.
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 8) << n;
        }
        const QImage img = Grab(*r.w, TestName() + "_" + std::string(code));
        // Only the top 53 rows are kept, so a difference further down the window cannot make two
        // languages pass as different.
        bars[std::string(code)] = img.copy(0, 0, img.width(), 53);
    }
    EXPECT_EQ(bars.at("IT").isNull(), false);
    // The menu bar reads differently in each language.
    EXPECT_NE(bars.at("IT"), bars.at("EN"));
    EXPECT_NE(bars.at("EN"), bars.at("DE"));
    EXPECT_NE(bars.at("DE"), bars.at("FR"));
    EXPECT_NE(bars.at("FR"), bars.at("ES"));
    {
        WindowRig it("IT");
        EXPECT_EQ(qobject_cast<QLabel*>(it.c("Label11"))->text(), QStringLiteral("Visualizzazione"));
    }
}

// --- window buttons --------------------------------------------------------------------

TEST(PerformerWindow, CloseAndMinimiseLabelsAnswerClicks) {
    for (const int width : {1024, 1280}) {
        SCOPED_TRACE(width);
        WindowRig r("EN", width, 720);
        for (const char* n : {"LabelClose", "Labelminimize"}) {
            QWidget* l = r.c(n);
            const QPoint centre = r.OnWindow(l).center();
            // childAt() gives the topmost visible child at a point. Getting the label itself back
            // shows that a real click at its centre would reach it.
            EXPECT_EQ(r.w->childAt(centre), l) << n << " lies under another control";
        }
        Grab(*r.w, TestName() + "_" + std::to_string(width));
        // Minimise.
        Click(r.w->childAt(r.OnWindow(r.c("Labelminimize")).center()));
        // The click went to whatever lies at the label's centre, as the mouse would have it, and
        // must have asked for exactly one minimise.
        EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "MinimizeMainWindow"), 1);
        // Close: the question, then nothing on No and the exit on Yes.
        const std::size_t before = r.boxes->shown.size();
        // The scripted box takes its reply from answers, so the reply has to be set before the
        // click that raises the question.
        r.boxes->answers = {MsgAnswer::No};
        Click(r.w->childAt(r.OnWindow(r.c("LabelClose")).center()));
        ASSERT_EQ(r.boxes->shown.size(), before + 1);
        EXPECT_EQ(r.boxes->shown.back().text, "Confirm to quit?");
        EXPECT_FALSE(r.w->shell().ExitStarted());
        r.boxes->answers = {MsgAnswer::Yes};
        Click(r.w->childAt(r.OnWindow(r.c("LabelClose")).center()));
        EXPECT_TRUE(r.w->shell().ExitStarted());
        // Counted over both clicks on the close label: one entry means that Yes quit the program
        // once and No did not quit it at all.
        EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "QuitApplication"), 1);
    }
}

// --- status line -------------------------------------------------------------------------

double StatusContrast(const QImage& grab, const QRect& line) { return zv::test::TextContrast(grab, line); }

TEST(PerformerWindow, StatusLineReadsOnEveryBackground) {
    WindowRig r;
    auto* picture = qobject_cast<QLabel*>(r.c("ImageCDG"));
    ASSERT_NE(picture, nullptr);
    // A bright picture song: white with yellow and light grey bands.
    QImage bright(1024, 600, QImage::Format_RGB32);
    bright.fill(QColor(250, 250, 250));
    for (int y = 0; y < 600; y += 20)
        for (int x = 0; x < 1024; ++x) bright.setPixelColor(x, y, QColor(250, 240, 120));
    // This pass runs second and paints over part of the first: rows 0, 40, 80 end up grey, while
    // rows 20, 60, 100 stay yellow. Each band is a single pixel row on near white.
    for (int y = 0; y < 600; y += 40)
        for (int x = 0; x < 1024; ++x) bright.setPixelColor(x, y, QColor(200, 200, 200));
    const QImage theme(QString::fromStdString(
        (std::filesystem::path(ZV_SOURCE_DIR) / "res" / "pictures" / "wfs0.png").string()));
    struct Background {
        const char* name;
        QImage picture;  // null: the idle window with its logo
    } backgrounds[] = {{"idle_logo", {}}, {"lyric_background", theme}, {"picture_song", bright}};
    for (const auto& b : backgrounds) {
        SCOPED_TRACE(b.name);
        if (b.picture.isNull()) {
            // The flag is changed in the control table, not on the widget, because the
            // PushControls() below would overwrite a direct change with the table's value.
            r.w->shell().controls().at("ImageCDG").visible = false;
        } else {
            r.w->shell().controls().at("ImageCDG").visible = true;
            picture->setPixmap(QPixmap::fromImage(b.picture));
        }
        r.w->shell().ShowStatusMessage("File Not Found. -/songs/missing.kar");
        r.w->PushControls();
        QWidget* line = r.c("LabelSave");
        ASSERT_FALSE(line->isHidden());
        // Puts the line above its sibling widgets, so the grab measures its text against the
        // background and not something lying over it.
        line->raise();
        const QImage grab = Grab(*r.w, TestName() + "_" + b.name);
        EXPECT_GE(StatusContrast(grab, r.OnWindow(line)), 4.5);
    }
}

TEST(PerformerWindow, LongStatusMessageEndsInAnEllipsis) {
    WindowRig r;
    const std::string longText =
        "File Not Found. -/home/performer/music/karaoke/the long way round/a song with a very long name "
        "that goes on and on (live version).kar";
    r.w->shell().ShowStatusMessage(longText);
    auto* line = qobject_cast<StatusLine*>(r.c("LabelSave"));
    ASSERT_NE(line, nullptr);
    // ShownText() is the text after shortening, so its width can be held against the line's; the
    // full message is looked for in the tool tip instead.
    const QString shown = line->ShownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->width());
    Grab(*r.w, TestName());
    EXPECT_EQ(line->toolTip().toStdString(), longText);
    // A short one is shown whole, with no tool tip.
    r.w->shell().ShowStatusMessage("Not supported file");
    Grab(*r.w, TestName() + "_short");
    EXPECT_EQ(line->ShownText(), QStringLiteral("Not supported file"));
    EXPECT_TRUE(line->toolTip().isEmpty());
}

// --- song rows ---------------------------------------------------------------------------

TEST(PerformerWindow, NoButtonCoversANamedLabel) {
    for (const int width : {1024, 1280, 1400}) {
        SCOPED_TRACE(width);
        WindowRig r("EN", width, 720);
        Grab(*r.w, TestName() + "_" + std::to_string(width));
        for (const char* n : {"labelTitleNext", "LabelBars", "LabelSongListName", "LabelType(0)", "LabelType(1)",
                              "LabelInterpreter2", "LabelAuthor2", "LabelCurrent", "LbList", "LabelKey1",
                              "LblTempo_2", "Labeltonalita2"}) {
            QWidget* label = r.c(n);
            ASSERT_NE(label, nullptr) << n;
            // A hidden label cannot be covered, and its rectangle may overlap a button that takes
            // its place, so only labels on show are compared.
            if (label->isHidden()) continue;
            const QRect at = r.OnWindow(label);
            for (QAbstractButton* b : r.VisibleButtons())
                EXPECT_FALSE(r.OnWindow(b).intersects(at))
                    << b->objectName().toStdString() << " covers " << n;
        }
        // The labels that stretch across the status bar stop short of the
        // labels to their right.
        EXPECT_LT(r.OnWindow(r.c("LbList")).right(), r.OnWindow(r.c("LabelKey1")).left());
        // Strictly less: QRect::right() is the last pixel inside the rectangle, so a label ending
        // at pixel 499 may have a neighbour starting at 500.
        EXPECT_LT(r.OnWindow(r.c("LabelCurrent")).right(), r.OnWindow(r.c("LabelKey2")).left());
        for (const char* row : {"CmdLoc1", "CmdLoc2"})
            EXPECT_EQ(qobject_cast<QAbstractButton*>(r.c(row))->text(), QStringLiteral("1")) << row;
    }
}

TEST(PerformerWindow, SongRowTextReadsOnTheWindowsColour) {
    // Black, white and a dark colour between them: the text has to stand out at both ends of the
    // scale, which no single fixed text colour could do on its own background.
    for (const int colour : {0x000000, 0xFFFFFF, 0x402010}) {
        SCOPED_TRACE(colour);
        WindowRig r("EN", 1024, 600, colour);
        Control& label = r.w->shell().controls().at("LabelInterpreter2");
        // The caption is written to the table and reaches the label with the push below, so the
        // grab has to come after both.
        label.caption = "WWWWWWWWWWWWWWWWWW";
        r.w->PushControls();
        QWidget* rows = r.c("FrameBottom");
        const QImage grab = Grab(*rows, TestName() + "_" + std::to_string(colour));
        const QWidget* l = r.c("LabelInterpreter2");
        // The grab is of FrameBottom alone, so the label's rectangle is taken relative to its
        // parent. OnWindow() would add the frame's offset and measure the wrong part of the
        // picture.
        EXPECT_GE(StatusContrast(grab, l->geometry()), 4.5);
    }
}

TEST(PerformerWindow, TransportButtonsStandOnTheSongRows) {
    WindowRig r;
    QWidget* rows = r.c("FrameBottom");
    for (const char* n : {"vbkPlay", "vbkPause", "vbkSTOP", "vbkNext", "vbkFF", "vbkRw"}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(r.w->shell().controls().has(n));
        auto* b = qobject_cast<QAbstractButton*>(r.c(n));
        ASSERT_NE(b, nullptr);
        // The parent matters because the buttons have to move and hide with the song rows, and
        // because the grab of that frame below should contain them.
        EXPECT_EQ(b->parentWidget(), rows);
        EXPECT_TRUE(b->isVisibleTo(r.w.get()));
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_GE(b->width(), 20);
    }
    Grab(*rows, TestName());
}

TEST(PerformerWindow, EveryVisibleButtonHasAPictureOrCaptionAndATip) {
    struct View {
        const char* name;
        int width;
        const char* frame;  // a frame panel shown on top of the default view
    } views[] = {{"default", 1024, nullptr}, {"wide", 1400, nullptr}, {"list", 1024, "FrameList"},
                 {"mixer", 1024, "FrameMixer"}, {"keypad", 1024, "FrameTablet"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        WindowRig r("EN", v.width, 720);
        if (v.frame) {
            // Showing a panel takes three steps: the flag in the table, the push that makes the
            // widget visible, and the raise that brings it above the default view. The buttons of
            // the panel count as visible only after the push.
            r.w->shell().controls().at(v.frame).visible = true;
            r.w->PushControls();
            r.c(v.frame)->raise();
        }
        const auto buttons = r.VisibleButtons();
        // Without a lower limit, a window that showed no buttons at all would pass the loop below
        // without a single check.
        EXPECT_GE(buttons.size(), 30u);
        for (QAbstractButton* b : buttons) {
            const std::string n = b->objectName().toStdString();
            // The text is trimmed first, so a caption of nothing but spaces counts as blank; an
            // icon alone is enough.
            EXPECT_TRUE(!b->text().trimmed().isEmpty() || !b->icon().isNull()) << n << " is blank";
            EXPECT_FALSE(b->toolTip().isEmpty()) << n << " has no tool tip";
        }
        Grab(*r.w, TestName() + "_" + v.name);
    }
}

// --- meters ------------------------------------------------------------------------------

TEST(PerformerWindow, LevelMetersShowTheDisplayTicksLevels) {
    WindowRig r;
    InstallDisplayTick(*r.w, r.app);
    auto* audio = qobject_cast<ProgressControl*>(r.c("ProgressControl1"));
    auto* midi = qobject_cast<ProgressControl*>(r.c("ProgressControl2"));
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(midi, nullptr);
    // The tick's view is reached through App, so it has to be set by the InstallDisplayTick() call
    // above before any level can be sent.
    ASSERT_NE(r.app.kar.tick.view, nullptr);
    // The two levels differ, so meters wired the wrong way round would show up as 35 and 70
    // swapped.
    r.app.kar.tick.view->SetAudioMeter(70);
    r.app.kar.tick.view->SetMidiMeter(35);
    EXPECT_EQ(audio->Position(), 70);
    EXPECT_EQ(midi->Position(), 35);
    // A later push of the window's table keeps them.
    r.w->PushControls();
    EXPECT_EQ(audio->Position(), 70);
    EXPECT_EQ(midi->Position(), 35);
    Grab(*r.c("FrameBottom"), TestName());
}

// --- karaoke monitor ---------------------------------------------------------------------

TEST(PerformerWindow, ViewMenuOpensTheMonitorBelowTheMenuBar) {
    WindowRig r("EN", 1280, 720);
    // The monitor's place is compared in screen coordinates further down, so the window is put at
    // a known spot first.
    r.w->move(0, 0);
    InstallDisplayTick(*r.w, r.app);
    // The quick icon is not shown at this width.
    EXPECT_TRUE(r.c("quickIco(6)")->isHidden());
    QAction* item = r.w->browse().item("PopKarMon");
    ASSERT_NE(item, nullptr);
    // The item runs its command, registered as the program's wiring does.
    r.app.shell.commands.RegisterPlain("PopKarMon", [&r] { ToggleKarMonitor(*r.w, r.app); });
    item->trigger();
    auto* monitor = r.w->findChild<KarMonitor*>(QStringLiteral("KarMonitor"));
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar with top 24 and
    // height 29 has bottom() 52, and the first free row is 53. That row is then mapped to the
    // screen, since the monitor is a window of its own.
    const int barBottom = r.w->mapToGlobal(QPoint(0, r.c("FrameStatus")->geometry().bottom() + 1)).y();
    EXPECT_GE(monitor->frameGeometry().top(), barBottom);
    // Nothing reserved: the monitor's next-title box stays hidden.
    EXPECT_TRUE(monitor->labelTitleNext().isHidden());
    // The tick handler is called directly, so the title box is brought up to date at once and the
    // test does not wait for a timer.
    monitor->RSTimer1_Tick();
    EXPECT_TRUE(monitor->labelTitleNext().isHidden());
    // The caption STOP stands for no reserved song, so a caption that is not empty is still not
    // enough to show the box.
    r.w->shell().controls().at("labelTitleNext").caption = "STOP";
    monitor->RSTimer1_Tick();
    EXPECT_TRUE(monitor->labelTitleNext().isHidden());
    Grab(*monitor, TestName() + "_monitor");
    // A reserved song shows.
    r.app.core.opt.ShowNextSongOnMonitor = true;
    // The monitor takes the title from the main window's control table, so no push is needed, only
    // the next tick.
    r.w->shell().controls().at("labelTitleNext").caption = "Volare";
    monitor->RSTimer1_Tick();
    EXPECT_FALSE(monitor->labelTitleNext().isHidden());
    // The item closes it again.
    item->trigger();
    // The same command opens and closes: the second trigger hides the monitor found earlier, and
    // the pointer is still used here to ask for its visibility.
    EXPECT_FALSE(monitor->isVisible());
}

}  // namespace performer_window
}  // namespace zv::shell
