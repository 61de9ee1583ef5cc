#pragma once
// The player's main window. It has no layout manager: every control keeps
// its design extent and is moved by the shell's layout passes, whose table
// this window copies onto its widgets. Controls are found by objectName;
// array elements are named like "quickIco(3)". Panels of parts built later
// are plain widgets with their names and extents until those parts replace
// them.

#include "core/services.h"
#include "shell/shell.h"
#include "shell/wheel.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;

namespace zv {

struct App;

namespace shell {

class AppShellCalls;
class BrowseW;
class SongGridWidget;

// Pops BrowseW's menus with QMenu::exec at a point of the main window or of
// the screen.
class QtMenuPresenter : public IMenuPresenter {
public:
    QtMenuPresenter(BrowseW& browse, QWidget& window) : browse_(browse), window_(window) {}
    std::string PopUp(const std::string& menu, int x, int y) override;
    std::string PopUpWithDefault(const std::string& menu, int x, int y, const std::string& defaultItem) override;
    std::string PopUpOnScreen(const std::string& menu, int screenX, int screenY) override;

private:
    BrowseW& browse_;
    QWidget& window_;
};

// The mouse buttons and cursor as Qt reports them.
class QtPointer : public IPointer {
public:
    int Buttons() const override;
    double CursorX() const override;
    double CursorY() const override;
};

class Mainw : public QWidget, public IMainView {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Zavora Pro 7.0";
    static constexpr int kDesignWidth = 1024;
    static constexpr int kDesignHeight = 600;

    // calls, menus and pointer default to the real ones; tests pass fakes.
    explicit Mainw(App& app, IShellCalls* calls = nullptr, IMenuPresenter* menus = nullptr,
                   IPointer* pointer = nullptr, QWidget* parent = nullptr);
    ~Mainw() override;

    Shell& shell() { return *shell_; }
    BrowseW& browse() { return *browse_; }
    SongGridWidget& grid() { return *grid_; }
    // The production calls (nullptr when the caller supplied its own).
    AppShellCalls* appCalls() { return ownCalls_.get(); }
    QWidget* control(const std::string& name) const;

    // The load handler; args are the program's arguments after Qt's options
    // and --program-folder.
    void Load(const std::vector<std::string>& args);
    void SetCommandLine(std::vector<std::string> args) { args_ = std::move(args); }

    // Start-up steps 7 and 11 on the song grid: the grid arithmetic for
    // MSfilesGrid's present size (rows per column, columns, row height, word
    // wrap) applied to it, and the grid re-created with the resulting bounds.
    void ApplyMainLayout();
    void RecreateSongGrid();

    // Public procedures other parts call.
    void Form_Resize();
    void Dim_FINESTRE();
    void DIM_FIxedKarw();
    void Move_barraAccordi();
    void Move_MelodySheet();
    void RefreshMainBackground();
    void ApplyLedTimerRate();
    void ApplyHighContrastLayout();
    void RefreshCaption();
    void ExitPrg_Click();
    void cmdFont1_Click();
    void cmdFont2_Click();
    void CmdHelp_Click();
    void CmdOpzioni_Click();

    // The wheel hook's method (HookMouseWheel), also fed by the song grid's
    // own wheel: the deltas are summed and each whole notch (120) scrolls
    // once by the window's wheel rule.
    Q_INVOKABLE void MouseWheel(int keys, int rotation, int x, int y);

    // The layout table and menu states onto the widgets, and the widgets'
    // own visibility and values back into the table.
    void PushControls();
    void PullControls();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // IMainView
    void Focus(const std::string& control) override;
    bool WindowVisible() const override { return isVisible(); }
    void SetUpdatesEnabled(bool enabled) override { setUpdatesEnabled(enabled); }
    void ControlsChanged() override { PushControls(); }
    void ApplyMainCaptions() override;
    void ApplyMainFont() override;
    void ApplyStartPictures() override;

    void CreateControls();
    void Connect();
    void UpdateSize();
    QWidget* Make(const std::string& name, const Control& c);

    App& app_;
    std::unique_ptr<AppShellCalls> ownCalls_;
    IShellCalls* calls_;
    std::unique_ptr<BrowseW> browse_;
    std::unique_ptr<QtMenuPresenter> ownMenus_;
    std::unique_ptr<QtPointer> ownPointer_;
    SongGridWidget* grid_ = nullptr;
    std::unique_ptr<Shell> shell_;
    std::map<std::string, QWidget*> widgets_;
    std::shared_ptr<IStatusMessage> status_;
    std::vector<std::string> args_;
    WheelNotches wheel_;
    bool pushing_ = false;
    bool activatedOnce_ = false;
};

}  // namespace shell
}  // namespace zv
