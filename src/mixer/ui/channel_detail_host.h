#pragma once
// The channel detail panel's host on the main window: the place's entry of
// the window's control table (its visibility and width), the key sink, the
// window's menus and the mixer strip's cells.

#include "mixer/ui/channel_detail.h"

#include <memory>

namespace zv {

class IMenuPresenter;

namespace shell {
class Mainw;
}

namespace mixer {

class MainwChannelPanelHost : public IChannelPanelHost {
public:
    MainwChannelPanelHost(App& app, shell::Mainw& w);
    ~MainwChannelPanelHost() override;

    bool MixerShown() const override;
    bool PanelShown() const override;
    void ShowPanel(bool shown) override;
    void SetPanelWidth(int pixels) override;
    void FocusKeySink() override;
    std::string InstrumentCellText(int channel) const override;
    std::string PopUp(const std::string& menu, int x, int y) override;
    std::string PopUpAtCursor(const std::string& menu) override;

private:
    App& app_;
    shell::Mainw& w_;
    std::unique_ptr<IMenuPresenter> menus_;  // the window's menus, opened as the shell opens them
};

}  // namespace mixer
}  // namespace zv
