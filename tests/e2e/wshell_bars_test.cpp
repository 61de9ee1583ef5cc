// The main window's menu bar and bottom bar as a performer meets them: the
// list button opens the song-list menu, the Folder menus open the folder
// lists, the mixer keys show their reminder, and what the bars show reads
// whole and clearly (the song-list name, the Database label after its menu,
// the pre-listen button) at the window sizes a stage laptop has.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "songlists/songlists_state.h"
#include "tests/support/contrast.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>

namespace zv::e2e {
namespace wshell_bars {

// A widget's rectangle in the main window's coordinates.
QRect InWindow(Harness& h, QWidget* w) { return QRect(w->mapTo(&h.mainw(), QPoint(0, 0)), w->size()); }

// How much of a text the label can show at its own font.
bool TextFits(const QLabel* l) {
    // The content rectangle leaves out the label's frame and margins, so a text as wide as the
    // whole widget may still count as cut.
    const QRect room = l->contentsRect();
    // Without word wrap the text is judged by its width alone; its height against the label is not
    // looked at.
    if (!l->wordWrap()) return l->fontMetrics().horizontalAdvance(l->text()) <= room.width();
    // The text is laid out at the label's width in a box 65536 pixels high, so the height that
    // comes back is what the wrapped lines need, not what the label has. The width still has to be
    // compared: one word longer than the line is not broken and sticks out of the box.
    const QRect b = l->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 16), Qt::TextWordWrap, l->text());
    return b.width() <= room.width() && b.height() <= room.height();
}

// The window's own sizes for the layout checks (the smallest is the
// program's minimum window).
const QSize kSizes[] = {{1024, 600}, {1280, 800}, {1920, 1080}};

// Starts a fresh program for one window size and language. The caller owns it, so widgets fetched
// from it must not be used once the returned pointer is gone. The loops build a new one each
// round, which keeps one round's open lists and modes out of the next.
std::unique_ptr<Harness> Sized(QSize s, const std::string& language = "EN",
                               std::shared_ptr<test::ScriptedDialogs> dialogs = nullptr) {
    HarnessOptions o;
    o.options = [](Settings& opt) { opt.WindowMode = 1; };  // a window that takes any size
    o.width = s.width();
    o.height = s.height();
    o.language = language;
    o.dialogs = std::move(dialogs);
    auto h = std::make_unique<Harness>(o);
    // Lets the started program run for 100 ms before a test measures or clicks anything.
    h->RunFor(100);
    return h;
}

TEST(ListButton, OpensTheSongListMenuAndTheChosenListFillsTheGrid) {
    auto h = Sized({1280, 800});
    // The choice is set up before the click because it applies to the next menu that opens. The
    // result it returns is filled in while the click runs, and is read only afterwards.
    auto choice = h->ChooseInNextMenu("PopALLDATABASE");
    h->Click("openList");
    ASSERT_TRUE(choice->shown) << "the list button opened no menu";
    EXPECT_EQ(choice->menu, "PopSngList");
    EXPECT_TRUE(choice->enabled);
    // The list may open some time after the click returns, so the state is polled for up to three
    // seconds instead of being read once.
    EXPECT_TRUE(h->RunUntil([&] { return h->app().lists.CurrentSongList == kWholeDatabase; }, 3000))
        << "the chosen list did not open";
}

TEST(FolderMenus, TheF11AndF12ItemsAskForAFolderAndOpenItAsTheirList) {
    struct Case {
        const char* opener;  // what the performer clicks to open the menu
        const char* item;
        int list;
    };
    // Two menus each offer both folder lists under different item names: PopF11 and popMenuF11
    // must both end in kFolderList1, PopF12 and popMenuF12 in kFolderList2.
    for (const Case c : {Case{"Command8", "PopF11", kFolderList1}, Case{"Command8", "PopF12", kFolderList2},
                         Case{"Label5", "popMenuF11", kFolderList1}, Case{"Label5", "popMenuF12", kFolderList2}}) {
        SCOPED_TRACE(c.item);
        // Declared before the harness, so the folder is deleted only after the program that has
        // its songs listed has ended.
        QTemporaryDir songs;
        const std::string folder = songs.path().toStdString();
        CopyTestFile("midi/twinkle.kar", folder, "one.kar");
        CopyTestFile("midi/test.mid", folder, "two.mid");
        // The test keeps its own share of the dialogs after handing them to the program, so that
        // it can look at the answer queue later.
        auto dialogs = std::make_shared<test::ScriptedDialogs>();
        dialogs->folderAnswers.push_back(folder);
        auto h = Sized({1280, 800}, "EN", dialogs);
        auto choice = h->ChooseInNextMenu(c.item);
        h->Click(c.opener);
        ASSERT_TRUE(choice->found) << "no such item in the menu";
        ASSERT_TRUE(choice->enabled) << "the item is disabled";
        ASSERT_TRUE(h->RunUntil([&] { return h->app().lists.CurrentSongList == c.list; }, 3000));
        // The folder holds just the two files copied above, so two rows show that the grid was
        // filled from this folder.
        EXPECT_EQ(h->app().lists.SongGrid.size(), 2u);
        // The one queued answer is gone only if the program asked for a folder. A list opened from
        // a remembered path would leave it in the queue.
        EXPECT_TRUE(dialogs->folderAnswers.empty()) << "no folder was asked for";
        EXPECT_EQ(c.list == kFolderList1 ? h->app().core.opt.FolderListPath1 : h->app().core.opt.FolderListPath2,
                  folder);
        // Kept in the options file for the next start.
        App fresh;
        // The second App takes over only the paths. Whatever folder it holds after LoadOptions was
        // therefore read from the stored options, not from the running program's memory.
        fresh.core.paths = h->app().core.paths;
        LoadOptions(fresh);
        EXPECT_EQ(c.list == kFolderList1 ? fresh.core.opt.FolderListPath1 : fresh.core.opt.FolderListPath2, folder);
    }
}

TEST(MixerKeys, TheReminderShowsInTheMixerWhileTheModeIsOn) {
    for (const QSize s : kSizes) {
        SCOPED_TRACE(s.width());
        auto h = Sized(s);
        // The cast gives null both when the control is missing and when it is not a label, so the
        // one assertion below covers both.
        auto* reminder = qobject_cast<QLabel*>(h->Control("LabelUseKey"));
        ASSERT_NE(reminder, nullptr);
        h->PressKey(Qt::Key_I, Qt::NoModifier, "i");
        h->RunFor(50);
        // The mode is checked before the label, so a key that was not taken and a reminder that
        // was not shown fail with different messages.
        ASSERT_TRUE(h->app().shell.shortcuts.MixerKeysMode);
        ASSERT_TRUE(reminder->isVisible()) << "the reminder is hidden";
        EXPECT_EQ(reminder->text().toStdString(), "KEYS 1..0,Q..Y for On/Off Channels");
        QWidget* mixer = h->Control("FrameMixer");
        // Both rectangles are brought into window coordinates; the label's own geometry is
        // relative to its parent and could not be compared with the mixer's or the window's.
        const QRect r = InWindow(*h, reminder);
        EXPECT_TRUE(InWindow(*h, mixer).contains(r)) << "outside the mixer";
        EXPECT_TRUE(h->mainw().rect().contains(r)) << "outside the window";
        EXPECT_TRUE(TextFits(reminder));
        // The picture is taken while the reminder is up, and the saved image and the contrast
        // measure both use it, so the artifact shows what was judged.
        const QImage grab = h->Grab();
        SaveArtifact(grab.copy(InWindow(*h, mixer)), "mixer-keys-" + std::to_string(s.width()));
        EXPECT_GE(test::TextContrast(grab, r), 4.5);
        // I again: the mode and the reminder go.
        h->PressKey(Qt::Key_I, Qt::NoModifier, "i");
        h->RunFor(50);
        EXPECT_FALSE(h->app().shell.shortcuts.MixerKeysMode);
        EXPECT_FALSE(reminder->isVisible());
    }
}

TEST(MenuBar, TheDatabaseLabelReadsOnTheBarAfterItsMenuClosed) {
    auto h = Sized({1280, 800});
    auto* label = qobject_cast<QLabel*>(h->Control("LabelDatabase"));
    ASSERT_NE(label, nullptr);
    const QRect r = InWindow(*h, label);
    // The contrast before any menu was opened is the reference for the last check.
    const double before = test::TextContrast(h->Grab(), r);
    // Opened and closed without a choice, twice.
    for (int i = 0; i < 2; ++i) {
        auto choice = h->ChooseInNextMenu("no such item");
        h->Click("LabelDatabase");
        ASSERT_TRUE(choice->shown);
        EXPECT_EQ(choice->menu, "OpenDB");
        h->RunFor(50);
    }
    const QImage after = h->Grab();
    // The saved picture takes in 20 pixels to each side and 4 above and below, to show the label
    // on its bar; the measure keeps to the label itself.
    SaveArtifact(after.copy(r.adjusted(-20, -4, 20, 4)), "database-label-after-menu");
    EXPECT_GE(test::TextContrast(after, r), 4.5);
    // A label that stays readable but keeps a changed look after its menu closes would pass the
    // limit above. This catches it: from 12.0 before, 11.6 after passes and 11.0 fails.
    EXPECT_NEAR(test::TextContrast(after, r), before, 0.5);
}

TEST(SongListLabel, ListNamesShowWholeInEveryLanguageAndSize) {
    for (const char* code : {"IT", "EN", "DE", "FR", "ES"}) {
        for (const QSize s : kSizes) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(s.width()));
            auto h = Sized(s, code);
            auto* lb = qobject_cast<QLabel*>(h->Control("LabelSongListName"));
            ASSERT_NE(lb, nullptr);
            // No list open yet, then the quick list (F10), then the whole
            // database from the list menu.
            std::vector<std::string> shown;
            // Runs once per list state on the same label. A hidden or empty label is passed over
            // without a failure, so shown records which states were really examined.
            auto check = [&] {
                h->RunFor(50);
                if (!lb->isVisible() || lb->text().isEmpty()) return;
                shown.push_back(lb->text().toStdString());
                EXPECT_TRUE(TextFits(lb)) << lb->text().toStdString() << " in " << lb->width() << " px";
                const QRect r = InWindow(*h, lb);
                EXPECT_TRUE(h->mainw().rect().contains(r)) << "outside the window";
                // A font whose size was set in pixels reports a point size of -1 and fails here
                // too.
                EXPECT_GE(lb->font().pointSizeF(), 6.0);
                // These neighbours may be absent or hidden in some states; only those on screen
                // can be covered by the name.
                for (const char* right : {"LabelBars", "LabelType(0)", "labelTitleNext", "LabelInterpreter2"}) {
                    QWidget* n = h->Control(right);
                    if (n && n->isVisible()) {
                        EXPECT_FALSE(r.intersects(InWindow(*h, n))) << "over " << right;
                    }
                }
                const QImage grab = h->Grab();
                // Pictures are kept for the narrowest window only. Their number counts the states
                // in which a name was visible, so "-1" is the first name seen, not necessarily the
                // state before any list was opened.
                if (s.width() == 1024)
                    SaveArtifact(grab.copy(InWindow(*h, h->Control("FrameBottom"))),
                                 "song-list-label-" + std::string(code) + "-" + std::to_string(shown.size()));
                EXPECT_GE(test::TextContrast(grab, r), 4.5);
            };
            check();
            h->PressKey(Qt::Key_F10);
            check();
            auto choice = h->ChooseInNextMenu("PopALLDATABASE");
            h->Click("openList");
            check();
            // Without this, a label that stayed hidden all the way through would pass, since every
            // check would have returned early.
            EXPECT_FALSE(shown.empty()) << "the label never showed a list name";
        }
    }
}

TEST(BottomBar, ThePreListenButtonReadsPre) {
    for (const QSize s : kSizes) {
        SCOPED_TRACE(s.width());
        auto h = Sized(s);
        auto* b = qobject_cast<QAbstractButton*>(h->Control("vbkPrea"));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        const QRect r = InWindow(*h, b);
        EXPECT_TRUE(h->mainw().rect().contains(r));
        SaveArtifact(h->Grab().copy(r.adjusted(-40, -4, 40, 4)), "prelisten-button-" + std::to_string(s.width()));
        // The caption fits inside the button's face.
        const int room = b->width() - 8;  // the flat button's margins
        // With 8 pixels taken off for margins, a button 60 pixels wide leaves 52 for the caption.
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), room) << b->text().toStdString();
        EXPECT_EQ(b->text().toStdString(), "PRE");
        // One pixel is trimmed from each side, so the button's outermost edge does not enter the
        // measure.
        EXPECT_GE(test::TextContrast(h->Grab(), r.adjusted(1, 1, -1, -1)), 4.5);
    }
}

TEST(SubtitlePanel, OpenedFromTheViewMenuEveryCaptionReadsWholeAndUncovered) {
    for (const QSize s : kSizes) {
        SCOPED_TRACE(s.width());
        auto h = Sized(s);
        auto choice = h->ChooseInNextMenu("popSubtitle");
        h->Click("Label11");
        ASSERT_TRUE(choice->enabled);
        QWidget* panel = h->Control("ctrSottotitoli1");
        ASSERT_NE(panel, nullptr);
        // The panel may appear after the menu command has returned, hence the wait; the further
        // 100 ms come before its children's positions are read.
        ASSERT_TRUE(h->RunUntil([&] { return panel->isVisible(); }, 2000)) << "the panel did not open";
        h->RunFor(100);
        const QRect inWindow = InWindow(*h, panel);
        EXPECT_TRUE(h->mainw().rect().contains(inWindow)) << "the panel leaves the window";
        const QImage grab = h->Grab();
        SaveArtifact(grab.copy(inWindow), "subtitle-panel-" + std::to_string(s.width()));
        std::vector<QWidget*> parts;
        // Direct children share the panel's coordinates, so their geometries can be compared with
        // each other and with the panel's rectangle without mapping. Widgets nested deeper are not
        // examined.
        for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w->objectName() != "BarPic") parts.push_back(w);
        for (QWidget* w : parts) {
            auto* l = qobject_cast<QLabel*>(w);
            if (!l || l->text().isEmpty()) continue;
            SCOPED_TRACE(l->objectName().toStdString());
            EXPECT_TRUE(TextFits(l)) << l->text().toStdString();
            EXPECT_TRUE(panel->rect().contains(l->geometry()));
            // Each caption is held against every other visible part, not just other labels, so a
            // button or an empty label lying over it fails as well.
            for (QWidget* other : parts) {
                if (other == w) continue;
                EXPECT_FALSE(l->geometry().intersects(other->geometry())) << other->objectName().toStdString();
            }
            // The one-character marks of the title bar ("-", "x") have too few
            // pixels of one colour for the measure.
            if (l->text().size() > 1) {
                EXPECT_GE(test::TextContrast(grab, InWindow(*h, l)), 4.5);
            }
        }
    }
}

TEST(Bars, EveryVisibleControlLiesInsideUncoveredWithItsCaptionWholeAndReadable) {
    for (const QSize s : kSizes) {
        auto h = Sized(s);
        // One picture, taken before any control is used, serves both bars.
        const QImage grab = h->Grab();
        for (const char* bar : {"FrameStatus", "FrameBottom"}) {
            SCOPED_TRACE(std::string(bar) + " " + std::to_string(s.width()));
            QWidget* frame = h->Control(bar);
            ASSERT_NE(frame, nullptr);
            std::vector<QWidget*> parts;
            for (QWidget* w : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                // The bar's picture and its rules lie under everything.
                const bool under = w->objectName() == "BarPic" || w->objectName().startsWith("Line");
                if (w->isVisible() && !under && !w->geometry().isEmpty()) parts.push_back(w);
            }
            // With no parts left the loop below would check nothing and pass.
            ASSERT_FALSE(parts.empty());
            for (QWidget* w : parts) {
                const std::string name = w->objectName().toStdString();
                const QRect r = InWindow(*h, w);
                EXPECT_TRUE(h->mainw().rect().contains(r)) << name << " leaves the window";
                // Each pair is met from both sides, so one overlap is reported twice with the
                // names swapped.
                for (QWidget* other : parts) {
                    if (other == w) continue;
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << name << " and " << other->objectName().toStdString() << " overlap";
                }
                // A part that is neither label nor button keeps this empty text: it has been
                // checked for position and overlap, and the caption checks are then skipped.
                QString text;
                bool whole = true;
                if (auto* l = qobject_cast<QLabel*>(w)) {
                    text = l->text();
                    whole = TextFits(l);
                } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                    text = b->text();
                    // The flat button centres its caption and draws it past its
                    // margins when it must; the face itself is the limit.
                    whole = b->fontMetrics().horizontalAdvance(text) <= b->width() - 2;
                }
                if (text.isEmpty()) continue;
                EXPECT_TRUE(whole) << name << ": \"" << text.toStdString() << "\" is cut";
                // One-character marks have too few pixels of one colour for the
                // measure; a disabled control's dimmed caption is meant to recede.
                if (text.trimmed().size() > 1 && w->isEnabled()) {
                    // The picture covers the whole window, so the window rectangle r is the right
                    // one here, not the part's own geometry.
                    EXPECT_GE(test::TextContrast(grab, r), 4.5) << name;
                }
            }
        }
    }
}

}  // namespace wshell_bars
}  // namespace zv::e2e
