#pragma once
// The main window's behaviour without widgets: the load handler's 42 steps,
// activation and the command-line file, the one exit sequence, the layout
// passes, the key timer with the end-of-song hand-off, touch gestures, the
// tablet keypad, the status message and the window's commands. Mainw (ui/)
// owns one Shell and mirrors its control table and menu states onto widgets.

#include "core/hooks.h"
#include "platform/time/timer_service.h"
#include "shell/layout.h"
#include "shell/shell_calls.h"
#include "shell/shell_state.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zv {

struct App;

// The song grid MSfilesGrid as the timers and the keypad use it. The current
// cell and the scroll position live only in the grid.
class IGrid {
public:
    virtual ~IGrid() = default;
    virtual int TopRow() const = 0;
    virtual void SetTopRow(int row) = 0;
    virtual int Row() const = 0;
    virtual void SetRow(int row) = 0;
    virtual int LeftCol() const = 0;
    virtual void SetLeftCol(int col) = 0;
    virtual int Col() const = 0;
    virtual void SetCol(int col) = 0;
    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    virtual int CellForeColor() const = 0;
    virtual void SetBackColorSel(int color) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Single-step scroll actions (what a finger drag sends).
    virtual void LineUp() = 0;
    virtual void LineDown() = 0;
    virtual void LineLeft() = 0;
    virtual void LineRight() = 0;
    // The grid's selection-change handler.
    virtual void SelChange() = 0;
    struct ScreenRect {
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    virtual ScreenRect RectOnScreen() const = 0;
};

// Mouse buttons held now (1 left + 2 right + 4 middle) and the cursor in
// screen pixels, read by the gesture tick.
class IPointer {
public:
    virtual ~IPointer() = default;
    virtual int Buttons() const = 0;
    virtual double CursorX() const = 0;
    virtual double CursorY() const = 0;
};

// Pops up one of BrowseW's menus and waits until it closes; returns the
// objectName of the chosen item, "" when none was chosen.
class IMenuPresenter {
public:
    virtual ~IMenuPresenter() = default;
    // At a point of the main window (pixels): under a label or a button.
    virtual std::string PopUp(const std::string& menu, int x, int y) = 0;
    // The same with one item drawn as the menu's default (bold), as the
    // channel pop-up shows its "Channel Details".
    virtual std::string PopUpWithDefault(const std::string& menu, int x, int y, const std::string& defaultItem) = 0;
    // At a point of the screen (pixels): where IPointer says the cursor is.
    virtual std::string PopUpOnScreen(const std::string& menu, int screenX, int screenY) = 0;
};

// What only the widgets can do.
class IMainView {
public:
    virtual ~IMainView() = default;
    virtual void Focus(const std::string& control) = 0;
    virtual bool WindowVisible() const = 0;
    virtual void SetUpdatesEnabled(bool enabled) = 0;
    // The control table or the menu states changed: show them.
    virtual void ControlsChanged() = 0;
    virtual void RefreshCaption() = 0;
    // The captions and tool tips of the main window's labels and buttons in
    // the interface language.
    virtual void ApplyMainCaptions() = 0;
    // The main window's font, from the lyric font options.
    virtual void ApplyMainFont() = 0;
    // BarPic, the back colour, ImageLogo and the two progress controls' pictures.
    virtual void ApplyStartPictures() = 0;
};

// Key codes the key timer and the keypad use.
namespace keys {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Alt = 18, Escape = 27,
              Space = 32, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46,
              F = 70, M = 77, P = 80, R = 82, Add = 107, Subtract = 109, F1 = 112;
}

inline constexpr int kTimerKeyMs = 20;
inline constexpr int kTimerGesturesMs = 50;
inline constexpr int kTimerNotifyMs = 3000;
inline constexpr int kJustStoppedTickLimit = 100;
inline constexpr const char* kTalkOverCaption = "* TALK OVER *";
inline constexpr const char* kSafeModeBackupName = "zvopt.ini.safemode.bak";
inline constexpr const char* kAboutVersion = "7.0.07";

class Shell {
public:
    Shell(App& app, IShellCalls& calls, IMainView& view, IGrid& grid, IMenuPresenter& menus,
          IPointer& pointer);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    App& app() { return app_; }
    ShellState& state() { return st_; }
    ShellViewFlags& view() { return st_.view; }
    Controls& controls() { return c_; }
    const ChordGridFormat& chordGrid() const { return chord_; }
    std::map<std::string, MenuItemState>& menuItems() { return st_.menuItems; }
    MenuItemState& menuItem(const std::string& name) { return st_.menuItems.at(name); }
    // The pop-up menus, for the panels of the window that raise them.
    IMenuPresenter& menuPresenter() { return menus_; }

    // Window size for the layout: client W x H pixels, outer width OW pixels.
    void SetWindowSize(double W, double H, double outerWidthPx);
    LayoutSize size() const;

    // --- start-up ----------------------------------------------------------
    // The load handler: every step guarded; stops after the update check when
    // it asked to quit (the exit has run then).
    void Load(const std::vector<std::string>& args);
    std::vector<NamedStep> LoadSteps(const std::vector<std::string>& args);
    void RefreshCaption();

    // --- activation and exit -------------------------------------------------
    void Activate(const std::vector<std::string>& args);
    // The exit command: asks (unless ExitWithoutConfirm), then shuts down.
    void ExitPrg_Click();
    // Any other way to close (window manager, log-out, signals): the same
    // shut-down without the question, at most once.
    void CloseRequested();
    bool ExitStarted() const { return st_.ExitStarted; }
    void RegisterWindow(const std::string& name);
    void LabelClose_Click() { ExitPrg_Click(); }
    void LabelMaximize_Click();
    void Labelminimize_Click();

    // --- layout --------------------------------------------------------------
    void Form_Resize();
    void Dim_FINESTRE();
    void DIM_FIxedKarw();
    void Move_barraAccordi();
    void Move_MelodySheet();
    void RefreshMainBackground();
    void ApplyLedTimerRate();
    void ApplyHighContrastLayout();
    // Splitter ImageIndicator: a move with the buttons held, the cursor's
    // screen x and the window's outer left edge (pixels).
    void ImageIndicator_MouseMove(int buttons, double cursorScreenX, double windowLeftPx);
    void ImageIndicator_MouseUp();
    void CmdFrameMixerMove_Click();
    void MelodyBarPICALL_Resize();
    void Form_Click();
    void Form_GotFocus();

    // --- key polling ---------------------------------------------------------
    void StartTimerKey();
    void TimerKey_Tick();
    void Form_KeyDown(int keyCode, int shift);
    void Picture1_GotFocus();
    void Picture1_KeyDown(int keyCode, int shift);
    void Picture1_KeyUp(int keyCode, int shift);
    void LeggioRTF_GotFocus();

    // --- gestures ------------------------------------------------------------
    void SetTimerGesturesEnabled(bool enabled);
    bool TimerGesturesEnabled() const { return st_.TimerGesturesEnabled; }
    void TimerGestures_Tick();

    // --- tablet keypad --------------------------------------------------------
    void OpenTablet();  // CommandTablet and ImageTablet clicks
    void closeTbl_MouseDown();
    void CheckTSh_Click();
    void CheckTCtrl_Click();
    void TButton_MouseDown(int index);
    void TSlist_MouseDown(int index);
    int ToggleShiftState() const;

    // --- status message (TimerNotify) ------------------------------------------
    // rgb: the text colour in the options' form; -1 the line's own.
    void ShowStatusMessage(const std::string& text, int rgb = -1);
    void TimerNotify_Tick();
    bool TimerNotifyRunning() const;

    // --- commands ---------------------------------------------------------------
    void MenuLabel_Click(const std::string& label);
    void ContextMenuMouseDown(const std::string& control, int button, int x, int y);
    void FullScreenClick(const std::string& control);
    void Command8_Click();
    // The list button "L": the song-list menu along the bottom frame's top edge.
    void openList_Click();
    // The item chosen in a pop-up ("" none): its command, by the item's name.
    void MenuItemChosen(const std::string& item);
    void ButtonSongOnline_Click();
    void CmdYTBSearch_Click();
    void CmdSampler_Click();
    void CmdSaveVirtually_Click();
    void ButtonBackgr_MouseDown(int button);
    void CmdBacktrack_MouseDown(int button);
    void LabelYouTubeShow_Click(const std::string& currentSongFile);
    void LabelRemote_Click();
    void quickIco_Click(int index);
    void cmdFont1_Click();
    void cmdFont2_Click();
    void CmdHelp_Click();
    void CmdOpzioni_Click();

private:
    void Changed() { view_.ControlsChanged(); }
    void FocusPicture1IfShown();
    void RestartTabletCountdown();
    void RunShutdown();
    void Step(const char* name, const std::function<void()>& fn);
    void PageSingleColumn(bool forward, int step, bool clampEnd);
    void KeypadPage(bool forward);
    bool TalkOverConditions(int keyCode, int shift) const;
    void ShowWebError();

    App& app_;
    IShellCalls& calls_;
    IMainView& view_;
    IGrid& grid_;
    IMenuPresenter& menus_;
    IPointer& pointer_;
    ShellState& st_;  // App's: engine code reads the view flags without the window
    Controls c_;
    ChordGridFormat chord_;
    double W_ = 1024, H_ = 600, OWpx_ = 1024;
    bool stopLoad_ = false;
    std::string splashText_;
    platform::TimerId timerKey_ = 0;
    platform::TimerId timerGestures_ = 0;
    platform::TimerId timerNotify_ = 0;
};

struct ShortcutKey {
    int keyCode = 0;  // 0: none
    int shift = 0;
    bool operator==(const ShortcutKey&) const = default;
};
// Whether a key pressed on the main window goes on to the shortcut keys.
bool PassesToShortcutKeys(int keyCode, int shift);
// The shortcut key a tablet keypad button presses; none for the buttons that
// load from the list, page it or mix.
ShortcutKey KeypadShortcut(int index, bool listShown, bool mixing, int toggles);

// The support site and the YouTube web host (https only).
inline constexpr const char* kSupportSiteUrl = "https://www.zavora-music.example/support";
inline constexpr const char* kYoutubeHost = "www.youtube.com";
// The remote-help program's name on Linux, looked up on PATH only.
inline constexpr const char* kRemoteHelpProgram = "anydesk";

// https://<host>/watch?v=<reference>, the reference percent-encoded as one
// query value so it can never add a parameter, a path or a fragment.
std::string YoutubeWatchUrl(const std::string& reference);

// The BrowseW menus and the items whose state the shell sets.
const std::vector<std::string>& BrowseMenuNames();
std::map<std::string, MenuItemState> DesignMenuItems();

}  // namespace zv
