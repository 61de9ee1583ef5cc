#pragma once
// The start-up sequence's windows: the splash FormLoading and the main
// window Mainw, as RunStartup drives them.

#include "core/startup.h"

#include <functional>
#include <memory>

class QWidget;

namespace zv {

class FormLoading;
class Mainw;

// The main window as QtStartupUi hands it out: a QWidget*, which also
// converts to the core's own frame Mainw* (nullptr when another window is
// installed), for the callers that reach into that frame.
class MainWindowRef {
public:
    explicit MainWindowRef(QWidget* w) : w_(w) {}
    operator QWidget*() const { return w_; }
    operator Mainw*() const;
    QWidget* operator->() const { return w_; }
    explicit operator bool() const { return w_ != nullptr; }

private:
    QWidget* w_;
};

// How the main window is made and loaded. The program installs the player's
// window; left empty, the application core's own plain frame (Mainw in
// forms.h) is used, which is all the core needs to start.
struct MainWindowFactory {
    std::function<std::unique_ptr<QWidget>(App&)> create;
    // The window's load handler, run once right after create.
    std::function<void(QWidget&, App&)> load;
};

class QtStartupUi : public IStartupUi {
public:
    explicit QtStartupUi(App& app, MainWindowFactory factory = {});
    ~QtStartupUi() override;

    // Shows the splash. It stays on top of every window but the start-up's
    // own questions: while a dialog (a message box, a file dialog) is up,
    // the splash is hidden, so the performer never faces a frozen splash
    // over a question they cannot see; it comes back when the last one goes.
    void ShowSplash();
    FormLoading* Splash() const { return splash_.get(); }
    MainWindowRef MainWindow() const { return MainWindowRef(mainw_.get()); }

    void SetSplashStep(int progress, const std::string& text) override;
    void LoadInterfacePictures(App& app) override;
    void LoadMainWindow(App& app) override;
    WindowRect DesktopWorkArea() override;
    void ApplyMainWindowGeometry(const WindowGeometry& geometry) override;
    void ShowMainWindow() override;
    void CloseSplash() override;
    void FitBackgroundToMainWindow(App& app) override;

private:
    class SplashGuard;
    void ApplyOuterSize();
    App& app_;
    std::unique_ptr<FormLoading> splash_;
    std::unique_ptr<SplashGuard> guard_;
    MainWindowFactory factory_;
    std::unique_ptr<QWidget> mainw_;
    WindowGeometry pending_;  // re-applied once the window has its frame
};

}  // namespace zv
