#pragma once
// State of the main window shell: its own flags and the view flags of parts
// that are built later and keep theirs here until they have a state struct.
// App owns it, so engine code reads the flags without the window. The song
// list shown is the song lists' own (SongListsState::CurrentSongList), the
// song's kind the playback state's.

#include "shell/command_registry.h"
#include "shell/shell_hooks.h"

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zv {

// Views and windows shown by other parts; the main window's layout, key
// polling and commands read them.
struct ShellViewFlags {
    bool MediaExplorerVisible = false;
    bool CatalogueVisible = false;
    bool EditViewVisible = false;
    bool SyncTypingActive = false;    // a lyric synchronisation is being typed
    bool DjControlVisible = false;    // the DJ control panel
    bool DjPanelVisible = false;      // the DJ deck view W_DJ
    bool BacktrackFormLoaded = false;
    int BacktrackCount = 0;
    bool FullScreenOn = false;
    bool VideoBackgroundActive = false;
    std::string SongMediaPath;        // the loaded song's picture ("" none)
    // Set by the update check before it runs the exit: no question then.
    bool ExitWithoutConfirm = false;
    // Kept here for the key dispatcher until their panels have states.
    bool RecordingActive = false;      // the recording panel records
    bool PreListenActive = false;      // the pre-listen panel is active
    bool SamplePadsVisible = false;
    bool DigitalPianoVisible = false;
    bool SongListLocked = false;       // the list frame is locked open
    bool SearchActive = false;         // the search box is being typed in
};

// The shortcut dispatcher's own state.
struct ShortcutState {
    bool EscArmed = false;       // a first Esc waits for its second (DoubleEscape)
    bool MixerKeysMode = false;  // the letter keys mute and unmute channels
    bool Dispatching = false;    // a key is being dispatched (no re-entry)
};

// What the menus keep between openings, and the choices that pop-ups used as
// small dialogs write back (100: no choice).
struct MenuState {
    int PianoSoundPick = 0;  // -1 while the sounds menu serves the digital piano
    bool ShowSoundBankInfo = false;
    int LocatorMenuChoice = 100;
    std::vector<std::string> MoreSongsNames;
    std::vector<std::string> MoreSongsLinks;
    int SavedSecondTrackVolume = -1;  // -1: none saved in this run
    // The favourite-folder menu's choice (the media explorer reads it).
    std::string ChosenFavoriteFolder;
    int ChosenFavoriteIndex = -1;
};

// A menu item's state as the menus show it. A caption set here replaces the
// item's table caption (composed captions: song lists, devices, imports).
struct MenuItemState {
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    std::optional<std::string> caption;
};

struct ShellState {
    bool MainFormLoaded = false;
    bool SafeMode = false;
    int IndicatorLeft = 1;         // left edge of the lyric area, pixels
    bool MixerFrameRaised = false; // mixer frame shifted up by 310 pixels
    bool GridDragActive = false;
    double LastCursorX = 0, LastCursorY = 0;
    int JustStoppedTicks = 0;
    bool TabReleased = false;
    bool LeftArrowHeld = false;
    bool RightArrowHeld = false;
    int TalkOverSavedAudioVolume = 0;
    int TalkOverSavedMidiVolume = 0;
    bool TalkOverActive = false;   // a talk-over press is in effect
    bool FirstActivationDone = false;
    bool ExitStarted = false;      // the shut-down runs once whichever path comes first
    bool TimerGesturesEnabled = false;
    bool TabletTimerRunning = false;
    // Windows loaded during the run, in load order; the exit unloads them so.
    std::vector<std::string> WindowRegistry;
    ShellViewFlags view;
    ShellHooks hooks;
    // The commands of menus, keys, icons and buttons, filled by their owners.
    CommandRegistry commands;
    ShortcutState shortcuts;
    MenuState menus;
    // Every menu item by name (array elements as "Name(i)"); BrowseW shows them.
    std::map<std::string, MenuItemState> menuItems;
};

}  // namespace zv
