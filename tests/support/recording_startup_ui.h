#pragma once
// A start-up UI that only writes what it was asked into a shared log, so a
// test can see the whole start in order (core steps and hooks alike).

#include "core/app.h"
#include "core/core_state.h"
#include "core/startup.h"

#include <string>
#include <vector>

namespace zv::test {

class RecordingStartupUi : public IStartupUi {
public:
    explicit RecordingStartupUi(std::vector<std::string>& log) : log_(log) {}

    WindowRect workArea{0, 0, 1920, 1050};
    WindowGeometry applied;
    bool noResizeDuringApply = false;  // NO_RESIZE_RTN as the geometry was applied
    App* app = nullptr;                // set to read NO_RESIZE_RTN during the change

    void SetSplashStep(int progress, const std::string& text) override {
        log_.push_back("splash " + std::to_string(progress) + " " + text);
    }
    void LoadInterfacePictures(App&) override { log_.push_back("pictures"); }
    void LoadMainWindow(App& a) override {
        log_.push_back("main window load");
        RunGuardedSteps(a, a.core.hooks.mainWindowLoadSteps);
    }
    WindowRect DesktopWorkArea() override { return workArea; }
    void ApplyMainWindowGeometry(const WindowGeometry& g) override {
        applied = g;
        if (app) noResizeDuringApply = app->core.NO_RESIZE_RTN;
        log_.push_back("size");
    }
    void ShowMainWindow() override { log_.push_back("show"); }
    void CloseSplash() override { log_.push_back("splash closed"); }
    void FitBackgroundToMainWindow(App&) override { log_.push_back("background fitted"); }

private:
    std::vector<std::string>& log_;
};

// A step that writes its name into the log when it runs.
inline NamedStep LogStep(std::vector<std::string>& log, std::string name) {
    return NamedStep{name, [&log, name](App&) { log.push_back(name); }};
}

}  // namespace zv::test
