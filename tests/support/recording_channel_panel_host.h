#pragma once
// The channel detail panel's host for widget tests: it shows and hides the
// panel's place itself and records what the panel asked of the window.

#include "mixer/ui/channel_detail.h"

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace zv::test {

class RecordingChannelPanelHost : public mixer::IChannelPanelHost {
public:
    QWidget* place = nullptr;  // the stacked place the panel fills
    bool mixerShown = true;
    int width = 0;
    int keySinkFocused = 0;
    std::vector<std::string> cellTexts = std::vector<std::string>(17);
    struct Popped {
        std::string menu;
        int x, y;
        bool atCursor;
    };
    std::vector<Popped> popped;
    std::string choose;  // the item "chosen" in every menu

    bool MixerShown() const override { return mixerShown; }
    bool PanelShown() const override { return place && place->isVisible(); }
    void ShowPanel(bool shown) override {
        if (place) place->setVisible(shown);
    }
    void SetPanelWidth(int pixels) override { width = pixels; }
    void FocusKeySink() override { ++keySinkFocused; }
    std::string InstrumentCellText(int channel) const override {
        return channel >= 1 && channel <= 16 ? cellTexts[static_cast<std::size_t>(channel)] : std::string();
    }
    std::string PopUp(const std::string& menu, int x, int y) override {
        popped.push_back({menu, x, y, false});
        return choose;
    }
    std::string PopUpAtCursor(const std::string& menu) override {
        popped.push_back({menu, 0, 0, true});
        return choose;
    }
};

}  // namespace zv::test
