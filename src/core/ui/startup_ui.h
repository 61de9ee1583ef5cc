#pragma once
// The start-up sequence's windows: the splash FormLoading and the main
// window Mainw, as RunStartup drives them.

#include "core/startup.h"

#include <memory>

namespace zv {

class FormLoading;
class Mainw;

class QtStartupUi : public IStartupUi {
public:
    explicit QtStartupUi(App& app);
    ~QtStartupUi() override;

    void ShowSplash();
    FormLoading* Splash() const { return splash_.get(); }
    Mainw* MainWindow() const { return mainw_.get(); }

    void SetSplashStep(int progress, const std::string& text) override;
    void LoadInterfacePictures(App& app) override;
    void LoadMainWindow(App& app) override;
    WindowRect DesktopWorkArea() override;
    void ApplyMainWindowGeometry(const WindowGeometry& geometry) override;
    void ShowMainWindow() override;
    void CloseSplash() override;
    void FitBackgroundToMainWindow(App& app) override;

private:
    void ApplyOuterSize();
    App& app_;
    std::unique_ptr<FormLoading> splash_;
    std::unique_ptr<Mainw> mainw_;
    WindowGeometry pending_;  // re-applied once the window has its frame
};

}  // namespace zv
