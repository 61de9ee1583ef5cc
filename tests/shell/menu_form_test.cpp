// The menu form: captions in every language, song-list captions, the
// opening logic of the File menu and the main pop-up, the store entries, the
// effect lists and the catalogue's docking.

#include "core/language.h"
#include "core/options.h"
#include "media/media_state.h"
#include "shell/layout.h"
#include "shell/menu_form.h"
#include "shell/menu_table.h"
#include "tests/shell/shell_fakes.h"

#include <gtest/gtest.h>

#include <QFile>

#include "zv_paths.h"

#include <set>

namespace zv {
namespace menu_form_test {

using test::ShellRig;

std::string Caption(App& app, const std::string& item) {
    auto it = app.shell.menuItems.find(item);
    if (it == app.shell.menuItems.end() || !it->second.caption) return "<none>";
    return UnescapeMenuCaption(*it->second.caption);
}

// The rows of the main menus' table, by name.
std::map<std::string, MenuItemDef> MainRows() {
    std::map<std::string, MenuItemDef> rows;
    // emplace keeps the first row when a name occurs again, so rows without a name end up as one
    // entry.
    for (const MenuItemDef& d : MainMenuTable()) rows.emplace(d.name, d);
    return rows;
}

TEST(MenuForm, EveryLanguageGivesEachLocalisedItemItsSlotTextAndKeepsFixedCaptions) {
    for (const char* code : {"IT", "EN", "DE", "FR", "ES"}) {
        ShellRig r;
        // The real resource files from the source tree are used, so a text missing from a language
        // file fails this test.
        r.app.core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
        // The texts must be in place before Load, which is where the captions are taken from them.
        ASSERT_TRUE(LoadLanguageStrings(r.app, code)) << code;
        r.shell->Load({});
        for (const MenuItemDef& d : MainMenuTable()) {
            // Nameless rows and the menus' own rows have no item caption to compare.
            if (d.name.empty() || d.menu == d.name) continue;
            if (d.slot > 0) {
                // If the slot were empty, the comparison below could succeed with two empty texts,
                // so the slot is checked first.
                EXPECT_FALSE(Ui(r.app.core.lang, d.slot).empty()) << code << " " << d.name;
                EXPECT_EQ(Caption(r.app, d.name), Ui(r.app.core.lang, d.slot)) << code << " " << d.name;
            } else if (!d.submenu && d.visible && d.name.rfind("popImportPerf", 0) != 0) {
                // Fixed captions are the tree's in every language.
                auto it = r.app.shell.menuItems.find(d.name);
                ASSERT_NE(it, r.app.shell.menuItems.end()) << d.name;
                // An item without a slot must have no caption in its state, which leaves the one
                // from the table in force. The popImportPerf items are exempt because their
                // captions are composed at run time.
                EXPECT_FALSE(it->second.caption.has_value()) << code << " " << d.name;
            }
        }
        // The File menu's import item reads its slot with no song loaded.
        EXPECT_EQ(Caption(r.app, "popImportPerfFile"), Ui(r.app.core.lang, 161)) << code;
        ApplyMainCaptions(r.shell->controls(), r.app.core.lang);
        // The button text is the slot's text with the state appended, so " ON" is the same in all
        // five languages.
        EXPECT_EQ(r.c("CmdBacktrack").caption, Ui(r.app.core.lang, 711) + " ON") << code;
        if (std::string(code) == "IT") {
            EXPECT_EQ(r.c("Label11").caption, "Visualizzazione");
        }
    }
}

TEST(MenuForm, ALanguageChangeAtRunTimeLeavesTheCaptionsUntilTheNextStart) {
    ShellRig r;
    r.app.core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
    ASSERT_TRUE(LoadLanguageStrings(r.app, "EN"));
    r.shell->Load({});
    ASSERT_TRUE(LoadLanguageStrings(r.app, "IT"));
    // Both openings run with the new language loaded, to show that they do not rewrite the
    // ordinary captions. The import items behave differently: their text is composed at each
    // opening.
    PopFile_Click(r.app, {});
    PopMen_Click(r.app, {});
    EXPECT_EQ(Caption(r.app, "LoadFile"), "Load File");
    EXPECT_EQ(Caption(r.app, "PopBloccaTasti"), "Lock keyboard");
    // The next start's load reads the new language.
    ShellRig next;
    next.app.core.paths.ResFolder = r.app.core.paths.ResFolder;
    ASSERT_TRUE(LoadLanguageStrings(next.app, "IT"));
    next.shell->Load({});
    EXPECT_EQ(Caption(next.app, "LoadFile"), Ui(next.app.core.lang, 112));
    // Guards against both languages having the same text in slot 112, which would make the
    // previous check prove nothing.
    EXPECT_NE(Caption(next.app, "LoadFile"), "Load File");
}

TEST(MenuForm, FixedCaptionsAreTheDesignCaptions) {
    const auto rows = MainRows();
    const std::pair<const char*, const char*> fixed[] = {
        {"PopLoad", "Load File"},   {"PopSaveFile", "Save File"}, {"popFolder", "Folder"},
        {"PopF11", "F11"},          {"PopF12", "F12"},            {"PopFullScreen", "FullScreen"},
        {"PopNormal", "Normal"},    {"PopFont", "Font"},          {"KaraMon", "Karaoke Monitor"},
        {"basekmn(0)", "22 pt."},   {"basekmn(5)", "46 pt."},     {"basekmn(8)", "72 pt."},
        {"PopCloneMonitorScrn", "Clone Monitor"}, {"SavingFileMenu", "Save File"}, {"menuFolder", "Folder"},
        {"popMenuF11", "F11"},      {"popMenuF12", "F12"},        {"SongListEditor", "Song List Editor"},
        {"MixingEditor", "Mixing Editor"}, {"SoundBankEditor", "Sound Bank Editor"},
        {"ExtraSoundEditor", "Voice List Editor"}, {"popSongDemo", "Demo Songs"}};
    for (const auto& [name, caption] : fixed) {
        auto it = rows.find(name);
        ASSERT_NE(it, rows.end()) << name;
        EXPECT_EQ(it->second.caption, caption) << name;
        // Slot 0 marks a caption that does not come from the language files. Giving such a row a
        // slot would make it change with the language.
        EXPECT_EQ(it->second.slot, 0) << name;
    }
}

TEST(MenuForm, MainPopUpAndFileMenuHoldTheirItemsInMenuOrder) {
    // Collects the entries directly below each menu in table order. Rows inside a submenu have a
    // parent and are left out, as are the menus' own rows.
    std::map<std::string, std::vector<std::string>> order;
    for (const MenuItemDef& d : MainMenuTable())
        if (d.menu != d.name && d.parent.empty()) order[d.menu].push_back(d.name);
    EXPECT_EQ(order["popMen"],
              (std::vector<std::string>{"PopLoad", "PopSaveFile", "PopExpSongBook", "popFolder", "PopFullScreen",
                                        "PopNormal", "PopMinimize", "PopDimensione", "ModTesto", "Popfont1",
                                        "PopFont2", "PopFont", "KaraMon", "ModTestoK", "PopCloneMonitorScrn",
                                        "popNotSiae", "PopBloccaTasti", "panic", "popImportPerf", "PopStartYtb"}));
    EXPECT_EQ(order["PopFile"],
              (std::vector<std::string>{"LoadFile", "SavingFileMenu", "popsaveChordpro", "menuFolder", "FileLoadF10",
                                        "fileSf10", "popImportPerfFile", "PopStopAll", "PopStopIfBook", "PopRandom",
                                        "popAutoLockK", "PopRiduciAIcona", "Close"}));
    std::vector<std::string> styles;
    for (const MenuItemDef& d : MainMenuTable())
        if (d.parent == "ModTesto") styles.push_back(d.name);
    // Txt7 stands before Txt6 in the menu, so the display order must not be taken from the item
    // numbers.
    EXPECT_EQ(styles, (std::vector<std::string>{"Txt1", "Txt2", "Txt3", "Txt4", "Txt5", "Txt7", "Txt6"}));
}

TEST(MenuForm, ItemsHiddenForTheWholeRun) {
    ShellRig r;
    r.shell->Load({});
    for (const char* name : {"popZavoraDP", "popVsti", "popSynthZSE", "PopZVCDP"})
        EXPECT_FALSE(r.app.shell.menuItems[name].visible) << name;
    // A visible item serves as the counterpart: hiding everything would satisfy the loop above.
    EXPECT_TRUE(r.app.shell.menuItems["PopGuida"].visible);
    EXPECT_TRUE(r.app.shell.menuItems["PopDimMax"].checked);
}

TEST(SongListCaptions, NamesAndSuffixesOfTheFourGroups) {
    ShellRig r;
    // Index 0 stays unused so that an index equals its list number, which is why 40 lists need 41
    // places.
    std::vector<std::string> names(41);
    for (int i = 1; i <= 40; ++i) names[static_cast<size_t>(i)] = "L" + std::to_string(i);
    names[1] = "Rock & Roll";
    // An empty name leaves the suffix with its leading space and dash, " - F9".
    names[9] = "";
    names[3] = "tab\there";
    // A group name set in the options replaces that group's caption and gets no key suffix. The
    // plain group has no name set here and shows "SongList F1..F9".
    r.app.core.opt.GroupNameShiftF = "Shifted & co";
    CompletaSongListName(r.app, names);
    // The group decides which ten names are used, while the suffix starts again at F1:
    // PopOpSonglistS(1) shows name 11 with F1, PopOpSonglistC(9) name 29 with F9, and
    // PopOpSonglistSC(2) name 32 with F2. The tab in name 3 becomes a space.
    const std::pair<std::string, std::string> cases[] = {
        {"PopOpSonglist(1)", "Rock & Roll - F1"}, {"PopOpSonglist(9)", " - F9"},
        {"PopOpSonglist(3)", "tab here - F3"},    {"PopOpSonglistS(1)", "L11 - F1"},
        {"PopOpSonglistC(9)", "L29 - F9"},        {"PopOpSonglistSC(2)", "L32 - F2"},
        {"PopOpSonglistS(10)", "L20 - F10"},      {"PopOpSonglistC(10)", "L30 - F10"},
        {"PopOpSonglistSC(10)", "L40 - F10"},     {"SLshift", "Shifted & co"},
        {"SLnormal", "SongList F1..F9"}};
    for (const auto& [item, text] : cases) EXPECT_EQ(Caption(r.app, item), text) << item;
    // "&" never becomes a mnemonic.
    EXPECT_EQ(*r.app.shell.menuItems["PopOpSonglist(1)"].caption, "Rock && Roll - F1");
    // The plain group has nine items: list 10 is the quick list.
    EXPECT_EQ(r.app.shell.menuItems.count("PopOpSonglist(10)"), 0u);
    // Missing names give the suffixes alone.
    CompletaSongListName(r.app, {});
    EXPECT_EQ(Caption(r.app, "PopOpSonglistS(10)"), " - F10");
}

TEST(MenuForm, File1PatternsInOrderMatchedWithoutCase) {
    EXPECT_EQ(File1Patterns(),
              "*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf;*.gif;*.jpg;*.bmp;*.ytb");
    // The match looks at the last extension and needs something in front of it. "mid" has no dot,
    // "f.mid.bak" ends in another extension, and ".mp4" has no name before the dot, so the three
    // are refused.
    const std::pair<const char*, bool> cases[] = {{"a.MID", true},  {"b.Kar", true}, {"c.ytb", true},
                                                  {"d.bmp", true},   {"e.flac", false}, {"mid", false},
                                                  {"f.mid.bak", false}, {".mp4", false}};
    for (const auto& [name, match] : cases) EXPECT_EQ(MatchesFile1Patterns(name), match) << name;
}

TEST(MenuForm, CatalogueDocksAlongTheClientBottomAtFullWidth) {
    // The top is the client height less the panel height: 600 - 320 = 280 here, 600 - 86 = 514 and
    // 800 - 86 = 714 below. The left edge stays at 0 and the width is the client width.
    EXPECT_EQ(Catalog_RESIZE(1024, 600, 320), (PanelRect{0, 280, 1024}));
    EXPECT_EQ(Catalog_RESIZE(1024, 600, 86), (PanelRect{0, 514, 1024}));
    EXPECT_EQ(Catalog_RESIZE(1280, 800, 86), (PanelRect{0, 714, 1280}));
    ShellRig r;
    for (const auto& [height, top] : {std::pair{320, 280}, std::pair{86, 514}}) {
        Control& panel = r.c("ctrCatalogue");
        // Hidden again before each pass, so the check at the end shows that docking also makes the
        // panel visible.
        panel.visible = false;
        // This overload reads the height from the panel itself, so it has to be set before the
        // call.
        panel.height = height;
        Catalog_RESIZE(r.shell->controls(), 1024, 600);
        EXPECT_EQ(panel.left, 0);
        EXPECT_EQ(panel.top, top);
        EXPECT_EQ(panel.width, 1024);
        EXPECT_TRUE(panel.visible);
    }
}

// --- opening logic ---------------------------------------------------------------------------

TEST(MenuOpening, ImportItemFollowsTheLoadedSong) {
    struct Case {
        const char* lang;
        // The fields are the file, a number, the file kind and the title. The import is offered
        // for a real path with the number at 0; the value 12 disables it, and so does the short
        // name "ab".
        LoadedSong song;
        std::string caption;
        bool enabled;
    };
    ShellRig r;
    r.app.core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
    ASSERT_TRUE(LoadLanguageStrings(r.app, "EN"));
    const std::string it161 = "Importa nel database";
    // An enabled item adds the file name without folder and extension, so "/songs/b.mid" gives "
    // :b". A path with backslashes is cut in the same way, and "C:\\x\\R&B.kar" gives "R&B". A
    // disabled item shows the plain text.
    const Case cases[] = {
        {"EN", {}, "Import to Database", false},
        {"EN", {"ab", 0, "MID", "t"}, "Import to Database", false},
        {"EN", {"/songs/b.mid", 12, "MID", "t"}, "Import to Database", false},
        {"EN", {"/songs/b.mid", 0, "MID", "t"}, "Import to Database :b", true},
        {"EN", {"C:\\x\\R&B.kar", 0, "KAR", "t"}, "Import to Database :R&B", true},
        {"IT", {"/songs/b.mid", 0, "MID", "t"}, it161 + " :b", true},
    };
    for (const Case& c : cases) {
        // The language is loaded anew for each case without another Load, and the last case
        // expects Italian. These two items therefore have to read their slot when the menu opens.
        ASSERT_TRUE(LoadLanguageStrings(r.app, c.lang));
        PopFile_Click(r.app, c.song);
        PopMen_Click(r.app, c.song);
        for (const char* item : {"popImportPerfFile", "popImportPerf"}) {
            EXPECT_EQ(Caption(r.app, item), c.caption) << c.song.file << " " << item;
            EXPECT_EQ(r.app.shell.menuItems[item].enabled, c.enabled) << c.song.file << " " << item;
        }
    }
}

TEST(MenuOpening, FileMenuMarksFollowTheFourSwitches) {
    ShellRig r;
    auto& o = r.app.core.opt;
    // The four low bits run through the 16 combinations of the switches, so a mark that follows
    // the wrong setting fails for some value.
    for (int bits = 0; bits < 16; ++bits) {
        o.AutoNext = bits & 1;
        o.StopAtSongEnd = bits & 2;
        o.NextRandom = bits & 4;
        r.app.core.derived.lockFiles.AutoLockKeys = bits & 8;
        PopFile_Click(r.app, {});
        // The one mark that is inverted: bit 0 switches AutoNext on, and the item is checked when
        // it is off.
        EXPECT_EQ(r.app.shell.menuItems["PopStopAll"].checked, !(bits & 1)) << bits;
        EXPECT_EQ(r.app.shell.menuItems["PopStopIfBook"].checked, (bits & 2) != 0) << bits;
        EXPECT_EQ(r.app.shell.menuItems["PopRandom"].checked, (bits & 4) != 0) << bits;
        EXPECT_EQ(r.app.shell.menuItems["popAutoLockK"].checked, (bits & 8) != 0) << bits;
    }
}

TEST(MenuOpening, MainPopUpSongBookYoutubeAndPlayedSongsSwitch) {
    struct Case {
        int kind;
        LoadedSong song;
        bool siae;
        bool songBook, ytbEnabled;
        std::string ytbCaption;
    };
    // The song book is offered for kinds 1 and 2 but not for 0, 3 or 5. The YouTube item needs a
    // number other than 0 and a file kind of "YTB", in capitals or not; it then adds the title, as
    // in "T728 :Song & Co". Otherwise the bare text stays and the item is disabled.
    const Case cases[] = {
        {0, {}, false, false, false, "T728"},
        {1, {"/a.mid", 0, "MID", "A"}, true, true, false, "T728"},
        {2, {"/a.mp3", 0, "MP3", "A"}, false, true, false, "T728"},
        {3, {"/a.mpg", 0, "MPG", "A"}, false, false, false, "T728"},
        {5, {"vid", 7, "YTB", "Song & Co"}, true, false, true, "T728 :Song & Co"},
        {5, {"vid", 0, "YTB", "Song"}, false, false, false, "T728"},
        {5, {"vid", 7, "ytb", "S"}, false, false, true, "T728 :S"},
    };
    for (const Case& c : cases) {
        ShellRig r;
        // The kind is kept in the media state, apart from the song passed to the opening, so both
        // have to be set for a case.
        r.app.media.SongKind = c.kind;
        r.app.core.opt.SiaeDoNotInsert = c.siae;
        PopMen_Click(r.app, c.song);
        EXPECT_EQ(r.app.shell.menuItems["PopExpSongBook"].enabled, c.songBook) << c.kind;
        EXPECT_EQ(r.app.shell.menuItems["PopStartYtb"].enabled, c.ytbEnabled) << c.song.title;
        EXPECT_EQ(Caption(r.app, "PopStartYtb"), c.ytbCaption) << c.song.title;
        EXPECT_EQ(r.app.shell.menuItems["popNotSiae"].checked, c.siae);
    }
}

// --- more songs --------------------------------------------------------------------------------

void WriteStores(const std::filesystem::path& folder, const std::string& text) {
    QFile f(QString::fromStdString((folder / "stores.ini").string()));
    // A failed ASSERT leaves this helper but not the test that called it, and it can be used here
    // because the function returns void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes are written as given, \r\n included. The file is flushed and closed when f goes
    // out of scope, before the caller fills the menu from it.
    f.write(text.data(), static_cast<qint64>(text.size()));
}

std::vector<int> VisibleStores(App& app) {
    std::vector<int> v;
    for (int i = 0; i < kMoreSongItems; ++i)
        if (app.shell.menuItems[ArrayName("popMoreSongItems", i)].visible) v.push_back(i);
    return v;
}

TEST(MoreSongs, OnlyEntriesWithAnHttpsLinkShow) {
    {
        ShellRig r;  // no stores.ini
        FillMoreSongsMenu(r.app);
        EXPECT_TRUE(VisibleStores(r.app).empty());
        // The name list has its full length even without a file, so reading it by item index stays
        // in range.
        EXPECT_EQ(r.app.shell.menus.MoreSongsNames.size(), 11u);
    }
    {
        ShellRig r;
        std::string text;
        // Nine records are written although the menu shows eight. The ninth, index 8, must neither
        // appear nor leave a link behind.
        for (int i = 0; i < 9; ++i)
            text += "\"Store " + std::to_string(i) + "\",\"https://store" + std::to_string(i) + ".example/\"\r\n";
        WriteStores(r.app.core.paths.ProgramFolder, text);
        FillMoreSongsMenu(r.app);
        EXPECT_EQ(VisibleStores(r.app), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(Caption(r.app, "popMoreSongItems(7)"), "Store 7");
        EXPECT_EQ(r.app.shell.menus.MoreSongsLinks[3], "https://store3.example/");
        EXPECT_TRUE(r.app.shell.menus.MoreSongsLinks[8].empty());
    }
    {
        ShellRig r;
        WriteStores(r.app.core.paths.ProgramFolder,
                    "\"A&B\tx\",\"https://a.example/p?q=1\"\r\n"
                    "\"Plain\",\"http://b.example/\"\r\n"
                    "\"Local\",\"file:///etc/passwd\"\r\n"
                    "\"Script\",\"javascript:alert(1)\"\r\n"
                    "not a record\r\n"
                    "\"NoLink\"\r\n"
                    "\"Empty\",\"\"\r\n"
                    "\"\",\"https://h.example/\"\r\n");
        FillMoreSongsMenu(r.app);
        // A refused record still takes up its place. A&B is 0, the http, file and script links are
        // 1 to 3, the broken line is 4, the two without a link are 5 and 6, and the last record is
        // 7. Closing the gaps would move that last one to item 1.
        EXPECT_EQ(VisibleStores(r.app), (std::vector<int>{0, 7}));
        // Read without undoing the escape, to see the doubled ampersand and the tab turned into a
        // space.
        EXPECT_EQ(*r.app.shell.menuItems["popMoreSongItems(0)"].caption, "A&&B x");
        // A record without a name shows its link as the caption.
        EXPECT_EQ(Caption(r.app, "popMoreSongItems(7)"), "https://h.example/");
    }
}

// --- effect lists and fonts ----------------------------------------------------------------------

TEST(EffectLists, RefilledFromScratchWithTheFirstSelectedAndEachHandlerOnce) {
    ShellRig r;
    std::map<std::string, int> handled;
    for (const char* list : {"Comboefxa", "ComboefxB", "Comboefxc", "Comboefxd"})
        r.app.shell.commands.RegisterPlain(std::string(list) + "_Click", [&handled, list] { ++handled[list]; });
    for (int run = 1; run <= 3; ++run) {
        // Moves the selection away from the first entry, so finding 0 after the fill shows that
        // the fill reset it.
        r.c("ComboefxB").value = 5;
        FillEffectCombos(r.app, r.shell->controls());
        const std::pair<const char*, size_t> sizes[] = {
            {"ComboefxB", 8}, {"Comboefxd", 8}, {"Comboefxa", 12}, {"Comboefxc", 12}};
        for (const auto& [list, n] : sizes) {
            const auto entries = EffectComboEntries(r.shell->controls(), list);
            // The size has to be the same in runs 2 and 3; entries added without clearing the list
            // first would double it.
            EXPECT_EQ(entries.size(), n) << list << " run " << run;
            EXPECT_EQ(r.c(list).value, 0) << list;
            EXPECT_EQ(entries.back(), "Dubbler") << list;
            // One call per fill, so the count equals the run number. Setting the selection to 0
            // must not call the handler a second time.
            EXPECT_EQ(handled[list], run) << list;
        }
    }
    EXPECT_EQ(EffectComboEntries(r.shell->controls(), "ComboefxB").front(), "Vocal");
    EXPECT_EQ(EffectComboEntries(r.shell->controls(), "Comboefxa").front(), "Vocal Delay");
    std::set<std::string> distinct(ReverbPresetNames().begin(), ReverbPresetNames().end());
    distinct.insert(DelayPresetNames().begin(), DelayPresetNames().end());
    // The two lists have 8 and 12 entries and share "Dubbler", so 8 + 12 - 1 = 19 different names
    // remain.
    EXPECT_EQ(distinct.size(), 19u);
}

TEST(EffectLists, TheLoadFillsThemAndLeavesFontsAlone) {
    ShellRig r;
    // A copy taken before Load; a reference would change along with the controls and make the
    // comparison below pass by itself.
    const Controls before = r.shell->controls();
    r.shell->Load({});
    EXPECT_EQ(EffectComboEntries(r.shell->controls(), "Comboefxd").size(), 8u);
    for (const char* name : {"LbList", "LabelTitle", "LabelAuthor", "LabelInterpreter", "labelTitleNext",
                             "LabelAuthor2", "LabelInterpreter2", "MSfilesGrid", "LabelCurrent"})
        EXPECT_EQ(r.c(name).fontSize, before.at(name).fontSize) << name;
    EXPECT_NO_THROW(ApplyMainFonts(r.shell->controls()));
}

// --- the start-up check ----------------------------------------------------------------------------

TEST(MenuForm, CommandsNeitherRegisteredNorWaitingAreReported) {
    // Reports the visible items that have neither a command nor a note of what they wait for. Menu
    // and submenu rows are not items to run and do not appear in the result.
    App app;
    std::vector<MenuItemDef> rows = {MenuItemDef::Top("m", "M"), MenuItemDef::Item("m", "", "Done", "D"),
                                     MenuItemDef::Item("m", "", "Forgotten", "F"),
                                     MenuItemDef::Item("m", "", "Later", "L"), MenuItemDef::Item("m", "", "Arr(1)", "A"),
                                     MenuItemDef::Item("m", "", "Arr(2)", "A"), MenuItemDef::Item("m", "", "Off", "O"),
                                     MenuItemDef::Sub("m", "", "Sub", "S")};
    // Index 3 is "Later"; naming what it waits for keeps it out of the report.
    rows[3].waitsFor = "Someone";
    // Index 6 is "Off"; a hidden item cannot be chosen and is not reported.
    rows[6].visible = false;
    app.shell.commands.RegisterPlain("Done", [] {});
    // Arr(1) and Arr(2) share one command, so the report names the array once and without an
    // index. The order is that of the rows.
    EXPECT_EQ(UnregisteredMenuCommands(app, rows), (std::vector<std::string>{"Forgotten", "Arr"}));
    // Registering the array's name covers both of its items at once.
    app.shell.commands.RegisterPlain("Arr", [] {});
    EXPECT_EQ(UnregisteredMenuCommands(app, rows), (std::vector<std::string>{"Forgotten"}));
}

}  // namespace menu_form_test
}  // namespace zv
