// The song-list menu, the song grid's entry pop-up and the database menus:
// which list an item opens, what the entry pop-up offers, opening the
// database window, the export dialog and the pop-ups used as small dialogs.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "shell/db_menus.h"
#include "shell/layout.h"
#include "shell/list_menus.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_commands.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace zv::test {
namespace list_menus {

// The English texts the menus compose with.
void SetTexts(App& app) {
    // Filling the whole table first keeps the indexed writes below in range. A caption composed
    // from a slot that is not set here comes out empty rather than with leftover text.
    auto& t = app.core.lang.UiText;
    t.assign(kUiTextSlotCount, "");
    t[126] = "Warning!";
    t[141] = "Open screen Database ?";
    t[245] = "Existing file, overwrite?";
    t[547] = "MultiEdit Fields";
    t[548] = "TITLE";
    t[549] = "ARTIST";
    t[550] = "AUTHOR";
    t[664] = "Pick :";
    t[665] = "Release :";
}

// Returns the direct children of one parent in table order, so callers can compare positions as
// well as names. An empty parent means the top level of the menu. The row that stands for the menu
// itself, a submenu whose name equals its menu, is dropped, or it would count as one of its own
// entries.
std::vector<MenuItemDef> ItemsOf(const std::string& menu, const std::string& parent) {
    std::vector<MenuItemDef> out;
    for (const MenuItemDef& d : ListMenuTable())
        if (d.menu == menu && d.parent == parent && !(d.submenu && d.menu == d.name)) out.push_back(d);
    return out;
}

std::vector<std::string> NamesOf(const std::vector<MenuItemDef>& rows) {
    std::vector<std::string> names;
    for (const MenuItemDef& d : rows) names.push_back(d.name);
    return names;
}

TEST(ListMenuTable, SongListGroupsAndDeviceItemsStandAsTheMenusShowThem) {
    EXPECT_EQ(ItemsOf("PopSngList", "SLnormal").size(), 9u);  // no list 10 in the F1 group
    // The three modified groups have a tenth item, which the plain group lacks. In the plain
    // group, list 10 is reached through PopOpSonglistTemp(10) on the top level instead.
    for (const char* g : {"SLshift", "SLcontrol", "SLshiftcontrol"}) EXPECT_EQ(ItemsOf("PopSngList", g).size(), 10u) << g;
    EXPECT_EQ(NamesOf(ItemsOf("PopSngList", "")),
              (std::vector<std::string>{"SLnormal", "SLshift", "SLcontrol", "SLshiftcontrol", "PopOpSonglistTemp(10)",
                                        "PopOpSonglistF11(41)", "PopOpSonglistF12(42)", "PopALLDATABASE",
                                        "popListClose"}));
    EXPECT_EQ(NamesOf(ItemsOf("popOnList", "")),
              (std::vector<std::string>{"Prenota", "QuickEdit", "PopPick", "PopRelease", "popTotalTime", "PopAddToF10",
                                        "PopDelFromF10", "PopSvuotaF10", "PopLoadF10", "PopSaveF10", "PopResetSL"}));

    // 32 device items, only the first shown until the device list names them.
    const auto devices = ItemsOf("popDevice", "");
    // One default entry plus 32 numbered ones. The check is fatal because the lines below index
    // into the vector.
    ASSERT_EQ(devices.size(), 33u);
    EXPECT_EQ(devices[0].name, "Defaultdevice");
    int shown = 0;
    // Starting at 1 steps over the default entry and lines the vector index up with the DeviceNo
    // index, which also begins at 1.
    for (size_t i = 1; i < devices.size(); ++i) {
        EXPECT_EQ(devices[i].name, ArrayName("DeviceNo", static_cast<int>(i)));
        // A bool adds 0 or 1, so this counts the visible device items.
        shown += devices[i].visible;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(devices[1].separator);

    // The locator menu: 0..9, then the removal after a separator.
    const auto jumps = ItemsOf("PopLocStruttura", "");
    // Ten digits and the removal entry make 11, which also guarantees that index 10 exists for the
    // checks below.
    ASSERT_EQ(jumps.size(), 11u);
    EXPECT_EQ(jumps[0].caption, "0 (10)");
    EXPECT_EQ(jumps[10].name, "PopJumpto(99)");
    EXPECT_TRUE(jumps[10].separator);

    // No item name twice within these menus.
    std::set<std::string> seen;
    // Item state and commands are both looked up by name, so two rows with the same name would
    // share one caption, one mark and one command. Group rows such as SLshift take part in the
    // check; the menus' own rows are left out.
    for (const MenuItemDef& d : ListMenuTable())
        if (!(d.submenu && d.menu == d.name)) {
            EXPECT_TRUE(seen.insert(d.name).second) << d.name;
        }
}

// The number in the item name is turned into a list number by group: the plain group keeps it, S
// adds 10, C adds 20 and SC adds 30. PopOpSonglistSC(1) therefore opens 31 and PopOpSonglistC(10)
// opens 30. The F11 and F12 items carry their list number as their index, and PopALLDATABASE opens
// 43.
TEST(SongListMenu, EachItemOpensItsListAndTheTenthOfAGroupIsTheGroupsLast) {
    App app;
    std::vector<int> opened;
    app.shell.hooks.OpenSongList = [&](int list) { opened.push_back(list); };
    RegisterSongListMenuCommands(app);
    struct Case {
        const char* item;
        int list;  // 0: nothing opens
    } cases[] = {{"PopOpSonglist(1)", 1},       {"PopOpSonglist(9)", 9},        {"PopOpSonglist(10)", 0},
                 {"PopOpSonglistS(1)", 11},     {"PopOpSonglistS(10)", 20},     {"PopOpSonglistC(10)", 30},
                 {"PopOpSonglistSC(1)", 31},    {"PopOpSonglistSC(10)", 40},    {"PopOpSonglistTemp(10)", 10},
                 {"PopOpSonglistF11(41)", 41},  {"PopOpSonglistF12(42)", 42},   {"PopALLDATABASE", 43}};
    for (const Case& c : cases) {
        opened.clear();
        // RunItem reports true for PopOpSonglist(10) as well: a command for that name is found and
        // run, but it opens no list.
        EXPECT_TRUE(app.shell.commands.RunItem(c.item)) << c.item;
        // Comparing the whole vector catches a second opening of the same list as well as a wrong
        // number.
        EXPECT_EQ(opened, c.list ? std::vector<int>{c.list} : std::vector<int>{}) << c.item;
    }
}

// One opening of the grid's entry menu and the three enabled states it must lead to. A preloaded
// list refuses to move entries whatever its order is.
struct PickCase {
    const char* what;
    int list;
    bool preload;
    const char* listOrder;
    // 11 is the manual order whatever listOrder says. 0 falls back to listOrder, where "ORDINE"
    // counts as manual and "ID" does not. Kind 3 is not manual even when listOrder is "ORDINE".
    int orderKind;
    // A pickedList of 0 means nothing is in hand. Position 0 cannot serve as that sign, because
    // the first entry of the quick list can be picked too.
    int pickedPos, pickedList;
    bool pick, release, delFromQuick;
};

// Picking needs a manual order, except in quick list 10, where it is offered even with kind 0 and
// "ID". Releasing also needs a held entry of the matching sort: one picked in list 7 can go to
// list 5 but not to list 10, and one picked in list 10 can go back to list 10 but not to list 5.
// Removal from the quick list is offered in list 10 alone.
TEST(GridEntryMenu, OffersPickAndReleaseOnlyWhereAnEntryCanMove) {
    const PickCase cases[] = {
        {"whole database", 43, false, "ORDINE", 11, 7, 5, false, false, false},
        {"folder list", 41, false, "ORDINE", 11, 0, 0, false, false, false},
        {"demo songs", 44, false, "ORDINE", 11, 0, 10, false, false, false},
        {"preloaded lists", 5, true, "ORDINE", 11, 7, 5, false, false, false},
        {"default order is manual", 5, false, "ORDINE", 0, 0, 0, true, false, false},
        {"default order is by ID", 5, false, "ID", 0, 0, 0, false, false, false},
        {"manual order", 5, false, "ID", 11, 0, 0, true, false, false},
        {"another order kind", 5, false, "ORDINE", 3, 0, 0, false, false, false},
        {"database pick, database list", 5, false, "ID", 11, 33, 7, true, true, false},
        {"quick-list pick, database list", 5, false, "ID", 11, 0, 10, true, false, false},
        {"quick-list pick at index 0, quick list", 10, false, "ID", 0, 0, 10, true, true, true},
        {"database pick, quick list", 10, false, "ID", 0, 33, 7, true, false, true},
        {"nothing picked, quick list", 10, false, "ID", 0, 0, 0, true, false, true},
    };
    for (const PickCase& c : cases) {
        // A new App for each case keeps enabled states set by the previous opening from hiding a
        // missing assignment.
        App app;
        SetTexts(app);
        // The braces fill the fields by position, so the order matters: "Held" is the title of the
        // entry in hand, and the last text is the title of the entry under the menu.
        GridEntryMenuInput in{c.list, c.preload, c.listOrder, c.orderKind, c.pickedPos, "Held", c.pickedList, "Here"};
        OpenGridEntryMenu(app, in);
        auto& items = app.shell.menuItems;
        EXPECT_EQ(items["PopPick"].enabled, c.pick) << c.what;
        EXPECT_EQ(items["PopRelease"].enabled, c.release) << c.what;
        EXPECT_EQ(items["PopDelFromF10"].enabled, c.delFromQuick) << c.what;
    }
}

TEST(GridEntryMenu, CaptionsNameTheEntriesAndARefusalIsNotCarriedOver) {
    App app;
    SetTexts(app);
    auto& items = app.shell.menuItems;
    // A first opening in the whole database refuses and leaves the captions.
    items["PopPick"].caption = "old";
    OpenGridEntryMenu(app, {43, false, "ID", 11, 0, "", 0, "X"});
    EXPECT_FALSE(items["PopPick"].enabled);
    // List 43 is refused before captions are composed, so the text put there beforehand survives.
    EXPECT_EQ(items["PopPick"].caption, "old");

    // Then, with an entry in hand, a manual-order list offers picking again.
    OpenGridEntryMenu(app, {5, false, "ID", 11, 0, "Picked & Held", 10, "Rock & Roll"});
    EXPECT_TRUE(items["PopPick"].enabled);
    // The ampersand is doubled because a single one in a menu caption marks a shortcut letter. The
    // title follows the slot text with no space added.
    EXPECT_EQ(items["PopPick"].caption, "Pick :Rock && Roll");
    // The held entry's own list number is appended, here 10 from pickedList, not the number of the
    // list being shown, which is 5.
    EXPECT_EQ(items["PopRelease"].caption, "Release :Picked && Held (list 10)");

    // With pickedList 0 the release caption falls back to the bare slot text, so the title from
    // the previous opening must not remain.
    OpenGridEntryMenu(app, {5, false, "ID", 11, 0, "", 0, "Song"});
    EXPECT_EQ(items["PopRelease"].caption, "Release :");
}

// In layout 1 the cells run down the columns, so the position is col * rows + row: column 2, row 3
// with 5 rows gives 2 * 5 + 3 = 13. In layouts 0 and 2 the column is ignored and the row is the
// position. A position must be below count, so 13 is valid among 20 entries but not among 13,
// which end at 12.
TEST(GridEntryMenu, QuickListPickPositionFollowsTheGridLayout) {
    struct Case {
        int layout, col, row, rows, count;
        // The optional keeps "no pick" apart from position 0, which is a real entry.
        std::optional<int> pos;
    } cases[] = {
        {1, 2, 3, 5, 20, 13},          // several columns: column-major
        {1, 2, 3, 5, 13, std::nullopt},  // the cell below the last entry clears the pick
        {1, 0, 0, 5, 1, 0},            // the first entry is a pick too
        {0, 2, 3, 5, 20, 3},           // one column: the row
        {2, 2, 3, 5, 20, 3},
        {1, 0, 0, 5, 0, std::nullopt},   // an empty quick list
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickListPickPosition(c.layout, c.col, c.row, c.rows, c.count), c.pos)
            << c.layout << " " << c.col << "," << c.row << " of " << c.count;
}

// ---- Opening the database window -----------------------------------------

struct ApriRig {
    App app;
    // The rig and the App share this object, so a test can queue answers before the call and read
    // the boxes shown afterwards.
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    // The shell hooks and the window steps write into the same journal, which makes their order
    // relative to one another visible.
    std::vector<std::string> steps;
    bool playing = false;
    OpenDatabaseSteps open;
    // The lambdas keep a pointer to this rig, so it must stay where it was built; a copy would
    // still write to the original's journal. The playing flag is read when the hook is called, so
    // tests may set it after construction.
    ApriRig() {
        SetTexts(app);
        app.core.services.messages = boxes;
        app.shell.hooks.IsAnythingPlaying = [this] { return playing; };
        app.shell.hooks.StopSong = [this] { steps.push_back("stop"); };
        open.waitWindow = [this](bool shown) { steps.push_back(shown ? "wait shown" : "wait closed"); };
        open.clearShownList = [this] { steps.push_back("list 0"); };
    }
};

// Answering No leaves the journal empty: even the stop, the first step, must wait for the answer.
// With nothing playing, the same four steps run without a question.
TEST(ApriDB, AsksOnlyWhilePlayingAndRunsItsStepsInOrder) {
    const std::vector<std::string> all = {"stop", "wait shown", "list 0", "wait closed"};
    struct Case {
        bool playing;
        std::optional<MsgAnswer> answer;  // nothing: no question expected
        std::vector<std::string> steps;
    } cases[] = {{false, std::nullopt, all}, {true, MsgAnswer::No, {}}, {true, MsgAnswer::Yes, all}};
    for (const Case& c : cases) {
        ApriRig r;
        r.playing = c.playing;
        if (c.answer) r.boxes->answers.push_back(*c.answer);
        ApriDB(r.app, r.open);
        // Fatal, because the first box is read below when a question was expected.
        ASSERT_EQ(r.boxes->shown.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(r.boxes->shown[0].title, "Warning!");
            EXPECT_EQ(r.boxes->shown[0].text, "Open screen Database ?");
            EXPECT_EQ(r.boxes->shown[0].buttons, MsgButtons::YesNo);
        }
        EXPECT_EQ(r.steps, c.steps) << c.playing;
    }
}

TEST(ApriDB, AFailingStepIsSkippedAndTheRestRun) {
    ApriRig r;
    // Replaces the recording hook with one that throws. The exception must be caught inside ApriDB
    // for the remaining three steps to reach the journal, and "stop" is missing because this hook
    // does not record.
    r.app.shell.hooks.StopSong = [] { throw std::runtime_error("no song"); };
    ApriDB(r.app, r.open);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"wait shown", "list 0", "wait closed"}));
    // Absent steps are skipped too.
    ApriRig bare;
    // This clears IsAnythingPlaying together with the other hooks. With nothing to report a
    // playing song, no question may be asked.
    bare.app.shell.hooks = {};
    ApriDB(bare.app, {});
    EXPECT_TRUE(bare.boxes->shown.empty());
}

// ---- The export dialog -----------------------------------------------------

std::string ReadAll(const std::string& path) {
    // Binary mode keeps the \r\n pairs as they are on disk, so the comparison means the same on
    // every platform.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    // Reading a missing or empty file inserts nothing, and the function then returns an empty
    // string.
    ss << in.rdbuf();
    return ss.str();
}

struct ExportRig {
    App app;
    // The folder is deleted together with the rig, so each case starts with no report file on
    // disk.
    QTemporaryDir dir;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    ExportRig() {
        SetTexts(app);
        app.core.services.dialogs = dialogs;
        app.core.services.messages = boxes;
    }
    // Builds a path without creating a file; a test that needs an existing file has to write it.
    std::string Path(const char* name) { return dir.filePath(name).toStdString(); }
};

TEST(ExportDialog, OffersTheFormatsFilterAndPassesSeparatorAndFormat) {
    struct Case {
        int index;
        const char* caption;
        const char* pattern;
        const char* separator;
        const char* format;
        const char* proposed;
    } cases[] = {{0, "Excel (*.xls)", "*.xls", "\t", "xls", "Zavora_XLS_Report.xls"},
                 {1, "Comma separated value (*.csv)", "*.csv", ",", "csv", "Zavora_CSV_Report.csv"}};
    for (const Case& c : cases) {
        ExportRig r;
        const std::string path = r.Path("report");
        // The answer has no extension, and the same path is expected back, so nothing is appended
        // to what the user typed.
        r.dialogs->saveAnswers.push_back(path);
        const auto got = AskGridExport(r.app, c.index);
        ASSERT_EQ(r.dialogs->fileRequests.size(), 1u);
        const FileDialogRequest& req = r.dialogs->fileRequests[0];
        ASSERT_EQ(req.filters.size(), 1u);
        EXPECT_EQ(req.filters[0].caption, c.caption);
        EXPECT_EQ(req.filters[0].patterns, c.pattern);
        EXPECT_FALSE(req.overwritePrompt);  // the program's own question asks
        EXPECT_FALSE(req.folder.empty());
        // The proposal may come with a folder in front, so just its last part is compared.
        EXPECT_EQ(std::filesystem::path(req.fileName).filename(), c.proposed);
        EXPECT_TRUE(r.boxes->shown.empty());  // a new file: no question
        EXPECT_EQ(got, (GridExport{c.separator, c.format, path}));
    }
}

TEST(ExportDialog, AnExistingFileStaysUntilTheExportAndNoOrCancelLeaveIt) {
    struct Case {
        const char* what;
        bool chosen;                    // false: the dialog is cancelled
        std::optional<MsgAnswer> answer;  // to the overwrite question
        bool exported;
    } cases[] = {{"Yes", true, MsgAnswer::Yes, true},
                 {"No", true, MsgAnswer::No, false},
                 {"cancelled", false, std::nullopt, false}};
    for (const Case& c : cases) {
        ExportRig r;
        const std::string path = r.Path("old.xls");
        const std::string old = "ID\tTITLE\r\n1\tOld\r\n";
        // The temporary stream is destroyed at the end of this statement, which closes the file.
        // The content is therefore on disk before the dialog is asked for.
        std::ofstream(path, std::ios::binary) << old;
        // With no answer queued, the scripted dialog behaves as cancelled.
        if (c.chosen) r.dialogs->saveAnswers.push_back(path);
        if (c.answer) r.boxes->answers.push_back(*c.answer);
        const auto got = AskGridExport(r.app, 0);
        EXPECT_EQ(got.has_value(), c.exported) << c.what;
        // The overwrite question depends on a chosen path, so cancelling the dialog must not bring
        // it up.
        EXPECT_EQ(r.boxes->shown.size(), c.chosen ? 1u : 0u) << c.what;
        if (c.chosen) {
            EXPECT_EQ(r.boxes->shown[0].text, "Existing file, overwrite?");
        }
        // Whatever the answer, the old file is untouched when the export is called.
        EXPECT_EQ(ReadAll(path), old) << c.what;
    }
}

// ---- Multi-edit, locator and favourite menus -------------------------------

TEST(MultiEdit, AsksWithTheItemsCaptionAndAnEmptyAnswerIsAText) {
    App app;
    SetTexts(app);
    auto dialogs = std::make_shared<ScriptedDialogs>();
    app.core.services.dialogs = dialogs;
    // The answers are used up in this order: an empty text, a cancelled prompt, and a text with
    // quotes and a semicolon. An empty text is a valid answer and must stay distinct from the
    // nullopt of a cancelled prompt.
    dialogs->inputAnswers = {std::string(), std::nullopt, std::string("It's \"x\"; DROP")};
    EXPECT_EQ(AskMultiEditText(app, "PopMultiTit"), std::string());
    EXPECT_EQ(MultiEditColumn("PopMultiTit"), "TITLE");
    EXPECT_EQ(AskMultiEditText(app, "PopMultiInt"), std::nullopt);
    // The text comes back character for character; the quotes are neither doubled nor removed at
    // this stage.
    EXPECT_EQ(AskMultiEditText(app, "PopMultiAut"), std::string("It's \"x\"; DROP"));
    EXPECT_EQ(dialogs->prompts, (std::vector<std::string>{"TITLE", "ARTIST", "AUTHOR"}));
    // The prompt and the database column can differ: this item asks with "ARTIST" but writes to
    // INTERPRETER. The column comes from the item name alone, so the interface language has no
    // influence on it.
    EXPECT_EQ(MultiEditColumn("PopMultiInt"), "INTERPRETER");
    EXPECT_EQ(MultiEditColumn("PopMultiAut"), "AUTHOR");
}

// 100 lies outside the items' values of 0 to 9 and 99, so closing the menu cannot be mistaken for
// a choice.
TEST(LocatorMenu, TheChoiceOrOneHundredWhenClosedWithout) {
    App app;
    RegisterDbMenuCommands(app);
    struct Case {
        const char* chosen;  // nullptr: the menu closes without a choice
        int choice;
    } cases[] = {{"PopJumpto(0)", 0}, {"PopJumpto(7)", 7}, {"PopJumpto(99)", 99}, {nullptr, 100}};
    for (const Case& c : cases) {
        // AskLocatorMenu has to reset this before showing the menu. Without the reset, the case
        // that closes without a choice would return 5 instead of 100.
        app.shell.menus.LocatorMenuChoice = 5;  // left from an earlier use
        // The callback stands for the menu on screen. The chosen item's command writes
        // LocatorMenuChoice while the callback runs, and the result is read after it returns.
        const int got = AskLocatorMenu(app, [&] {
            if (c.chosen) app.shell.commands.RunItem(c.chosen);
        });
        EXPECT_EQ(got, c.choice) << (c.chosen ? c.chosen : "none");
    }
}

TEST(FavoriteMenu, AnItemWritesItsFolderAndIndex) {
    App app;
    RegisterDbMenuCommands(app);
    // The folder is recovered from the caption, so the command has to undo the doubled ampersand.
    // A tab has already become a space in the caption and comes back as a space: "R&B\tlive" ends
    // as "R&B live".
    app.shell.menuItems[ArrayName("popFavorite", 3)].caption = EscapeMenuCaption("/music/R&B\tlive");
    EXPECT_TRUE(app.shell.commands.RunItem("popFavorite(3)"));
    EXPECT_EQ(app.shell.menus.ChosenFavoriteFolder, "/music/R&B live");
    EXPECT_EQ(app.shell.menus.ChosenFavoriteIndex, 3);
}

}  // namespace list_menus
}  // namespace zv::test
