#pragma once
// What the running order reads and writes on the main window: its labels,
// its song grid, the open dialog, the quick list it shows, the program's wait
// window and the places of the reading desk. The main window's adapter
// (playback/ui/mainw_playback.h) implements it; tests install the recording
// window of tests/support. The loaders, the sequencer, the audio decks and
// the video are called directly.

#include "playback/song_entry.h"

#include <string>

namespace zv {

class IPlaybackWindow {
public:
    virtual ~IPlaybackWindow() = default;

    // ---- Main window ------------------------------------------------------
    virtual bool MainWindowVisible() = 0;
    virtual bool LogoVisible() = 0;
    virtual void FocusPicture1() = 0;
    virtual void Move_barraAccordi() = 0;
    virtual void SetNextTitleCaption(const std::string& caption) = 0;       // labelTitleNext
    virtual void SetNextInterpreterCaption(const std::string& caption) = 0; // LabelInterpreter2
    virtual void SetNextAuthorCaption(const std::string& caption) = 0;      // LabelAuthor2
    virtual bool ListFrameVisible() = 0;
    virtual int LockListValue() = 0;
    // The type labels were recomputed for `path` (PlaybackState::Labels holds
    // what they show): draw them.
    virtual void ShowSongTypeLabels(const std::string& path) = 0;
    virtual bool Picture1Visible() = 0;
    virtual bool MediaExplorerVisible() = 0;
    virtual void HideLabelSave() = 0;
    virtual void DefaultMousePointer() = 0;
    // The background video of audio songs runs in the main window.
    virtual bool VideoBackgroundActive() = 0;

    // ---- The song grid (its model and its view MSfilesGrid) ------------------
    // The entry at a cell; an empty entry outside the grid.
    virtual SongEntry GridEntry(int col, int row) = 0;
    virtual int GridRows() = 0;
    virtual int GridCols() = 0;
    virtual int GridRow() = 0;
    virtual int GridCol() = 0;
    virtual int GridRowSel() = 0;
    virtual int GridColSel() = 0;
    // Moving the current cell moves the selection with it.
    virtual void SetGridRow(int row) = 0;
    virtual void SetGridCol(int col) = 0;
    virtual void SetGridLeftCol(int col) = 0;
    virtual void SetGridTopRow(int row) = 0;
    virtual void SetGridRedraw(bool on) = 0;
    virtual int CountGridSongs() = 0;

    // ---- The program's wait window (WaitingW) ---------------------------------
    // Shows it with both labels, or unloads it with `hide`.
    virtual void ShowWaitWindow(const std::string& title, const std::string& subtitle, bool hide) = 0;
    // Its SUBTITLE while it is shown; nothing when it is not.
    virtual void SetWaitSubtitle(const std::string& subtitle) = 0;

    // ---- Open dialog, drops, the quick list ---------------------------------------
    // Shows the open dialog with a filter of "description|patterns|" entries;
    // the chosen path, "" when cancelled. Filter index, folder and title carry
    // over between uses.
    virtual std::string ShowOpenDialog(const std::string& filter) = 0;
    // Adds a file to the quick list (list 10); false when it is full. A shown
    // quick list follows with the grid's view kept.
    virtual bool AddToQuickList(const std::string& path) = 0;
    virtual int CurrentSongList() = 0;
    // The list shown stops the running order after each of its songs.
    virtual bool CurrentListStops() = 0;
    // Shows a list in the grid (the quick list is the one that exists).
    virtual void OpenSongList(int list) = 0;

    // ---- Text and picture songs -------------------------------------------------
    virtual void SetTitleCaption(const std::string& caption) = 0;        // LabelTitle
    virtual void SetAuthorCaption(const std::string& caption) = 0;       // LabelAuthor
    virtual void SetInterpreterCaption(const std::string& caption) = 0;  // LabelInterpreter
    virtual std::string InterpreterCaption() = 0;
    virtual void SetCurrentCaption(const std::string& caption) = 0;      // LabelCurrent
    virtual void SetTempoCaption(const std::string& caption) = 0;        // LblTempo
    virtual void EnableSaveSettings(bool on) = 0;                        // CmdSaveVirtually
    virtual void HideCdgPicture() = 0;                                   // ImageCDG
    virtual std::string SongMediaPath() = 0;
    virtual void SetSongMediaPath(const std::string& path) = 0;
    // The main window's background: the picture at `path` fitted over its
    // inner area less `margin` pixels top and bottom; "" the karaoke
    // background. A picture that cannot be decoded leaves no background.
    virtual void SetMainBackground(const std::string& path, int margin) = 0;
    virtual void ShowLogo2() = 0;  // Logo2 shown, ImageLogo hidden
    // Where the reading desk goes: the main window's client area and frames.
    struct DeskArea {
        bool mixerVisible = false;
        int statusHeight = 0, bottomHeight = 0, clientWidth = 0, clientHeight = 0;
    };
    virtual DeskArea ReadingDeskArea() = 0;
    virtual void ShowTabletButton() = 0;  // CommandTablet
    virtual void HideTabletButton() = 0;
};

// Picture1 takes the focus (when the window is shown, for the IfVisible
// form); nothing without a window.
inline void FocusPicture1(IPlaybackWindow* w) {
    if (w) w->FocusPicture1();
}
inline void FocusPicture1IfVisible(IPlaybackWindow* w) {
    if (w && w->MainWindowVisible()) w->FocusPicture1();
}

}  // namespace zv
