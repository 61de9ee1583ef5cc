#pragma once
// The running order on the main window: the labels it writes, the song grid
// it reads and moves, the reading desk, the open dialog and file drops.
// InstallMainwPlayback is called once, after the main window's load.

#include "core/dialog_service.h"
#include "media/media_peers.h"
#include "playback/playback_window.h"
#include "songlists/song_grid.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace zv {

namespace shell {
class Mainw;
}

// "description|patterns|" entries as the open dialog's filters.
std::vector<FileFilter> FileFiltersFromPipes(const std::string& filter);
// The same as Qt name filters, "description (p1 p2)".
QStringList QtNameFilters(const std::string& filter);

struct App;

// The running order's and the audio songs' side of the main window (one
// wait window serves both).
class MainwPlaybackPeers : public IPlaybackWindow, public IMediaWindow {
public:
    MainwPlaybackPeers(App& app, shell::Mainw& w) : app_(app), w_(w) {}

    bool MainWindowVisible() override;
    bool VideoBackgroundActive() override;
    void SetMainBackground(const std::string& path, int margin) override;
    bool LogoVisible() override;
    void FocusPicture1() override;
    void Move_barraAccordi() override;
    void SetNextTitleCaption(const std::string& caption) override;
    void SetNextInterpreterCaption(const std::string& caption) override;
    void SetNextAuthorCaption(const std::string& caption) override;
    bool ListFrameVisible() override;
    int LockListValue() override;
    void ShowSongTypeLabels(const std::string& path) override;

    SongEntry GridEntry(int col, int row) override;
    int GridRows() override;
    int GridCols() override;
    int GridRow() override;
    int GridCol() override;
    int GridRowSel() override { return GridRow(); }
    int GridColSel() override { return GridCol(); }
    void SetGridRow(int row) override;
    void SetGridCol(int col) override;
    void SetGridLeftCol(int col) override;
    void SetGridTopRow(int row) override;
    void SetGridRedraw(bool on) override;
    int CountGridSongs() override;

    bool Picture1Visible() override;
    bool MediaExplorerVisible() override;
    void HideLabelSave() override;
    void DefaultMousePointer() override;
    void ShowWaitWindow(const std::string& title, const std::string& subtitle, bool hide) override;
    void ShowAudioSongLabels() override;
    void SetWaitSubtitle(const std::string& subtitle) override;

    std::string ShowOpenDialog(const std::string& filter) override;
    bool AddToQuickList(const std::string& path) override;
    int CurrentSongList() override;
    bool CurrentListStops() override;
    void OpenSongList(int list) override;

    void SetTitleCaption(const std::string& caption) override;
    void SetAuthorCaption(const std::string& caption) override;
    void SetInterpreterCaption(const std::string& caption) override;
    std::string InterpreterCaption() override;
    void SetCurrentCaption(const std::string& caption) override;
    void SetTempoCaption(const std::string& caption) override;
    void EnableSaveSettings(bool on) override;
    void HideCdgPicture() override;
    std::string SongMediaPath() override;
    void SetSongMediaPath(const std::string& path) override;
    void ShowLogo2() override;
    DeskArea ReadingDeskArea() override;
    void ShowTabletButton() override;
    void HideTabletButton() override;

private:
    void SetCaption(const char* control, const std::string& caption);
    void Changed();

    App& app_;
    shell::Mainw& w_;
};

// Installs MainwPlaybackPeers, the main desk over LeggioRTF, the grid's double
// click, and drops on the main window and on the pictures that pass theirs on.
void InstallMainwPlayback(App& app, shell::Mainw& w);

}  // namespace zv
