/*
 * Supplies the shell with fake windows, grid, pointer, menus and view, so its behaviour can be
 * driven and checked without a desktop. Window calls and hook calls append to a log owned by the
 * test and passed in by reference, which shows their order across both; the grid can join it for
 * selection changes. The other fakes keep their own lists and counters. Answers come from public
 * members that a test sets before the call that reads them.
 */
#pragma once
// One recording fake for each interface of the main window's behaviour:
// the windows and the desktop (IShellCalls), the widgets (IMainView), the
// song grid, the pointer and the menus; and recording shell hooks, the
// running order's side as the shell sees it. Window calls and hooks share one
// ordered log with the message boxes of the rig that uses them.

#include "core/app.h"
#include "shell/shell.h"
#include "shell/shell_state.h"

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::test {

using CallLog = std::vector<std::string>;

// Most overrides go through Rec, which logs and may throw. The two plain queries,
// KarMonitorChordBarVisible and FindRemoteHelpProgram, bypass it, so they are neither logged nor
// able to fail.
class RecordingShellCalls : public IShellCalls {
public:
    explicit RecordingShellCalls(CallLog& log) : log_(log) {}

    // Names whose call throws, to show that a failing step leaves the rest.
    std::set<std::string> failing;

    void SplashStep(int progress, const std::string& text) override {
        // Logged as Splash, so that is the name to put into failing, not SplashStep.
        Rec("Splash(" + std::to_string(progress) + "," + text + ")");
    }
    void HookRemoteMessages() override { Rec("HookRemoteMessages"); }
    void UnhookRemoteMessages() override { Rec("UnhookRemoteMessages"); }
    void ApplyMainLayout() override { Rec("ApplyMainLayout"); }
    void RecreateSongGrid() override { Rec("RecreateSongGrid"); }
    void FillCoverCombo() override { Rec("FillCoverCombo"); }
    void InitKeySignatureNames() override { Rec("InitKeySignatureNames"); }
    void BuildVoiceNameTables() override { Rec("BuildVoiceNameTables"); }
    void UnhookMouseWheel() override { Rec("UnhookMouseWheel"); }
    void MinimizeMainWindow() override { Rec("MinimizeMainWindow"); }
    void QuitApplication() override { Rec("QuitApplication"); }
    void ShowWaitWindow(const std::string& t, const std::string& s) override {
        Rec("ShowWaitWindow(" + t + "," + s + ")");
    }
    void KaraMon() override { Rec("KaraMon"); }
    bool KarMonitorChordBarVisible() override { return monitorChordBar; }
    void SetMainPicture(const std::string& p, int m, int l) override {
        Rec("SetMainPicture(" + p + "," + std::to_string(m) + "," + std::to_string(l) + ")");
    }
    bool OpenUrl(const std::string& url) override {
        // Rec may throw before the return, which gives two distinct failures to test: an exception
        // through failing, or a false answer through openUrlWorks.
        Rec("OpenUrl(" + url + ")");
        return openUrlWorks;
    }
    std::string FindRemoteHelpProgram() override { return remoteHelpPath; }
    std::string StartProgram(const std::string& p) override {
        Rec("StartProgram(" + p + ")");
        return startError;
    }

    // Answers.
    bool monitorChordBar = false;
    bool openUrlWorks = true;
    std::string remoteHelpPath;
    std::string startError;

private:
    void Rec(const std::string& entry) {
        // Logged before the throw, so a step that fails still shows up as attempted.
        log_.push_back(entry);
        // Cuts the arguments off: "OpenUrl(x)" gives "OpenUrl". Without a parenthesis find returns
        // npos and substr keeps the whole entry, so "KaraMon" stays "KaraMon".
        const std::string name = entry.substr(0, entry.find('('));
        if (failing.count(name)) throw std::runtime_error(name + " failed");
    }
    // A reference, not a copy: the log has to outlive this object.
    CallLog& log_;
};

// Installs every shell hook into an App: each call goes into the log (the
// deferred load, called on every key tick, is counted instead) and the
// questions answer from the members.
struct RecordingShellHooks {
    // Pass the same log as to RecordingShellCalls to see hooks and window calls in one order.
    explicit RecordingShellHooks(CallLog& log) : log_(log) {}
    bool nothingFollows = true;
    bool playing = false;
    int deferredLoadRuns = 0;
    bool manualMix = false;

    void Install(App& app) {
        // The hooks installed below capture this, so the object must stay in place and outlive
        // their use; a copy of it would not receive the calls or supply the answers.
        ShellHooks& h = app.shell.hooks;
        h.LoadNextInList = [this] { log_.push_back("LoadNextInList"); };
        h.RunDeferredLoadNext = [this] { ++deferredLoadRuns; };
        h.LoadFromList = [this] { log_.push_back("loadFromList"); };
        // Read at each call, not at Install, so a test may change the answer between two steps.
        h.NothingFollows = [this] { return nothingFollows; };
        h.StopSong = [this] { log_.push_back("StopSong"); };
        h.IsAnythingPlaying = [this] { return playing; };
        h.CommitSliderSeek = [this] { log_.push_back("CommitSliderSeek"); };
        h.ClearSongsForOptions = [this] { log_.push_back("ClearSongsForOptions"); };
        // to_string turns the bool into a digit: a manual mix logs "Mix_now(1)", any other
        // "Mix_now(0)".
        h.MixNow = [this](bool manual) { log_.push_back("Mix_now(" + std::to_string(manual) + ")"); };
        h.SelectMixPreset = [this](int i) { log_.push_back("SelectMixPreset(" + std::to_string(i) + ")"); };
        h.OpenSongList = [this](int l) { log_.push_back("OpenSongList(" + std::to_string(l) + ")"); };
        h.IsManualMix = [this] { return manualMix; };
    }

private:
    CallLog& log_;
};

// Stores scroll position and cursor as given, with no clamping to rows or cols: SetRow(150) is
// kept although rows is 100. Keeping within range is left to the code under test.
class FakeGrid : public IGrid {
public:
    // Without a log, selection changes are still counted in selChanges.
    explicit FakeGrid(CallLog* log = nullptr) : log_(log) {}
    int topRow = 0, row = 0, leftCol = 0, col = 0, rows = 100, cols = 1;
    int cellFore = 0x123456, backColorSel = -1;
    bool enabled = true;
    int linesUp = 0, linesDown = 0, linesLeft = 0, linesRight = 0, selChanges = 0;
    ScreenRect rect{100, 100, 500, 400};
    // Filled by the setters only; assigning topRow or row directly sets up a test without leaving
    // an entry.
    std::vector<std::string> writes;  // order of TopRow/Row/LeftCol/Col writes

    int TopRow() const override { return topRow; }
    void SetTopRow(int r) override { topRow = r; writes.push_back("TopRow=" + std::to_string(r)); }
    int Row() const override { return row; }
    void SetRow(int r) override { row = r; writes.push_back("Row=" + std::to_string(r)); }
    int LeftCol() const override { return leftCol; }
    void SetLeftCol(int c) override { leftCol = c; writes.push_back("LeftCol=" + std::to_string(c)); }
    int Col() const override { return col; }
    void SetCol(int c) override { col = c; writes.push_back("Col=" + std::to_string(c)); }
    int Rows() const override { return rows; }
    int Cols() const override { return cols; }
    int CellForeColor() const override { return cellFore; }
    void SetBackColorSel(int c) override { backColorSel = c; }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool e) override { enabled = e; }
    // The line steps are only counted; topRow and leftCol do not move with them.
    void LineUp() override { ++linesUp; }
    void LineDown() override { ++linesDown; }
    void LineLeft() override { ++linesLeft; }
    void LineRight() override { ++linesRight; }
    void SelChange() override {
        ++selChanges;
        // Puts the selection change among the shell's other calls, so its place in the sequence
        // can be checked.
        if (log_) log_->push_back("SelChange");
    }
    ScreenRect RectOnScreen() const override { return rect; }

private:
    CallLog* log_;
};

// Buttons and position stay put until the test changes them, so a drag is played by assigning new
// values between calls.
class FakePointer : public IPointer {
public:
    int buttons = 0;
    double x = 0, y = 0;
    int Buttons() const override { return buttons; }
    double CursorX() const override { return x; }
    double CursorY() const override { return y; }
};

// Answers at once with choose instead of waiting for a user, and notes where each menu was asked
// for.
class RecordingMenuPresenter : public IMenuPresenter {
public:
    struct Popped {
        std::string menu;
        int x, y;
        bool onScreen = false;  // x, y are screen pixels, not the window's
        // Has a default so the shorter initialisers below may omit it; an empty string then marks
        // a pop-up without a default item.
        std::string defaultItem = {};
    };
    std::vector<Popped> popped;
    std::string choose;  // the item "chosen" in every pop-up
    std::string PopUp(const std::string& menu, int x, int y) override {
        popped.push_back({menu, x, y, false});
        return choose;
    }
    std::string PopUpWithDefault(const std::string& menu, int x, int y, const std::string& defaultItem) override {
        popped.push_back({menu, x, y, false, defaultItem});
        return choose;
    }
    std::string PopUpOnScreen(const std::string& menu, int x, int y) override {
        // The true flag is the only difference in the record from PopUp, and keeps the two
        // coordinate systems apart.
        popped.push_back({menu, x, y, true});
        return choose;
    }
};

class RecordingView : public IMainView {
public:
    std::vector<std::string> focused;
    bool windowVisible = true;
    int changes = 0;
    // Kept as a sequence so a test can check that a false is followed by a true, which a single
    // flag could not show.
    std::vector<bool> updates;
    void Focus(const std::string& c) override { focused.push_back(c); }
    bool WindowVisible() const override { return windowVisible; }
    void SetUpdatesEnabled(bool e) override { updates.push_back(e); }
    void ControlsChanged() override { ++changes; }
    void RefreshCaption() override { ++captionRefreshes; }
    void ApplyMainCaptions() override { ++captionsApplied; }
    void ApplyMainFont() override { ++fontsApplied; }
    void ApplyStartPictures() override { ++picturesApplied; }
    // Separate counters show how often each refresh ran, but not the order between them.
    int captionRefreshes = 0, captionsApplied = 0, fontsApplied = 0, picturesApplied = 0;
};

}  // namespace zv::test
