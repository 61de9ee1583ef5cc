/*
 * Builds the rows of the song-list, grid, database, editor, explorer, channel, device and sound
 * menus as plain data. ListMenuTable owns the vector and hands one MenuRows to six builder
 * functions in turn, so the order of those calls, and of the appends inside them, is the order of
 * the finished rows. The builders use the lower-case calls, which name the menu in each row, so no
 * current menu is set here. The references these calls return point into the growing vector, so a
 * row's fields are set before the next row is appended.
 */
#include "shell/layout.h"
#include "shell/menu_table.h"
#include "shell/waiting_owners.h"

namespace zv {

namespace {

using namespace owners;

using Rows = MenuRows;

void SongListMenu(Rows& r) {
    r.top("PopSngList", "SongList");
    // Each group's items carry the list's name and key, composed at load; the
    // table caption is what an unnamed list shows.
    struct Group {
        const char* sub;
        const char* caption;
        const char* array;
        // Both bounds are inclusive. The first group ends at 9 because F10 has a row of its own
        // after the groups, so the groups give 9 + 10 + 10 + 10 = 39 items.
        int first, last;
    } groups[] = {{"SLnormal", "SongList F1..F9", "PopOpSonglist", 1, 9},
                  {"SLshift", "Shift + F1..F10", "PopOpSonglistS", 1, 10},
                  {"SLcontrol", "Ctrl + F1..F10", "PopOpSonglistC", 1, 10},
                  {"SLshiftcontrol", "Shift + Ctrl F1..F10", "PopOpSonglistSC", 1, 10}};
    // Each submenu row is followed directly by its items, whose parent is the same g.sub string.
    // For SLshift and i = 10 the row is element 10 of PopOpSonglistS with the caption " - F10".
    for (const Group& g : groups) {
        r.sub("PopSngList", "", g.sub, g.caption);
        for (int i = g.first; i <= g.last; ++i)
            r.item("PopSngList", g.sub, ArrayName(g.array, i), " - F" + std::to_string(i));
    }
    // These three rows sit directly in the menu, outside the groups. Their element numbers are 10,
    // 41 and 42 rather than the key numbers, so code that looks them up by name has to use the
    // same indices.
    r.item("PopSngList", "", ArrayName("PopOpSonglistTemp", 10), "SongList Temp - F10");
    r.item("PopSngList", "", ArrayName("PopOpSonglistF11", 41), "SongList Folder 1 - F11");
    r.item("PopSngList", "", ArrayName("PopOpSonglistF12", 42), "SongList Folder 2 - F12");
    // The separator flag is set on the row just appended and draws the line before it, not after
    // it.
    r.item("PopSngList", "", "PopALLDATABASE", "The entire database", 158).separator = true;
    r.item("PopSngList", "", "popListClose", "Close", 114, kSongLists).separator = true;
}

void GridEntryMenu(Rows& r) {
    r.top("popOnList", "OnList");
    r.item("popOnList", "", "Prenota", "Book Song :", 56);
    r.item("popOnList", "", "QuickEdit", "Quick Edit: ", 189, kReports).separator = true;
    r.item("popOnList", "", "PopPick", "Pick :", 664);
    r.item("popOnList", "", "PopRelease", "Release :", 665);
    r.item("popOnList", "", "popTotalTime", "Calculate songlist's total time", 697).separator = true;
    // Two design captions that every language keeps.
    r.item("popOnList", "", "PopAddToF10", "Aggiungi a F10 - Lista temporanea", 0).separator = true;
    r.item("popOnList", "", "PopDelFromF10", "Delete Item from F10", 663);
    r.item("popOnList", "", "PopSvuotaF10", "Svuota F10 - Lista temporanea", 0);
    r.item("popOnList", "", "PopLoadF10", "Load List F10", 404).separator = true;
    r.item("popOnList", "", "PopSaveF10", "Save List F10", 403);
    r.item("popOnList", "", "PopResetSL", "Reset executed songs", 536).separator = true;
}

void DatabaseGridMenu(Rows& r) {
    r.top("popDB", "Database");
    r.item("popDB", "", "popSelTutti", "Select all", 64);
    r.item("popDB", "", "popSelNone", "Reset selection", 63);
    r.item("popDB", "", "PopRemoveItem", "[x] Remove", 0).separator = true;
    r.item("popDB", "", "PopEdit", "Edit", 0);
    // The items below find their submenu through the parent string alone. It must match this row's
    // name exactly, so a rename here has to be repeated in each of them.
    r.sub("popDB", "", "PopMultiEdit", "MultiEdit Fields", 547);
    r.item("popDB", "PopMultiEdit", "PopMultiTit", "TITLE", 548, kReports);
    r.item("popDB", "PopMultiEdit", "PopMultiInt", "ARTIST", 549, kReports);
    r.item("popDB", "PopMultiEdit", "PopMultiAut", "AUTHOR", 550, kReports);
    r.item("popDB", "", "PopOrdina", "Sort A->Z", 353);
    r.item("popDB", "", "PopOrdinaDec", "Soft Z->A", 364);
    r.item("popDB", "", "PopDel", "Delete from database", 54, kDatabaseWindow);
    r.item("popDB", "", "PopOrdina2", "Sort grouped by songlist", 352);
    r.item("popDB", "", "PopUsaNomeFile", "Use file name as title", 51, kReports);
    r.sub("popDB", "", "popGetIntAuth", "Get Singer/Author from folder name", 694);
    r.item("popDB", "popGetIntAuth", "popGetAuth", "Write Author from folder name", 696, kReports);
    r.item("popDB", "popGetIntAuth", "popGetInt", "Write Singer from folder name", 695, kReports);
    r.item("popDB", "", "PopSposta", "Move to List ...", 160, kDatabaseWindow);
    r.item("popDB", "", "PopCopiaInLista", "Copy in List ...", 486, kDatabaseWindow);
    r.item("popDB", "", "PopReplacePerc", "Replace part of the path / File name", 99, kDatabaseWindow);
    r.item("popDB", "", "PopCanaliMutiSel", "Mute channels :", 49);
    r.item("popDB", "", "PopCopyFile", "Copy TO", 270, kReports);
    r.item("popDB", "", "PopMoveFile", "Move to", 159, kReports);
    r.item("popDB", "", "PopDoppioni", "Search and show duplicated files", 423);
    r.item("popDB", "", "PopCheckFile", "File analysis", 301, kReports);
    r.sub("popDB", "", "PopConvertTitle", "Convert the title in..", 395);
    // Slots and captions are paired by position. The slots are not in ascending order: index 2
    // takes slot 399 for " '_' -> Spaces" and index 3 takes 398 for the reverse. Sorting them
    // would give items each other's localised text.
    const int titleSlots[] = {396, 397, 399, 398, 469, 470, 531, 532, 533, 274};
    const char* titleCaptions[] = {"UPPER CASE",
                                   "Optimized Upper Case",
                                   " '_' -> Spaces",
                                   "Spaces -> '_'",
                                   " '-' -> '_'",
                                   " '-' -> Space",
                                   "Trim Spaces start/end TITLE",
                                   "Trim Spaces start/end ARTIST",
                                   "Trim Spaces start/end AUTHOR",
                                   "Automatically optimize"};
    // The index also becomes the element number of PopFlagTitle, so inserting an entry in the
    // middle renumbers the items after it. The bound 10 is written out and has to grow together
    // with both arrays.
    for (int i = 0; i < 10; ++i)
        r.item("popDB", "PopConvertTitle", ArrayName("PopFlagTitle", i), titleCaptions[i], titleSlots[i], kReports);
    r.sub("popDB", "", "PopSplitFields", "Split Database fields", 478);
    // The element number tells the two directions apart: 0 is singer first, 1 is title first.
    r.item("popDB", "PopSplitFields", ArrayName("Splitmode", 0), "Split: Singer - Title", 479, kReports);
    r.item("popDB", "PopSplitFields", ArrayName("Splitmode", 1), "Split: Title - Singer", 480, kReports);
    r.item("popDB", "", "PopDupica", "Duplicate", 357, kReports);
    r.item("popDB", "", "PopLocatefile", "Localize file on Disk", 669, kReports);
    r.item("popDB", "", "PopRemove", "Remove file from disk", 447, kReports);
    r.item("popDB", "", "PopSetStartYtb", "Set Youtube start point", 728, kReports);
    r.item("popDB", "", "popSaveYTB", "Create and saves YTB file/s (Song youtube)", 727, kReports);
}

void DatabaseMenus(Rows& r) {
    r.top("OpenDB", "Database");
    // There is no slot, so this caption stays the same in every language. The keys in brackets are
    // ordinary caption text; without a tab they form no shortcut column.
    r.item("OpenDB", "", "ApriDB", "Database  [Ctrl + Alt + D]");

    r.top("PopDataImport", "Import");
    r.item("PopDataImport", "", "popImport", "Import to Database", 161);
    r.item("PopDataImport", "", "popSelAll", "Select all", 162);

    r.top("DBMenu", "DBMenu");
    // Menu order follows the rows, not the numbers in the names: popDB9 comes second and popDB6
    // after popDB5 and popStpDB. Renumbering the names to match would change the objectName of
    // each item.
    r.item("DBMenu", "", "popDB1", "Open a database (new)", 68);
    r.item("DBMenu", "", "popDB9", "Add a Database (concatenate)", 69);
    r.item("DBMenu", "", "popDB2", "Save database", 70);
    r.item("DBMenu", "", "popDB3", "New database", 71);
    r.item("DBMenu", "", "popDB4", "Database Back Up", 324);
    r.item("DBMenu", "", "popDB5", "Restore to the previous Back Up", 325);
    r.item("DBMenu", "", "popStpDB", "Setup Database..", 0);
    r.item("DBMenu", "", "popDB6", "Import database from previous version", 285).separator = true;
    r.item("DBMenu", "", "popDB7", "Import songs", 73);
    r.item("DBMenu", "", "popDB8", "Back to Performance mode", 67).separator = true;
    // The reference is kept because two fields are set on it. That works only while no further row
    // is appended, since growth of the vector may move its elements.
    MenuItemDef& monitor = r.item("DBMenu", "", "KarMon2", "Karaoke Monitor [Ctrl + K]");
    monitor.separator = true;
    monitor.checkable = true;
}

void EditorAndExplorerMenus(Rows& r) {
    r.top("PopEditTXT", "PopEditTXT");
    r.item("PopEditTXT", "", "popNewTxt", "Insert new lyrics", 419, kLyricEditing);
    r.item("PopEditTXT", "", "PopNewCRLF", "Insert 'new line' ($)", 420, kLyricEditing);

    r.top("PopEXPORTxls", "PopExcel");
    // Both captions have slot 0 and so are never localised. The array shares its name with the
    // caption of the top-level row, whose own name is PopEXPORTxls.
    r.item("PopEXPORTxls", "", ArrayName("PopExcel", 0), "XLS", 0, kReports);
    r.item("PopEXPORTxls", "", ArrayName("PopExcel", 1), "CSV", 0, kReports);

    r.top("PopLocStruttura", "PopLocStruttura");
    // Elements 0 to 9 carry their digit as index, and only 0 needs a caption other than the bare
    // number. The delete item takes index 99, well clear of the digits, so an index still tells it
    // from a jump.
    r.item("PopLocStruttura", "", ArrayName("PopJumpto", 0), "0 (10)");
    for (int i = 1; i <= 9; ++i) r.item("PopLocStruttura", "", ArrayName("PopJumpto", i), std::to_string(i));
    r.item("PopLocStruttura", "", ArrayName("PopJumpto", 99), "Delete/Remove").separator = true;

    // The explorer names the favourite folders before it shows the menu;
    // slot 0 is never used.
    r.top("popFavoriteMenu", "Favorites");
    // The bounds are inclusive, so 21 rows exist from the start, each with an empty caption and
    // hidden. Filling the menu therefore means changing existing items, not adding new ones.
    for (int i = 0; i <= 20; ++i) r.item("popFavoriteMenu", "", ArrayName("popFavorite", i), "").visible = false;
}

void ChannelMenus(Rows& r) {
    r.top("PopVoiceList", "VoiceList");
    r.item("PopVoiceList", "", "PopDettagli", "DettagliCanale");
    r.item("PopVoiceList", "", "PopOnOff", "On - Off");
    r.item("PopVoiceList", "", "PopSolo", "Solo");
    r.item("PopVoiceList", "", "PopALL", "All On");
    r.item("PopVoiceList", "", "PopDrmEdit", "Drum Editing").separator = true;
    r.item("PopVoiceList", "", "popSuondEdit", "User Sounds Edit");
    // The caption is fixed and the item carries a check mark, unlike the commands above it.
    MenuItemDef& info = r.item("PopVoiceList", "", "PopSuoundBankInfo", "(PC,MSB,LSB)");
    info.separator = true;
    info.checkable = true;

    r.top("popDeviceAllow", "NotAllowDevice");
    // A notice, not a command: it shows disabled.
    r.item("popDeviceAllow", "", "popDeviceAllowText",
           "Multiple midi outs disabled. Set 'Allow multiple midi outs' from midi option first", 608)
        .enabled = false;

    // Item i is device i - 1; the device list names and shows the items of
    // the devices present.
    r.top("popDevice", "Device");
    // The default port has a plain name outside the DeviceNo array, so the array can start at 1.
    r.item("popDevice", "", "Defaultdevice", "Default Midi Out Port");
    // Element 1 stands for device 0 and element 32 for device 31. Only element 1 starts visible,
    // and it alone has the separator that sets the devices off from the default port.
    for (int d = 1; d <= 32; ++d) {
        MenuItemDef& dev = r.item("popDevice", "", ArrayName("DeviceNo", d), std::to_string(d));
        dev.separator = d == 1;
        dev.visible = d == 1;
    }

    r.top("PopSuoni", "Suoni");
    // Eight rows, 0 to 7, start visible with a fixed placeholder caption, as slot 0 keeps the
    // localisation away from them.
    for (int j = 0; j <= 7; ++j) r.item("PopSuoni", "", ArrayName("BankSound", j), "Blank_Sound");
    // The upper bound is included, which makes 129 rows, 0 to 128. All start hidden without a
    // caption. The separator sits on element 1, so the line falls between element 0 and the rest.
    for (int i = 0; i <= 128; ++i) {
        MenuItemDef& v = r.item("PopSuoni", "", ArrayName("Extra_Voice", i), "", 0, kSynth);
        v.separator = i == 1;
        v.visible = false;
    }
}

}  // namespace

// The MenuRows object holds a reference to t, so t is declared first. Changing the order of the
// calls moves whole menus within the table but leaves the rows inside each menu as they are.
std::vector<MenuItemDef> ListMenuTable() {
    std::vector<MenuItemDef> t;
    Rows r(t);
    SongListMenu(r);
    GridEntryMenu(r);
    DatabaseGridMenu(r);
    DatabaseMenus(r);
    EditorAndExplorerMenus(r);
    ChannelMenus(r);
    return t;
}

}  // namespace zv
