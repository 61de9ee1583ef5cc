/*
 * Stands in for the mixer's windows so a test can read back what mixer code drew and did. What the
 * strip displays overwrites the last value in plain members, while actions are appended to a log
 * as short strings; background colours and button values go to both. The strip and the detail
 * panel keep separate logs, so the order between the two is not recorded.
 */
#pragma once
// Recording fakes of the mixer's window interfaces: the strip's cells keep
// their last text, tooltip and colours; every other call goes to a log.

#include "mixer/strip.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

class RecordingMixerStripView : public mixer::IMixerStripView {
public:
    struct Cell {
        std::string text, toolTip;
        // 0xFFFFFFFF means no colour set; RestoreCellBackColor writes it again, so only the log
        // tells a restored cell from one never painted.
        std::uint32_t fore = 0xFFFFFFFF, back = 0xFFFFFFFF;
        int textWrites = 0;
    };
    std::map<std::pair<mixer::StripCell, int>, Cell> cells;
    std::array<std::uint32_t, 17> leds{};
    std::uint32_t inputIndicator = 0;
    std::map<std::string, int> buttons;
    std::vector<std::string> log;
    bool windowVisible = true;

    // A lookup creates a missing cell with its defaults, so even reading an untouched cell adds an
    // entry to cells.
    Cell& cell(mixer::StripCell c, int ch) { return cells[{c, ch}]; }

    void SetCellText(mixer::StripCell c, int ch, const std::string& t) override {
        Cell& x = cell(c, ch);
        x.text = t;
        ++x.textWrites;
    }
    void SetCellToolTip(mixer::StripCell c, int ch, const std::string& t) override { cell(c, ch).toolTip = t; }
    void SetCellForeColor(mixer::StripCell c, int ch, std::uint32_t v) override { cell(c, ch).fore = v; }
    void SetCellBackColor(mixer::StripCell c, int ch, std::uint32_t v) override {
        cell(c, ch).back = v;
        log.push_back("back " + std::to_string(ch) + " " + std::to_string(v));
    }
    void RestoreCellBackColor(mixer::StripCell c, int ch) override {
        cell(c, ch).back = 0xFFFFFFFF;
        log.push_back("restore " + std::to_string(ch));
    }
    // ch indexes the array directly and must be 0 to 16, as operator[] does no range check.
    void SetLed(int ch, std::uint32_t v) override { leds[static_cast<std::size_t>(ch)] = v; }
    void SetInputIndicator(std::uint32_t v) override { inputIndicator = v; }
    void FlipLocatorButton(int index) override { log.push_back("flip " + std::to_string(index)); }
    void SetButtonValue(const std::string& name, int value) override {
        buttons[name] = value;
        log.push_back(name + "=" + std::to_string(value));
    }
    // Rows are 15 apart starting at 60, so channel 1 gives 60 and channel 3 gives 60 + 15 * 2 =
    // 90, whichever cell is asked for.
    mixer::CellBox CellRect(mixer::StripCell, int ch) const override { return {34, 60 + 15 * (ch - 1), 110, 14}; }
    void PopUpMenu(const std::string& menu, int x, int y, const std::string& def) override {
        log.push_back("menu " + menu + " " + std::to_string(x) + "," + std::to_string(y) + " " + def);
    }
    void SetMenuItemCaption(const std::string& item, const std::string& caption) override {
        log.push_back("caption " + item + " " + caption);
    }
    void HideMixerKeysLabel() override { log.push_back("hide LabelUseKey"); }
    void ToggleMixerFrame() override { log.push_back("toggle FrameMixer"); }
    bool WindowVisible() const override { return windowVisible; }
    void FocusPicture1() override { log.push_back("focus Picture1"); }
};

class RecordingChannelDetailPanel : public mixer::IChannelDetailPanel {
public:
    std::vector<std::string> log;
    void UserControl_Show() override { log.push_back("UserControl_Show"); }
    void UserControl_FirstPage() override { log.push_back("UserControl_FirstPage"); }
    void SetVisible(bool v) override { log.push_back(v ? "Visible" : "Hidden"); }
};

}  // namespace zv::test
