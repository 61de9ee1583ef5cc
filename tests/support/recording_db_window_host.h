#pragma once
// A recording main-window side for the database window: every call in order,
// a frame geometry the test sets, a karaoke monitor that toggles, and the
// recording menu presenter.

#include "database/ui/database_window.h"
#include "tests/support/recording_shell.h"

#include <string>
#include <vector>

namespace zv::test {

class RecordingDbWindowHost : public db::IDatabaseWindowHost {
public:
    std::vector<std::string> log;
    db::MainFrameGeometry geometry;
    bool monitorShown = false;
    bool handoffs = true;
    RecordingMenuPresenter menus;

    db::MainFrameGeometry MainGeometry() override { return geometry; }
    void HideMainWindow() override { log.push_back("HideMainWindow"); }
    void ShowMainWindow() override { log.push_back("ShowMainWindow"); }
    void ApplyMainLayout() override { log.push_back("ApplyMainLayout"); }
    void SetHandoffs(bool on) override {
        handoffs = on;
        log.push_back(on ? "handoffs on" : "handoffs off");
    }
    bool KarMonitorShown() override { return monitorShown; }
    void ToggleKarMonitor() override {
        monitorShown = !monitorShown;
        log.push_back("ToggleKarMonitor");
    }
    void SyncMonitorChecks() override { log.push_back(std::string("monitor checks ") + (monitorShown ? "on" : "off")); }
    void ShowDbSetup(IDbViewTargets&, QWidget*) override { log.push_back("ShowDbSetup"); }
    IMenuPresenter& Menus(QWidget&) override { return menus; }

    bool Logged(const std::string& entry) const {
        for (const std::string& e : log)
            if (e == entry) return true;
        return false;
    }
};

}  // namespace zv::test
