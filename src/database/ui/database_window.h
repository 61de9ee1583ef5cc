#pragma once
// DataBaseW: the performer's library screen. Made by each load and destroyed
// by its unload, it takes the main window's place and size while it is up:
// the song grid DataGrid with its query, search and selection, the filter
// combos and the command buttons in FrameStatusDB, the info frame, the busy
// frame, and the hosts of the panels other parts fill (the preview Frame2,
// the slider frame FrameEdit, the mute frame FrameMute, the import explorer
// Frame1, the list and path frames).
//
// The window is the engine's DbWindowHooks and the view options'
// IDbViewTargets. What it asks of the main window and the desktop goes
// through IDatabaseWindowHost.

#include "database/db_layout.h"
#include "database/db_window_hooks.h"
#include "database/song_filter.h"
#include "database/view_options.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zv {
struct App;
struct DataBaseWState;
class FileCommands;
class IMenuPresenter;
}  // namespace zv

namespace zv::db {

class DataGrid;
class DbGridController;
class DbGridModel;
class FilterCombos;
class FrameSearch;

// The main window's frame as the window system reports it, in pixels.
struct MainFrameGeometry {
    int outerWidth = 1024, outerHeight = 600;  // the frame
    int innerWidth = 1024, innerHeight = 600;  // the client area
    int frameThickness = 0;                    // a side of the sizing frame; 0 none reported
    bool borderless = true;
    bool maximised = false;
    bool minimised = false;
};

// What the window asks of the main window and of the other windows.
class IDatabaseWindowHost {
public:
    virtual ~IDatabaseWindowHost() = default;
    virtual MainFrameGeometry MainGeometry() = 0;
    virtual void HideMainWindow() = 0;
    // The main window shown with the focus on its key-taking Picture1.
    virtual void ShowMainWindow() = 0;
    virtual void ApplyMainLayout() = 0;
    // Hand-offs of a second start reach the player (true) or are dropped.
    virtual void SetHandoffs(bool on) = 0;
    // The karaoke monitor: shown or not, its toggle (KaraMon's Click), and
    // the check marks of KaraMon and KarMon2 set to its visibility.
    virtual bool KarMonitorShown() = 0;
    virtual void ToggleKarMonitor() = 0;
    virtual void SyncMonitorChecks() = 0;
    // The database setup dialog, modal over the window.
    virtual void ShowDbSetup(IDbViewTargets& window, QWidget* parent) = 0;
    // The menu presenter that pops BrowseW's menus over this window.
    virtual IMenuPresenter& Menus(QWidget& window) = 0;
};

class DataBaseW : public QWidget, public DbWindowHooks, public IDbViewTargets {
    Q_OBJECT
public:
    // fileCommands: the library's file commands for the window's buttons
    // (none in tests that need none).
    DataBaseW(App& app, IDatabaseWindowHost& host, FileCommands* fileCommands, QWidget* parent = nullptr);
    ~DataBaseW() override;

    // Load steps 1-18: the grid filled, the settings applied. The window is
    // laid out and shown by Show().
    void Load();
    void Show();
    // The unload steps 1-6, then goto_Performance and the main window unless
    // atExit (the program's exit runs steps 1-6 only).
    void Unload(bool atExit = false);
    bool Unloaded() const { return unloaded_; }
    // Runs after the unload (the wiring destroys the window then).
    std::function<void()> onUnloaded;

    App& app() { return app_; }
    DataBaseWState& state();
    DataGrid& grid() { return *grid_; }
    DbGridModel& model() { return *model_; }
    DbGridController& controller() { return *controller_; }
    // The grid's sort while the window is up (the view options keep it
    // between loads).
    DbSortOrder& sort() { return sort_; }
    // A named control of the window (nullptr when there is none).
    QWidget* Control(const std::string& name) const;
    QFrame* Frame2() const { return frame2_; }
    QFrame* FrameEdit() const { return frameEdit_; }
    QFrame* FrameMute() const { return frameMute_; }
    QFrame* FrameWait() const { return frameWait_; }
    QFrame* FrameInfo() const { return frameInfo_; }
    QFrame* Frame1() const { return frame1_; }
    QFrame* FrameStatusDB() const { return frameStatus_; }

    // ---- Row selection --------------------------------------------------
    void Cmd_ALLsel_Click();
    void Cmd_resetSel_Click();
    void Cmd_hideSel_Click();
    void CmdVisSel_Click();
    void DeselectCurrentRow();
    // The given text becomes the selection when it is empty or decimal IDs
    // each followed by a comma; anything else is refused whole (false, the
    // reason in the debug list). No re-query.
    bool assoMultiselection(const std::string& text);
    // The grid's events.
    void DataGrid_Click();
    void DataGrid_SelChange(int row, int col);
    void DataGrid_DragMove(int row);
    bool DataGrid_KeyDown(int key, int shift);
    void DataGrid_RightPress(int row, int col);
    // One of BrowseW's pop-up menus at the mouse pointer; the chosen item's
    // name ("" for none).
    std::string PopUpMenuAtCursor(const std::string& menu);
    // Edit mode (OptionEdit) rather than selection mode (OptionSelection).
    bool EditMode() const;

    // ---- Window ----------------------------------------------------------
    void goto_Performance();
    void MouseWheel(int keys, int rotation, int x, int y);
    void CmdSetup_Click();
    void CmdClose_Click();
    void LabelClose_Click();
    void LabelDatabase_Click();
    void Labelminimize_Click();
    void ButtonKarMon_Click();
    void ComboVisual_Click(int entry);
    // The window's KeyDown and KeyUp (shift: 1 Shift, 2 Ctrl, 4 Alt), run
    // before the focused control's.
    void Form_KeyDown(int key, int shift);
    void Form_KeyUp(int key, int shift);
    // The layout for the main window's size.
    void Form_Resize();

    // ---- DbWindowHooks ---------------------------------------------------
    void mousePause() override;
    void mouseReady() override;
    void ShowWaitFrame(bool visible) override;
    void LabelInfoWait(const std::string& text) override;
    void LockDatabaseWindow(bool locked) override;
    void SetGridRedraw(bool on) override;
    void SetGridVisible(bool visible) override;
    void SetGridRows(std::vector<std::int64_t> ids) override;
    const std::vector<std::int64_t>& RowIds() const override;
    int CurrentRow() const override;
    void GoToCell(int row, int col) override;
    void MarkCurrentRow() override;
    void ShowSongInPreview() override;
    void HideCellEditors() override;
    void LabelShown(const std::string& text) override;
    void ShowSelectionCount() override;
    void ShowDatabaseStats() override;
    std::vector<std::int64_t> SelectedIds() const override;
    int SelectionViewMode() const override;
    void ClearGridSelection() override;
    void ClearSelectionList() override;
    void SetAllSelected(bool on) override;
    void SetCtrlSelecting(bool on) override;
    bool LoadingWindow() const override;
    void ShowFilterEntries(int listEntry, int typeEntry) override;
    bool SearchFrameVisible() const override;
    void SetSearchFrameVisible(bool visible) override;
    void FocusSearchText() override;

    // ---- IDbViewTargets --------------------------------------------------
    void SetGridColumnCount(int count) override;
    void SetGridColumnWidth(int column, int pixels) override;
    int GridColumnWidth(int column) const override;
    std::string GridHeaderText(int column) const override;
    void SetGridColors(const ViewColor& back, const ViewColor& fore) override;
    void SetGridFont(const FontChoice& font) override;
    FontChoice GridFont() const override;
    void SetControlColors(const std::string& control, const ViewColor& back, const ViewColor& fore) override;
    void SetControlFont(const std::string& control, const FontChoice& font) override;
    void SetDbNameLabel(const std::string& text) override;

    // The parts others fill call these in their place of the window's steps.
    std::function<void()> hideCellEditors;
    std::function<void()> showSongInPreview;
    std::function<void()> removeContents;   // Delete in the grid, PopRemoveItem
    std::function<void()> playPreview;      // Enter in the grid (vbkPlay)
    std::function<void()> stopPreview;      // Esc in the grid (vbkSTOP)
    std::function<void(bool quick)> editcell;
    // After every new result in the grid (re-query, sort, search): the rows'
    // songs may sit at other rows now.
    std::function<void()> rowsReplaced;
    // Unload steps 1 and 5: the import window closed (a run stopped, its rows
    // committed), the import panel's scan stopped and its flags cleared.
    std::function<void()> unloadImport;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void BuildControls();
    void ApplyDatabaseCaptions();
    void Place(QWidget* w, const TwipRect& r);
    QLabel* MakeLabel(const char* name, QWidget* parent, const QString& text);
    QPushButton* MakeButton(const char* name, QWidget* parent, const QString& text);
    QFrame* MakeFrame(const char* name, QWidget* parent);
    void Activated();
    // The cell (MarkedRow, MarkedCol) current again, with no handler.
    void RestoreMarkedCell();
    void PaintRows(int first, int last);
    void AddRowToSelection(int row);
    void SyncSortFromView();

    App& app_;
    IDatabaseWindowHost& host_;
    FileCommands* fileCommands_;
    DbSortOrder sort_;
    std::unique_ptr<DbGridModel> model_;
    std::unique_ptr<DbGridController> controller_;
    DataGrid* grid_ = nullptr;
    FilterCombos* filters_ = nullptr;
    FrameSearch* frameSearch_ = nullptr;
    std::map<std::string, QWidget*> controls_;
    QFrame *frame1_ = nullptr, *frameStatus_ = nullptr, *frameInfo_ = nullptr, *frameWait_ = nullptr;
    QFrame *frame2_ = nullptr, *frameEdit_ = nullptr, *frameMute_ = nullptr;
    QLabel *labelInfoWait_ = nullptr, *labelShown_ = nullptr, *labelSelected_ = nullptr;
    QLabel *labelTotal_ = nullptr, *labelOthers_ = nullptr, *labelDbName_ = nullptr;
    QComboBox* comboVisual_ = nullptr;
    QRadioButton *optionSelection_ = nullptr, *optionEdit_ = nullptr;
    std::array<bool, 4> enabledBeforeLock_{};
    bool unloaded_ = false;
    bool unloading_ = false;
    bool activatedOnce_ = false;
    bool cursorPushed_ = false;  // the hourglass of mousePause
    bool shiftClicked_ = false;   // the Click after a Shift+click keeps its row
    double wheelRemainder_ = 0;
    // The key event being previewed, so its propagation to the parents of
    // the focused control is not previewed again.
    QObject* keyReceiver_ = nullptr;
    int keyType_ = 0, keyCode_ = 0;
};

}  // namespace zv::db
