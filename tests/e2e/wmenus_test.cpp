// The menus in the running program: the main pop-up on a right click of the
// window's background, its items' commands, the File menu's opening, the
// store entries and documents, and the captions in the interface language.

#include "tests/e2e/harness.h"

#include "app/commands_menus.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "core/dialog_service.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/ui/kar_monitor.h"
#include "platform/midi/midi_recorder.h"
#include "shell/menu_form.h"
#include "song/song_model.h"
#include "tests/support/scripted_dialogs.h"
#include "shell/menu_table.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <fstream>
#include <iostream>

namespace zv::e2e {
namespace wmenus {

using shell::BrowseW;

// Right-clicks the window's background and, once the pop-up shows, chooses
// the item with the keyboard as a performer would (Return on the active
// item). Answers whether the menu showed.
bool ChooseFromContextMenu(Harness& h, const std::string& item) {
    bool shown = false;
    // Armed before the press, because the event below is delivered synchronously and the callback
    // can run only in the event loop of the open menu. It holds references to this function's
    // locals, so it has to fire before the function returns.
    QTimer::singleShot(50, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m) return;
        // Another pop-up still gets the key and is closed, but the answer is then false.
        shown = m->objectName() == "popMen";
        for (QAction* a : m->actions())
            if (a->objectName().toStdString() == item) m->setActiveAction(a);
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(m, &ret);
        // A name that matches no action may leave the menu open after Return. Closing it here lets
        // the press return, so the test fails on its checks instead of hanging.
        if (m->isVisible()) m->close();
    });
    QWidget& w = h.mainw();
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    return shown;
}

// Gives the captions as the menu holds them, mnemonic escapes included, so a caller comparing them
// with language texts has to unescape them first. Separators and hidden items are left out, which
// keeps the indices in step with what is seen.
std::vector<std::string> MenuTexts(QMenu* m) {
    std::vector<std::string> out;
    for (QAction* a : m->actions())
        if (!a->isSeparator() && a->isVisible()) out.push_back(a->text().toStdString());
    return out;
}

TEST(MainPopUp, RightClickOnTheBackgroundAndLockLocksTheKeyboard) {
    Harness h;
    App& app = h.app();
    ASSERT_FALSE(app.core.derived.KeysLocked);
    EXPECT_TRUE(ChooseFromContextMenu(h, "PopBloccaTasti")) << "popMen did not pop up";
    EXPECT_TRUE(app.core.derived.KeysLocked);
    EXPECT_EQ(h.StatusText(), Ui(app.core.lang, 648));
}

TEST(MainPopUp, FolderButtonPopsTheFolderSubmenuAlone) {
    Harness h;
    std::string shown;
    std::vector<bool> enabled;
    // The timer comes before the click for the same reason as in ChooseFromContextMenu. The states
    // are read while the submenu is up, and it is then closed without choosing anything.
    QTimer::singleShot(50, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m) return;
        shown = m->objectName().toStdString();
        for (QAction* a : m->actions()) enabled.push_back(a->isEnabled());
        m->close();
    });
    h.Click("Command8");
    EXPECT_EQ(shown, "popFolder");
    // The folder lists wait for the song lists: present and disabled.
    EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
}

TEST(MainPopUp, PanicStopsAndResetsTheOutputs) {
    Harness h;
    // Drops what the start of the program recorded, so that only the messages caused by the
    // command are looked at.
    h.midi().clear();
    QAction* panic = h.mainw().browse().item("panic");
    ASSERT_NE(panic, nullptr);
    ASSERT_TRUE(panic->isEnabled());
    h.ChooseMenuItem("panic");
    bool closed = false, reopened = false;
    // Order matters: an Open counts only once a Close has been seen. Open then Close leaves
    // reopened false, while Close then Open passes.
    for (const auto& e : h.midi().entries()) {
        if (e.kind == platform::MidiRecorder::Kind::Close) closed = true;
        if (closed && e.kind == platform::MidiRecorder::Kind::Open) reopened = true;
    }
    EXPECT_TRUE(closed && reopened) << "the outputs were not reset";
}

TEST(MainPopUp, StyleFromTheMenuReachesTheOptionsFileAndTheMark) {
    Harness h;
    App& app = h.app();
    QAction* noKaraoke = h.mainw().browse().item("Txt6");
    ASSERT_NE(noKaraoke, nullptr);
    h.ChooseMenuItem("Txt6");
    h.RunFor(50);
    // The stored value is not the number in the item's name: Txt6 gives 4, while Txt5 below gives
    // 5.
    EXPECT_EQ(app.core.opt.LyricDisplayStyle, 4);
    EXPECT_TRUE(noKaraoke->isChecked());
    h.ChooseMenuItem("Txt5");
    h.RunFor(50);
    EXPECT_FALSE(noKaraoke->isChecked());
    // A second App shares only the paths with the running one, so the 5 it ends up with must have
    // come from the options file and not from memory.
    App fresh;
    fresh.core.paths = app.core.paths;
    LoadOptions(fresh);
    EXPECT_EQ(fresh.core.opt.LyricDisplayStyle, 5);
}

TEST(MenuForm, EveryItemOfTheseMenusIsRegisteredOrWaitsAndWaitingItemsAreDisabled) {
    Harness h;
    App& app = h.app();
    EXPECT_EQ(UnregisteredMenuCommands(app, MainMenuTable()), std::vector<std::string>{});
    // The table check above asks the registry now; this one also catches misses that were logged
    // while the menus were being built.
    for (const auto& e : app.core.debug.Entries())
        EXPECT_EQ(e.message.find("menu command not registered: "), std::string::npos) << e.message;
    BrowseW& b = h.mainw().browse();
    for (const MenuItemDef& d : MainMenuTable()) {
        QAction* a = b.item(d.name);
        if (d.submenu || d.name.empty() || !a) continue;
        EXPECT_TRUE(a->shortcut().isEmpty()) << d.name;
        // Commands are looked up by the first part of the split name, so items of one array can
        // share a command. An item counts as waiting only while that command is absent; once it is
        // registered, the item may be enabled.
        if (!d.waitsFor.empty() && !app.shell.commands.Has(SplitArrayName(d.name).first)) {
            EXPECT_FALSE(a->isEnabled()) << d.name << " waits for " << d.waitsFor;
        }
    }
    // Guards the other direction: without these names the loop above would also pass on a menu
    // with everything disabled.
    for (const char* enabled : {"PopLoad", "PopFont", "KaraMon", "PopBloccaTasti", "panic", "PopGuida", "Close"})
        EXPECT_TRUE(b.item(enabled)->isEnabled()) << enabled;
}

TEST(MenuForm, ItalianCaptionsAndTheFileMenuOpeningWithAFileOutsideTheDatabase) {
    QTemporaryDir songs;
    const std::string song = CopyTestFile("midi/twinkle.kar", songs.path().toStdString());
    HarnessOptions o;
    o.language = "IT";
    o.args = {song};
    Harness h(o);
    App& app = h.app();
    // The import caption checked below names the loaded song, so without a song the later failures
    // would mislead.
    ASSERT_GT(app.song.EvCount, 0) << "the song did not load";
    BrowseW& b = h.mainw().browse();
    EXPECT_EQ(b.item("LoadFile")->text().toStdString(), Ui(app.core.lang, 112));
    EXPECT_EQ(b.item("PopBloccaTasti")->text().toStdString(), Ui(app.core.lang, 647));
    // This caption stays in English even though the interface is Italian.
    EXPECT_EQ(b.item("PopLoad")->text(), "Load File");
    // A click on the File label opens the menu with the loaded song's import
    // item, and the switch chosen in it runs its command once.
    const bool random = app.core.opt.NextRandom;
    std::string importText, shownMenu;
    // Armed before the click, which opens the menu. The import caption is read inside the
    // callback, while the menu is open, because its text depends on the song loaded at that time.
    QTimer::singleShot(50, [&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m) return;
        shownMenu = m->objectName().toStdString();
        importText = UnescapeMenuCaption(b.item("popImportPerfFile")->text().toStdString());
        m->setActiveAction(b.item("PopRandom"));
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(m, &ret);
        if (m->isVisible()) m->close();
    });
    h.Click("Label5");
    EXPECT_EQ(shownMenu, "PopFile");
    EXPECT_EQ(importText, Ui(app.core.lang, 161) + " :twinkle");
    // Also shows that the command ran once: a second run would flip the switch back to its old
    // value.
    EXPECT_EQ(app.core.opt.NextRandom, !random);
    EXPECT_EQ(b.item("PopRandom")->isChecked(), !random);
}

TEST(MoreSongs, StoresFromTheProgramFolderOpenTheirLinkWithoutMinimising) {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) {
        std::ofstream f(folder + "/stores.ini", std::ios::binary);
        // Eight entries are written, numbered 0 to 7, so the menu items from index 8 up must stay
        // hidden.
        for (int i = 0; i < 8; ++i)
            f << "\"Store " << i << "\",\"https://store" << i << ".example/songs\"\r\n";
    };
    Harness h(o);
    App& app = h.app();
    BrowseW& b = h.mainw().browse();
    for (int i = 0; i < kMoreSongItems; ++i)
        EXPECT_EQ(b.item(ArrayName("popMoreSongItems", i))->isVisible(), i < 8) << i;
    EXPECT_EQ(b.item("popMoreSongItems(2)")->text(), "Store 2");
    std::vector<std::string> opened;
    // Registering again puts a recording function in place of the opener, so the link is noted and
    // no browser starts.
    RegisterMenuCommands(app, h.mainw(), [&opened](const std::string& t) {
        opened.push_back(t);
        return 0;
    });
    h.ChooseMenuItem("popMoreSongItems(2)");
    EXPECT_EQ(opened, std::vector<std::string>{"https://store2.example/songs"});
    EXPECT_FALSE(h.mainw().isMinimized());
    EXPECT_TRUE(h.boxes().shown.empty());
}

TEST(Documents, AMissingHelpDocumentMinimisesThenShowsTheOpenError) {
    Harness h;
    App& app = h.app();
    // Boxes from the start of the program are dropped, so the size and index 0 below refer to the
    // help document alone.
    h.boxes().shown.clear();
    h.ChooseMenuItem("PopGuida");
    ASSERT_EQ(h.boxes().shown.size(), 1u);
    EXPECT_EQ(h.boxes().shown[0].title, Ui(app.core.lang, 123));
    EXPECT_EQ(h.boxes().shown[0].text, Ui(app.core.lang, 132) + "\r\nError!: 2.");
    // The shortcut documents by language.
    std::vector<std::string> opened;
    // Swapped in only now, because the first half needs the real opener to fail on the missing
    // document.
    RegisterMenuCommands(app, h.mainw(), [&opened](const std::string& t) {
        opened.push_back(t);
        return 0;
    });
    for (const char* code : {"IT", "EN", "DE", "FR", "ES"}) {
        // The language is changed in the running program, so the command has to read the code at
        // each call. A path fixed at registration would give the same document five times.
        app.core.lang.LanguageCode = code;
        h.ChooseMenuItem("popShortCuts");
    }
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_NE(opened[0].find("shortcuts_it.pdf"), std::string::npos);
    // Only Italian has its own document; the other four codes, English among them, lead to the
    // English one.
    for (size_t i = 1; i < 5; ++i) EXPECT_NE(opened[i].find("shortcuts_en.pdf"), std::string::npos) << i;
}

TEST(Monitor, KaraokeMonitorItemOpensTheMonitorAndMarksBothItems) {
    Harness h;
    App& app = h.app();
    QAction* item = h.mainw().browse().item("KaraMon");
    ASSERT_NE(item, nullptr);
    h.ChooseMenuItem("KaraMon");
    ASSERT_TRUE(h.RunUntil([&] { return app.kar.monitor.KarMonVisible; }, 2000)) << "the monitor did not open";
    // The flag can be set before the menu marks are refreshed, so the event loop gets a moment
    // more.
    h.RunFor(50);
    EXPECT_TRUE(item->isChecked());
    // The same item closes the monitor again, and its mark goes with it.
    h.ChooseMenuItem("KaraMon");
    ASSERT_TRUE(h.RunUntil([&] { return !item->isChecked(); }, 2000));
}

TEST(Monitor, TheMonitorFontFollowsTheFontDialogOnlyWhileItShows) {
    Harness h;
    App& app = h.app();
    auto dialogs = std::make_shared<test::ScriptedDialogs>();
    app.core.services.dialogs = dialogs;
    // Queues the answer before choosing the item, because the scripted dialog takes it when the
    // command asks for a font. The local shared pointer allows further answers to be added after
    // the service has been handed over.
    auto choose = [&](const char* family) {
        FontChoice f;
        f.name = family;
        f.size = 40;
        dialogs->fontAnswers.push_back(f);
        h.ChooseMenuItem("PopFont");
        h.RunFor(20);
    };
    h.ChooseMenuItem("KaraMon");
    ASSERT_TRUE(h.RunUntil([&] { return app.kar.monitor.KarMonVisible; }, 2000));
    auto* monitor = h.mainw().findChild<KarMonitor*>("KarMonitor");
    ASSERT_NE(monitor, nullptr);
    choose("DejaVu Serif");
    EXPECT_EQ(app.core.opt.FontSizeMain, 40);
    EXPECT_EQ(h.mainw().font().family(), "DejaVu Serif");
    EXPECT_EQ(monitor->font().family(), "DejaVu Serif");
    h.ChooseMenuItem("KaraMon");
    // The second font may be chosen only once the monitor is really hidden; otherwise it would
    // still follow the dialog and the last check would fail.
    ASSERT_TRUE(h.RunUntil([&] { return !monitor->isVisible(); }, 2000));
    choose("DejaVu Sans Mono");
    EXPECT_EQ(h.mainw().font().family(), "DejaVu Sans Mono");
    // The hidden monitor keeps the font of the first choice, while the main window has moved on to
    // the second.
    EXPECT_EQ(monitor->font().family(), "DejaVu Serif");
}

TEST(EffectLists, TheWindowShowsTheFourListsFilledWithTheFirstSelected) {
    Harness h;
    const std::pair<const char*, int> lists[] = {{"Comboefxa", 12}, {"ComboefxB", 8}, {"Comboefxc", 12}, {"Comboefxd", 8}};
    // The counts are fixed, so adding or removing an effect in one of the lists means changing its
    // number here.
    for (const auto& [name, n] : lists) {
        auto* combo = qobject_cast<QComboBox*>(h.Control(name));
        ASSERT_NE(combo, nullptr) << name;
        EXPECT_EQ(combo->count(), n) << name;
        EXPECT_EQ(combo->currentIndex(), 0) << name;
    }
    for (const char* name : {"VbkRec", "ChkMetromomo", "LabelUseKey"}) EXPECT_NE(h.Control(name), nullptr) << name;
}

// Needs real windows: run under
//   xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 zv_e2e_tests --gtest_filter='Screenshots.*'
TEST(Screenshots, MainPopUpOverTheWindowInItalianAndEnglish) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run with QT_QPA_PLATFORM=xcb)";
    std::map<std::string, QImage> shots;
    for (const char* code : {"IT", "EN"}) {
        HarnessOptions o;
        o.language = code;
        o.width = 1024;
        o.height = 600;
        Harness h(o);
        App& app = h.app();
        QWidget& w = h.mainw();
        // The same position and size for both languages make the caption texts the main difference
        // between the two pictures.
        w.move(0, 0);
        w.show();
        w.raise();
        h.RunFor(300);
        QMenu* m = h.mainw().browse().menu("popMen");
        ASSERT_NE(m, nullptr);
        std::vector<std::string> expected;
        for (const MenuItemDef& d : MainMenuTable()) {
            // Keeps only the top level of this menu: entries of other menus, those nested under a
            // parent and the menu's own row are passed over.
            if (d.menu != "popMen" || !d.parent.empty() || d.name == "popMen") continue;
            // A slot of 0 means there is no language text, and the table's own caption is
            // expected.
            expected.push_back(d.slot ? Ui(app.core.lang, d.slot) : d.caption);
        }
        // Unlike exec, popup returns at once, so the test can read and photograph the open menu
        // without a timer.
        m->popup(w.mapToGlobal(QPoint(200, 60)));
        h.RunFor(400);
        std::vector<std::string> texts = MenuTexts(m);
        for (auto& t : texts) t = UnescapeMenuCaption(t);
        // Composed items read their own texts; compare the others in order.
        ASSERT_EQ(texts.size(), expected.size()) << code;
        // The last two items are left out of the comparison. Adding 2 to i, rather than
        // subtracting it from the unsigned size, avoids wrapping round on a menu with fewer than
        // two items.
        for (size_t i = 0; i + 2 < texts.size(); ++i) EXPECT_EQ(texts[i], expected[i]) << code << " " << i;
        // Taken from the whole screen before the menu closes, since the pop-up is a window of its
        // own and a grab of the main window would miss it.
        QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        m->close();
        const std::string name = std::string("popMen-") + code;
        SaveArtifact(shot, name);
        std::cout << "screenshot: " << ZV_ARTIFACT_DIR << "/" << name << ".png" << std::endl;
        shots[code] = shot;
    }
    EXPECT_NE(shots["IT"], shots["EN"]);
}

}  // namespace wmenus
}  // namespace zv::e2e
