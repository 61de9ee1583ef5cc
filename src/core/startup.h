#pragma once
// The start-up sequence that runs behind the splash window, the safe-mode
// check, the main window's size by WindowMode, and the shut-down duties of
// the application core.
//
// Order of one start (each later subsystem's step runs from its hook in
// HookLists::startup, so the order holds as the subsystems land):
//   1. language: lang.def and the UiText table
//   2. options: LoadOptions(999)
//   3. drum-note names            (hook startup.drumNoteNames)
//   4. crossfade presets          (hook startup.mixPresets)
//   5. played-songs log name      (hook startup.playedSongsLog)
//   6. "Reading images and media data" at 15: the interface pictures
//   7. the channel bank file      (hook startup.bankFile)
//   8. SongKind 0                 (hook startup.songKindReset)
//   9. other registered steps     (startupSteps)
//  10. the main window's load     (its load runs mainWindowLoadSteps)
//  11. sizing by WindowMode, with NO_RESIZE_RTN set around the change
//  12. show the main window, close the splash
//  13. the background picture resized to the window (hook startup.mainBackground)
//  14. the subtitle ticker when SubtitleShown (hook startup.subtitleTicker)
// Every step runs through the guarded step runner: a failing step is logged
// for the debug console and the start goes on.

#include <functional>
#include <string>
#include <vector>

namespace zv {

struct App;

namespace platform {
class IKeyState;
}

// --- window sizing ------------------------------------------------------------

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
};

// What the main window becomes for a WindowMode. Sizes are the outer size,
// border and caption included.
struct WindowGeometry {
    bool frameless = false;      // no border or caption
    bool maximized = false;      // window state maximised
    bool setPosition = false;    // move the outer top-left to outer.x, outer.y
    bool setSize = false;        // make the outer size outer.width x outer.height
    WindowRect outer;
    int mainWindowMaximized = -1;  // new MainWindowMaximized: 1 true, 0 false, -1 unchanged
    bool operator==(const WindowGeometry&) const = default;
};

inline constexpr int kFixedWindowWidth = 1024;
inline constexpr int kFixedWindowHeight = 600;

// 0: maximised without border; 1: a bordered 1024 x 600 window where it is;
// 2: a bordered window filling the desktop work area, placed at the work
// area's top-left (a panel on the left or top would hide part of a window
// placed at 0,0). Any other value is taken as 1, the size that fits every
// screen the program runs on.
WindowGeometry GeometryForWindowMode(int windowMode, const WindowRect& workArea);

// --- what start-up needs of the windows -----------------------------------

// The splash and the main window as the sequence drives them; the real one
// is core/ui/startup_ui.h, tests record the calls.
class IStartupUi {
public:
    virtual ~IStartupUi() = default;
    // Progress 0..100 on the splash's bar Loading and the text in its label
    // info, repainted at once.
    virtual void SetSplashStep(int progress, const std::string& text) = 0;
    // Loads the interface pictures into app.core.pictures.
    virtual void LoadInterfacePictures(App& app) = 0;
    // Creates the main window (hidden); its load runs mainWindowLoadSteps.
    virtual void LoadMainWindow(App& app) = 0;
    virtual WindowRect DesktopWorkArea() = 0;
    virtual void ApplyMainWindowGeometry(const WindowGeometry& geometry) = 0;
    virtual void ShowMainWindow() = 0;
    virtual void CloseSplash() = 0;
    // Stretches PicKarBackground to the main window's inner size.
    virtual void FitBackgroundToMainWindow(App& app) = 0;
};

// The text shown while the pictures and the bank file load.
inline constexpr const char* kReadingPicturesText = "Reading images and media data";
inline constexpr int kReadingPicturesProgress = 15;

// Runs the whole sequence above on the user-interface thread.
void RunStartup(App& app, IStartupUi& ui);

// Safe mode starts when the command line is exactly the one argument "p"
// (case-sensitive, nothing else) or when Ctrl is held now. args are the
// arguments after the program name, without --program-folder.
bool SafeModeRequested(const std::vector<std::string>& args, platform::IKeyState* keys);

// --- shut-down ------------------------------------------------------------------

// The application core's part of the exit sequence, in order: the mouse-wheel
// hook is removed (unhookMouseWheel, may be empty), the options are saved,
// the registered shut-down steps run (clock, outputs, players, log, windows),
// and the temporary files are deleted. The caller then closes the main window.
void RunShutdown(App& app, const std::function<void()>& unhookMouseWheel);

}  // namespace zv
