/*
 * Lets the karaoke monitor run against a main window made of plain members. The overrides read
 * those members at each call, so a value changed in mid-test shows at the next query.
 */
#pragma once
// A main window as the karaoke monitor's host: scripted answers, recorded
// focus returns and menu checks.

#include "karaoke/ui/kar_monitor.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <string>
#include <vector>

namespace zv::test {

class RecordingMonitorHost : public KarMonitorHost {
public:
    bool mainVisible = true;
    int focusCalls = 0;
    std::string nextTitle = "STOP";
    // The back and fore colours differ in each component, so a mix-up of the two is visible in a
    // test.
    QColor nextTitleBack{1, 2, 3};
    QColor nextTitleFore{4, 5, 6};
    bool frameList = true;
    bool youtubeShown = false;
    QImage youtube;
    // One entry per call, repeats included, so size() is also the call count.
    std::vector<bool> checks;
    int backgroundColor = 0;

    bool MainVisible() const override { return mainVisible; }
    void FocusMain() override { ++focusCalls; }
    std::string NextTitleCaption() const override { return nextTitle; }
    QColor NextTitleBackColor() const override { return nextTitleBack; }
    QColor NextTitleForeColor() const override { return nextTitleFore; }
    bool FrameListVisible() const override { return frameList; }
    bool YoutubeFrameVisible() const override { return youtubeShown; }
    QImage YoutubeFrame() override { return youtube; }
    void SetMonitorMenuChecks(bool checked) override { checks.push_back(checked); }
    int MainBackgroundColor() const override { return backgroundColor; }
};

}  // namespace zv::test
