/*
 * Replaces the playback display with a list of call names, so a test can check which parts were
 * cleared and in what order. The flags answer the queries and are not touched by the recorded
 * calls.
 */
#pragma once
// A recording IPlaybackDisplay: every change is noted by name, the queries
// answer what the test set.

#include "karaoke/playback_display.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zv::test {

class RecordingPlaybackDisplay : public IPlaybackDisplay {
public:
    std::vector<std::string> calls;
    // Test input only: HideSongList, for example, leaves locked as it was, and the queries add
    // nothing to calls.
    bool locked = false, mixer = false, monitor = false;

    // Tells whether a name occurs at least once; for order or repeats a test has to look at calls
    // itself.
    bool Has(const std::string& name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }

    bool ListLocked() override { return locked; }
    void HideSongList() override { calls.push_back("HideSongList"); }
    bool MixerFrameVisible() override { return mixer; }
    void RedrawMixerFrame() override { calls.push_back("RedrawMixerFrame"); }
    void ShowIdleLogo() override { calls.push_back("ShowIdleLogo"); }
    void ClearMainPicture() override { calls.push_back("ClearMainPicture"); }
    void HideCdgPicture() override { calls.push_back("HideCdgPicture"); }
    void ClearCdgPicture() override { calls.push_back("ClearCdgPicture"); }
    void HideBall() override { calls.push_back("HideBall"); }
    void HidePreListen() override { calls.push_back("HidePreListen"); }
    void ResetLevelMeters() override { calls.push_back("ResetLevelMeters"); }
    void Move_barraAccordi() override { calls.push_back("Move_barraAccordi"); }
    void ResetMelodyBar() override { calls.push_back("ResetMelodyBar"); }
    // The argument is folded into the name, so look for EnableRecord or DisableRecord, not for
    // EnableRecordButton.
    void EnableRecordButton(bool on) override { calls.push_back(on ? "EnableRecord" : "DisableRecord"); }
    bool MonitorShown() override { return monitor; }
    void HideMonitorVideo() override { calls.push_back("HideMonitorVideo"); }
    void ShowMonitorIdleLogo() override { calls.push_back("ShowMonitorIdleLogo"); }
    void ClearMonitorPicture() override { calls.push_back("ClearMonitorPicture"); }
    void ClearMonitorCdg() override { calls.push_back("ClearMonitorCdg"); }
    void HideMonitorBall() override { calls.push_back("HideMonitorBall"); }
};

}  // namespace zv::test
