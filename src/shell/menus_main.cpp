/*
 * Lists the rows of the main pop-up, of the File, Tools and Extra menus and of the demo-song menu,
 * and holds the monitor's font sizes. The rows go through one MenuRows whose current menu changes
 * with each Top call, so a row's position in the function decides both its menu and its place
 * there. Sep, Hidden and Disabled change the row just appended and hand it back, which lets them
 * wrap a call. A caption with a slot other than 0 is only the starting text until localisation.
 */
#include "shell/layout.h"
#include "shell/menu_form.h"
#include "shell/menu_table.h"
#include "shell/waiting_owners.h"

namespace zv {

namespace {

using namespace owners;

using Rows = MenuRows;

}  // namespace

std::vector<MenuItemDef> MainMenuTable() {
    std::vector<MenuItemDef> t;
    Rows r(t);

    // The main pop-up, in menu order.
    r.Top("popMen", "MENUPOPUP");
    // An empty first argument puts the item directly in the current menu. Moved above its Top
    // call, a row would land in the menu opened before.
    r.Item("", "PopLoad", "Load File");
    r.Item("", "PopSaveFile", "Save File", 0, kReports);
    r.Item("", "PopExpSongBook", "Create Songbook (chords and lyrics)", 682, kLyricEditing);
    r.Sub("", "popFolder", "Folder");
    r.Item("popFolder", "PopF11", "F11");
    r.Item("popFolder", "PopF12", "F12");
    r.Item("", "PopFullScreen", "FullScreen");
    r.Item("", "PopNormal", "Normal");
    r.Item("", "PopMinimize", "Minimize Screen", 113);
    r.Sub("", "PopDimensione", "Window Dimension", 289);
    r.Check("PopDimensione", "PopDim600", "Minimum window 1024x600", 290);
    r.Check("PopDimensione", "PopDimMax", "Maximum size", 291);
    r.Check("PopDimensione", "PopDimWin", "Windowed", 502);
    Sep(r.Sub("", "ModTesto", "Karaoke Mode", 26));
    r.Item("ModTesto", "Txt1", "Zavora Classic", 18);
    r.Item("ModTesto", "Txt2", "Modern Style - 4 lines", 19);
    r.Item("ModTesto", "Txt3", "Reading Mode - 2 pages", 20);
    r.Item("ModTesto", "Txt4", "Reading Desk with Chords", 21);
    r.Item("ModTesto", "Txt5", "Lectern Mode 6 Lines", 401);
    // Txt7 stands before Txt6 so that "No Karaoke" closes the list behind its separator; the names
    // do not give the order.
    r.Item("ModTesto", "Txt7", "2 lines at the top ( Mode musician )", 402);
    Sep(r.Check("ModTesto", "Txt6", "No Karaoke", 22));
    r.Item("", "Popfont1", "Increase Font Size", 115);
    r.Item("", "PopFont2", "Decrease Font Size", 116);
    r.Item("", "PopFont", "Font");
    Sep(r.Check("", "KaraMon", "Karaoke Monitor"));
    r.Sub("", "ModTestoK", "Karaoke Monitor Mode", 27);
    // Slots 18, 19 and 22 are shared with the ModTesto submenu, so a changed text shows in both
    // places. The names end in "k" to keep the items apart.
    r.Item("ModTestoK", "Txt1k", "Zavora Classic", 18);
    r.Item("ModTestoK", "Txt2k", "Modern Style - 4 lines", 19);
    r.Item("ModTestoK", "Txt3k", "Reading mode 4+1", 658);
    r.Item("ModTestoK", "Txt4k", "Karaoke Zoom Mode", 381);
    r.Item("ModTestoK", "Txt5k", "No Karaoke", 22);
    const auto& sizes = MonitorFontSizes();
    // The position in the size list becomes the element number: index 0 gives "22 pt." and index 8
    // gives "72 pt.". Only the first row gets a separator, which parts the sizes from the modes
    // above.
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
        MenuItemDef& d = r.Check("ModTestoK", ArrayName("basekmn", i), std::to_string(sizes[static_cast<size_t>(i)]) + " pt.");
        if (i == 0) Sep(d);
    }
    Sep(r.Item("", "PopCloneMonitorScrn", "Clone Monitor"));
    Sep(r.Check("", "popNotSiae", "Do not insert Song in 'SIAE' list now", 699));
    r.Item("", "PopBloccaTasti", "Lock keyboard", 647);
    r.Item("", "panic", "Stop-Panic", 117);
    // Composed when the menu opens.
    Disabled(r.Item("", "popImportPerf", "Import to Database", 0));
    // This row is disabled by its own flag and also names an owner, so both conditions are
    // recorded.
    Disabled(r.Item("", "PopStartYtb", "Set Youtube start point", 0, kReports));

    // The File menu.
    r.Top("PopFile", "File");
    r.Item("", "LoadFile", "Load File", 112);
    r.Item("", "SavingFileMenu", "Save File", 0, kReports);
    // Slot 682 also serves PopExpSongBook and popexportChordpro. The three rows share a text but
    // have separate names, so each is an item of its own.
    r.Item("", "popsaveChordpro", "Create Songbook (chords and lyrics)", 682, kLyricEditing);
    r.Sub("", "menuFolder", "Folder");
    r.Item("menuFolder", "popMenuF11", "F11");
    r.Item("menuFolder", "popMenuF12", "F12");
    r.Item("", "FileLoadF10", "Load List F10", 404);
    r.Item("", "fileSf10", "Save List F10", 403);
    Disabled(r.Item("", "popImportPerfFile", "Import to Database", 0));
    Sep(r.Check("", "PopStopAll", "Stop at the end of every song", 14));
    r.Check("", "PopStopIfBook", "Stop song even if booked", 15);
    r.Check("", "PopRandom", "Next song in random-mode", 81);
    Sep(r.Check("", "popAutoLockK", "Autolock keyboard", 646));
    Sep(r.Item("", "PopRiduciAIcona", "Minimize Screen", 113));
    r.Item("", "Close", "Close", 114);

    // The Tools menu.
    r.Top("PopStrumenti", "Strumenti");
    r.Item("", "PopOpzioni", "Options", 107);
    Sep(r.Item("", "SongListEditor", "Song List Editor", 0));
    r.Item("", "MixingEditor", "Mixing Editor");
    r.Item("", "SoundBankEditor", "Sound Bank Editor", 0, kSynth);
    r.Item("", "SiaeListMen", "Executed Songs", 57, kReports);
    r.Item("", "SalvataggioFisicoSong", "Save Song", 241, kReports);
    r.Item("", "popexportChordpro", "Create Songbook (chords and lyrics)", 682, kLyricEditing);
    r.Item("", "PopSyncrotext", "Lyrics / Chords Syncronization", 250, kLyricEditing);
    r.Item("", "PopMasterTone", "Master Transpose", 411, kMixer);
    r.Item("", "ExtraSoundEditor", "Voice List Editor", 0, kMixer);
    r.Item("", "popVsti", "Display VSTi", 507, kSynth);
    r.Item("", "popSynthZSE", "ZSE Zavora Synth Engine options", 517, kSynth);
    r.Item("", "popZavoraAudio", "Zavora Audio Options", 564);
    r.Item("", "popAutoChords", "Auto-Extraction chords from midifiles", 571, kChords);
    // A hidden row stays in the table, so the item can still be found by name although the menu
    // does not show it.
    Hidden(r.Item("", "popKeyboard", "popKeyboard"));
    r.Item("", "popUserDrums", "User DrumKits", 652, kInstruments);
    r.Item("", "popbacktrack", "Background Songs", 710, kPlayers);
    Hidden(r.Item("", "popMidiInControl", "popMidiInControl"));
    // No companion CD program exists here: hidden for the whole run.
    Sep(r.Item("", "PopZVCDP", "Start Zavora CD Player", 278, kPlayers));
    r.Item("", "PopTuner", "Guitar tuner", 566, kSynth);
    Sep(r.Item("", "PopGuida", "Guide", 109));
    r.Item("", "PopSupport", "Support", 110);
    r.Item("", "PopAggiornamenti", "Updates", 111, kOnline);

    // The Extra menu; the maker's mobile apps are no part of this program.
    r.Top("popExtra", "Extra");
    r.Item("", "popShortCuts", "Shortcuts", 712);

    // Demo songs and more songs.
    r.Top("popDemoSongs", "DemoSongs");
    r.Item("", "popSongDemo", "Demo Songs", 0, kSongLists);
    // Until the stores are read, the on-line item is the only visible entry in this submenu: the
    // nine array rows, 0 to 8, start hidden with empty captions.
    Sep(r.Sub("", "popMoreSongs", "More songs...", 713));
    r.Item("popMoreSongs", "popMoreBasiOnline", "Songs on-line [Ctrl + Alt + S]", 686, kOnline);
    // The store entries come from the program folder's stores.ini; an entry
    // without a link stays hidden.
    for (int i = 0; i < kMoreSongItems; ++i) Hidden(r.Item("popMoreSongs", ArrayName("popMoreSongItems", i), ""));
    return t;
}

// The list is created on the first call and lives until the program ends, so the reference can be
// kept. Order matters as much as the values: index 3 means 34 points, and inserting a size shifts
// the meaning of each later basekmn item.
const std::vector<int>& MonitorFontSizes() {
    static const std::vector<int> sizes = {22, 26, 30, 34, 40, 46, 52, 60, 72};
    return sizes;
}

}  // namespace zv
