#pragma once
// Recording fakes of everything the main window shell calls, sharing one
// ordered call log, and a rig that builds a Shell on them with a manual
// clock, manual timers and a scripted keyboard.

#include "core/app.h"
#include "shell/shell.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_time.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zv::test {

using CallLog = std::vector<std::string>;

class RecordingShellCalls : public IShellCalls {
public:
    explicit RecordingShellCalls(CallLog& log) : log_(log) {}

    // Names whose call throws, to show that a failing step leaves the rest.
    std::set<std::string> failing;

#define ZV_SHELL_RECORD_VOID(name) \
    void name() override { Rec(#name); }
    ZV_SHELL_VOID_CALLS(ZV_SHELL_RECORD_VOID)
#undef ZV_SHELL_RECORD_VOID

    // Called on every key tick: counted, not logged.
    int deferredLoadRuns = 0;
    void RunDeferredLoadNext() override { ++deferredLoadRuns; }

    void SplashStep(int progress, const std::string& text) override {
        Rec("Splash(" + std::to_string(progress) + "," + text + ")");
    }
    void SetDefaultOptions() override {
        Rec("SetDefaultOptions");
        if (onSetDefaultOptions) onSetDefaultOptions();
    }
    bool SaveOptions() override {
        Rec("SaveOptions");
        if (onSaveOptions) return onSaveOptions();
        return true;
    }
    void SelectMixPreset(int i) override { Rec("SelectMixPreset(" + std::to_string(i) + ")"); }
    void SetDisplayTickInterval(int ms) override { Rec("SetDisplayTickInterval(" + std::to_string(ms) + ")"); }
    void SoundFrevDone(int v) override { Rec("SoundFrevDone(" + std::to_string(v) + ")"); }
    void SoundFChoDone(int v) override { Rec("SoundFChoDone(" + std::to_string(v) + ")"); }
    void BindDatabase(const std::string& p) override { Rec("BindDatabase(" + p + ")"); }
    void LayoutVideoWindow(int m) override { Rec("LayoutVideoWindow(" + std::to_string(m) + ")"); }
    void MarkLyricRowDirty(int r) override { Rec("MarkLyricRowDirty(" + std::to_string(r) + ")"); }
    void UnloadWindow(const std::string& n) override { Rec("UnloadWindow(" + n + ")"); }
    void LoadAudio(const std::string& p) override { Rec("LoadAudio(" + p + ")"); }
    void LoadSong(const std::string& p, bool a, bool b) override {
        Rec("LoadSong(" + p + "," + std::to_string(a) + "," + std::to_string(b) + ")");
    }
    void PlayYoutubeSong(const std::string& r, const std::string& t, const std::string& p) override {
        Rec("PlayYoutubeSong(" + r + "," + t + "," + p + ")");
    }
    void METRO_COMMAND(int c) override { Rec("METRO_COMMAND(" + std::to_string(c) + ")"); }
    void HandleShortcutKey(int k, int s) override {
        Rec("HandleShortcutKey(" + std::to_string(k) + "," + std::to_string(s) + ")");
    }
    void OpenSongList(int l) override { Rec("OpenSongList(" + std::to_string(l) + ")"); }
    void AudioMasterVolumeChanged(int v) override { Rec("AudioMasterVolume(" + std::to_string(v) + ")"); }
    void MidiMasterVolumeChanged(int v) override { Rec("MidiMasterVolume(" + std::to_string(v) + ")"); }
    void Mix_now(bool f) override { Rec("Mix_now(" + std::to_string(f) + ")"); }
    void MenuItemChosen(const std::string& i) override { Rec("MenuItemChosen(" + i + ")"); }
    void ShowWaitWindow(const std::string& t, const std::string& s) override {
        Rec("ShowWaitWindow(" + t + "," + s + ")");
    }
    void SetMainPicture(const std::string& p, int m, int l) override {
        Rec("SetMainPicture(" + p + "," + std::to_string(m) + "," + std::to_string(l) + ")");
    }

    std::string percDATABASE() override {
        Rec("percDATABASE");
        return databasePath;
    }
    bool FileExists(const std::string& p) override {
        Rec("FileExists(" + p + ")");
        return existing.count(p) != 0;
    }
    bool CheckForUpdates(bool silent) override {
        Rec("CheckForUpdates(" + std::to_string(silent) + ")");
        return updateAsksQuit;
    }
    std::string SongListName0() override { return songListName; }
    std::string ReadYtbVideoRef(const std::string& p) override {
        Rec("ReadYtbVideoRef(" + p + ")");
        return "ref";
    }
    bool NothingFollows() override { return nothingFollows; }
    bool Catalogue_IS_HIDDEN() override { return catalogueHidden; }
    bool IsAnythingPlaying() override { return playing; }
    int MidiSheetHeight() override { return sheetHeight; }
    bool KarMonitorVisible() override { return monitorVisible; }
    bool KarMonitorChordBarVisible() override { return monitorChordBar; }
    bool OpenUrl(const std::string& url) override {
        Rec("OpenUrl(" + url + ")");
        return openUrlWorks;
    }
    std::string FindRemoteHelpProgram() override { return remoteHelpPath; }
    std::string StartProgram(const std::string& p) override {
        Rec("StartProgram(" + p + ")");
        return startError;
    }

    // Answers.
    std::string databasePath = "/db/zavora.mdb";
    std::set<std::string> existing = {"/db/zavora.mdb"};
    bool updateAsksQuit = false;
    std::string songListName = "List 0";
    bool nothingFollows = true;
    bool catalogueHidden = false;
    bool playing = false;
    int sheetHeight = 120;
    bool monitorVisible = false;
    bool monitorChordBar = false;
    bool openUrlWorks = true;
    std::string remoteHelpPath;
    std::string startError;
    std::function<void()> onSetDefaultOptions;
    std::function<bool()> onSaveOptions;

private:
    void Rec(const std::string& entry) {
        log_.push_back(entry);
        const std::string name = entry.substr(0, entry.find('('));
        if (failing.count(name)) throw std::runtime_error(name + " failed");
    }
    CallLog& log_;
};

// Message boxes into the same log, answered from a script.
class LoggingMessageBox : public ScriptedMessageBox {
public:
    explicit LoggingMessageBox(CallLog& log) : log_(log) {}
    MsgAnswer Show(const std::string& title, const std::string& text, MsgIcon icon,
                   MsgButtons buttons) override {
        log_.push_back("Box(" + title + ")");
        return ScriptedMessageBox::Show(title, text, icon, buttons);
    }

private:
    CallLog& log_;
};

class FakeGrid : public IGrid {
public:
    explicit FakeGrid(CallLog* log = nullptr) : log_(log) {}
    int topRow = 0, row = 0, leftCol = 0, col = 0, rows = 100, cols = 1;
    int cellFore = 0x123456, backColorSel = -1;
    bool enabled = true;
    int linesUp = 0, linesDown = 0, linesLeft = 0, linesRight = 0, selChanges = 0;
    ScreenRect rect{100, 100, 500, 400};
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
    void LineUp() override { ++linesUp; }
    void LineDown() override { ++linesDown; }
    void LineLeft() override { ++linesLeft; }
    void LineRight() override { ++linesRight; }
    void SelChange() override {
        ++selChanges;
        if (log_) log_->push_back("SelChange");
    }
    ScreenRect RectOnScreen() const override { return rect; }

private:
    CallLog* log_;
};

class FakePointer : public IPointer {
public:
    int buttons = 0;
    double x = 0, y = 0;
    int Buttons() const override { return buttons; }
    double CursorX() const override { return x; }
    double CursorY() const override { return y; }
};

class RecordingMenuPresenter : public IMenuPresenter {
public:
    struct Popped {
        std::string menu;
        int x, y;
    };
    std::vector<Popped> popped;
    std::string choose;  // the item "chosen" in every pop-up
    std::string PopUp(const std::string& menu, int x, int y) override {
        popped.push_back({menu, x, y});
        return choose;
    }
};

class RecordingView : public IMainView {
public:
    std::vector<std::string> focused;
    bool windowVisible = true;
    int changes = 0;
    std::vector<bool> updates;
    void Focus(const std::string& c) override { focused.push_back(c); }
    bool WindowVisible() const override { return windowVisible; }
    void SetUpdatesEnabled(bool e) override { updates.push_back(e); }
    void ControlsChanged() override { ++changes; }
};

// A Shell on fakes, with the manual clock and timers installed as services.
struct ShellRig {
    App app;
    CallLog log;
    RecordingShellCalls calls{log};
    RecordingView view;
    FakeGrid grid{&log};
    RecordingMenuPresenter menus;
    FakePointer pointer;
    FakeMonotonicClock clock;
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(clock);
    std::shared_ptr<platform::KeyStateTable> keys = std::make_shared<platform::KeyStateTable>();
    std::shared_ptr<LoggingMessageBox> boxes = std::make_shared<LoggingMessageBox>(log);
    std::unique_ptr<Shell> shell;

    ShellRig() {
        app.core.services.timers = timers;
        app.core.services.keys = keys;
        app.core.services.messages = boxes;
        app.core.lang.UiText.assign(kUiTextSlotCount, "");
        for (int i = 0; i < kUiTextSlotCount; ++i) app.core.lang.UiText[i] = "T" + std::to_string(i);
        shell = std::make_unique<Shell>(app, calls, view, grid, menus, pointer);
        shell->SetWindowSize(1024, 600, 1024);
    }
    Shell& s() { return *shell; }
    Control& c(const std::string& name) { return shell->controls().at(name); }
    void Tick(int ms) { timers->Advance(ms); }
};

}  // namespace zv::test
