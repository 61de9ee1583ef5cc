#include "app/mixer_panel_wiring.h"

#include "core/app.h"
#include "mixer/ui/channel_detail.h"
#include "mixer/ui/channel_detail_host.h"
#include "mixer/mixer_state.h"
#include "mixer/strip.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace zv {

namespace {

// The panel as the strip drives it: its cells' clicks refresh it for their
// channel and a double click opens it on its first page.
class StripDrivenPanel : public mixer::IChannelDetailPanel {
public:
    explicit StripDrivenPanel(mixer::ChannelDetailInterface* p) : p_(p) {}
    void UserControl_Show() override {
        if (p_) p_->UserControl_Show();
    }
    void UserControl_FirstPage() override {
        if (p_) p_->UserControl_FirstPage();
    }
    void SetVisible(bool visible) override {
        if (p_) p_->SetVisible(visible);
    }

private:
    QPointer<mixer::ChannelDetailInterface> p_;
};

}  // namespace

void WireChannelPanel(App& app, shell::Mainw& w) {
    QWidget* slot = w.control("ChannelDetailInterface");
    if (!slot) return;
    // The pages go in a stacked widget: the place itself when it is one,
    // otherwise one filling it.
    auto* place = qobject_cast<QStackedWidget*>(slot);
    if (!place) {
        place = new QStackedWidget(slot);
        place->setObjectName("ChannelDetailPages");
        auto* fill = new QVBoxLayout(slot);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(place);
    }
    // The panel goes with the place, and its host with it.
    auto host = std::make_shared<mixer::MainwChannelPanelHost>(app, w);
    auto* panel = new mixer::ChannelDetailInterface(app, place, *host);
    panel->AdoptHost(host);
    // The family menus and user-bank captions read the names the start-up and
    // every options apply build.
    panel->SetNameTables(app.mixer.SoundNames.InstrumentNames, app.mixer.SoundNames.DrumKitNames);
    QPointer<mixer::ChannelDetailInterface> p(panel);
    app.mixer.detailPanel = std::make_shared<StripDrivenPanel>(panel);
    CommandRegistry& r = app.shell.commands;
    // The openers bring their page to the front, then hide and show the
    // panel so that its refresh runs even when it was shown already.
    auto open = [p](void (mixer::ChannelDetailInterface::*page)()) {
        if (!p) return;
        (p->*page)();
        p->ShowAgain();
    };
    r.RegisterPlain("PopDettagli", [open] { open(&mixer::ChannelDetailInterface::UserControl_FirstPage); });
    r.RegisterPlain("PopDrmEdit", [open] { open(&mixer::ChannelDetailInterface::CmdDrumEdit_Click); });
    r.RegisterPlain("popSuondEdit", [open] { open(&mixer::ChannelDetailInterface::CmdGoUser_Click); });
    r.RegisterPlain("UserControl_Show", [p] {
        if (p) p->UserControl_Show();
    });
    r.RegisterPlain("UserControl_FirstPage", [p] {
        if (p) p->UserControl_FirstPage();
    });
    r.RegisterPlain("CmdDrumEdit_Click", [p] {
        if (p) p->CmdDrumEdit_Click();
    });
    r.RegisterPlain("CmdGoUser_Click", [p] {
        if (p) p->CmdGoUser_Click();
    });
}

}  // namespace zv
