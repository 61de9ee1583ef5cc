#pragma once
// MediaExplorerCtl: the media explorer along the bottom of the main window.
// The performer picks a place and a folder, ticks the file types and lists
// the folder alone or with all its sub-folders; the listed files can be found
// by typing or with find-next, played at once by their type, booked as the
// next song, added to the quick list or handed to the library import. The
// last full scan is kept in mediaindex.idx and comes back at the next start;
// up to twenty favourite folders are two clicks away.
//
// The walk runs on its own thread (ExplorerListing); everything else runs on
// the UI thread, and no handler lets window events run.

#include "core/ui/dialogs.h"
#include "songlists/explorer_model.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeView;

namespace zv {

struct App;

// One entry of the places list (Drive1): a caption and the folder it opens.
struct ExplorerPlace {
    std::string caption;
    std::string path;
    bool operator==(const ExplorerPlace&) const = default;
};
// The mounted volumes that are ready, on real file systems, with "/" and the
// home folder first.
std::vector<ExplorerPlace> MountedPlaces(const std::string& homeCaption);

// The grid's rows as a table: two columns, and one blank row when no file is
// listed.
class ExplorerGridModel : public QAbstractTableModel {
public:
    ExplorerGridModel(App& app, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<ExplorerRow>& rows() const { return rows_; }
    void Reset(std::vector<ExplorerRow> rows);
    void Append(std::vector<ExplorerRow> rows);
    void Sort();

private:
    App& app_;
    std::vector<ExplorerRow> rows_;
};

// What the panel asks of the main window; the wiring fills these in.
struct MediaExplorerHost {
    // Step 2 of showing: the chord bar moved, the list frame and the melody
    // bar hidden, the picture area above the panel, the video at the back.
    std::function<void()> arrangeMainWindow;
    std::function<void()> minimiseMainWindow;
    // Pops a menu of the menu form at a point of the panel's window and runs
    // the chosen item's command; returns the item ("" when dismissed).
    std::function<std::string(const std::string& menu, int x, int y)> popUpMenu;
    // Exactly Ctrl+Alt with another key, from the grid: the shortcut keys.
    std::function<void(int keyCode, int shift)> shortcutKey;
    // The places list; the real volumes in the program, a fixed list in tests.
    std::function<std::vector<ExplorerPlace>()> places;
    // Opens a folder in the desktop's file manager (ShellOpen's opener).
    ShellOpener opener;
};

class MediaExplorerCtl : public QWidget {
public:
    static constexpr int kTypeBoxes = 13;
    static constexpr int kDefaultButtons = 12;
    static constexpr int kNameColumnWidth = 300;
    static constexpr int kFocusDelayMs = 50;
    static constexpr int kMinFontPt = 8;
    static constexpr int kMaxFontPt = 20;
    static constexpr int kWheelLines = 5;

    MediaExplorerCtl(App& app, QWidget* parent = nullptr);
    ~MediaExplorerCtl() override;

    MediaExplorerHost host;

    // Public procedures other parts call.
    void ADD_ROW(const std::string& name, const std::string& path);
    void ANALIZED_PERC(const std::string& text);
    void FOCAL();
    void Search();
    void InserisciInF10Media();
    void SCROLL_FLEX(int rotation);
    void LeggiIndiciDafile();

    // The start: the type boxes from MediaExplorerPattern and the first
    // listing of the starting folder (the panel's initialisation).
    void Initialise();
    // Showing and hiding (the view commands): the Part's show steps run once
    // the panel has become visible.
    void Shown();

    // Actions on the selected file.
    void PlayExplorerFile(const std::string& path);
    void BookExplorerFile();
    void Import();
    void Discard();

    // The folder shown by Dir1; setting another one lists it (unless
    // SkipNextFolderChange). False when the folder does not exist.
    bool SetFolder(const std::string& folder);
    const std::string& Folder() const { return folder_; }
    // The places list (Drive1) and the choice of one.
    void RefreshPlaces();
    void ChoosePlace(int index);
    // Lists the folder alone (0), with its sub-folders (1), or loads the
    // saved list (3).
    void RefreshExplorerList(int mode);
    void StopScanPressed();
    void ScanSubFoldersReleased();
    void TypeBoxClicked();
    void DefaultFolderClicked(int button);  // 1..12
    void AddFavorite();
    void DeleteFavorite();
    void ChooseFavorite();
    void FontClicked(int index);  // 0 smaller, 1 larger

    // The selected file: column 1 of the current row ("" on the blank row).
    std::string SelectedPath() const;
    ExplorerListing& listing() { return *listing_; }
    ExplorerGridModel& model() { return *model_; }
    bool SkipNextFolderChange = false;
    bool ShownBefore = false;

    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QComboBox* Drive1 = nullptr;
    QPushButton* Button1 = nullptr;
    QTreeView* Dir1 = nullptr;
    std::array<QCheckBox*, kTypeBoxes> Check_TipoFile{};
    QPushButton* CmdAddFav = nullptr;
    QPushButton* CmdDelFav = nullptr;
    QPushButton* CmdFav = nullptr;
    QPushButton* CmdFixedPerc = nullptr;
    QCheckBox* CheckVirtual = nullptr;
    std::array<QPushButton*, kDefaultButtons> vbkFlat{};  // vbkFlat1..12 at 0..11
    QPushButton* CmdNormal = nullptr;
    QTableView* Flex_Media = nullptr;
    QLabel* LabelPerc = nullptr;
    QLabel* LabelTotal = nullptr;
    QLabel* LabelAnalize = nullptr;
    QPushButton* CmdStopScan = nullptr;
    QPushButton* Check_ScanSubDir = nullptr;
    QLineEdit* titoloRic = nullptr;
    QPushButton* CmdFindNext = nullptr;
    std::array<QPushButton*, 2> cmdFont{};
    QPushButton* cmdPrenota = nullptr;
    QPushButton* ButtonToF10 = nullptr;
    QPushButton* CmdImport = nullptr;
    QPushButton* DiscardButton = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    void ConnectControls();
    void FinishRefresh(bool listed);
    void OnListingFinished(const platform::WalkSummary& summary);
    void EnterCell();
    void SelectRow(int row);
    void FindNext();
    bool GridKey(QKeyEvent* e);
    void SaveMediaIndex();
    std::string PopFavoriteMenu();
    void SetScanPattern();

    App& app_;
    ExplorerGridModel* model_ = nullptr;
    QFileSystemModel* folders_ = nullptr;
    std::unique_ptr<ExplorerListing> listing_;
    std::vector<ExplorerPlace> places_;
    std::string folder_;
    std::string scanPattern_;
    bool typeChecksReady_ = false;
    bool enterCellBusy_ = false;
    bool searchBoxHasFocus_ = false;
    bool recursiveRunning_ = false;
    bool stopFocusGiven_ = false;
    std::vector<ExplorerRow> pending_;
    bool sortedByListing_ = false;  // the listing handed its rows over sorted
    std::uint64_t focusTimer_ = 0;
};

}  // namespace zv
