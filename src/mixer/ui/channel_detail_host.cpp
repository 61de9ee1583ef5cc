/*
 * Links the channel detail panel to the main window. Visibility and width are written to the
 * shell's control table and then pushed to the widgets, and visibility is read back from that same
 * table. Focus and the instrument text go straight to the widgets, and pop-ups go through a menu
 * presenter owned here.
 */
#include "mixer/ui/channel_detail_host.h"

#include "core/app.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"

#include <QCursor>
#include <QLabel>

namespace zv::mixer {

namespace {
constexpr const char* kPlace = "ChannelDetailInterface";
}

MainwChannelPanelHost::MainwChannelPanelHost(App& app, shell::Mainw& w)
    : app_(app), w_(w), menus_(std::make_unique<shell::QtMenuPresenter>(w.browse(), w)) {}

MainwChannelPanelHost::~MainwChannelPanelHost() = default;

bool MainwChannelPanelHost::MixerShown() const { return w_.shell().controls().at("FrameMixer").visible; }

bool MainwChannelPanelHost::PanelShown() const { return w_.shell().controls().at(kPlace).visible; }

void MainwChannelPanelHost::ShowPanel(bool shown) {
    w_.shell().controls().at(kPlace).visible = shown;
    w_.PushControls();
    // Over the lyric stage's logo and pictures, which the window raised.
    if (QWidget* place = w_.control(kPlace); shown && place) place->raise();
}

void MainwChannelPanelHost::SetPanelWidth(int pixels) {
    w_.shell().controls().at(kPlace).width = pixels;
    w_.PushControls();
}

void MainwChannelPanelHost::FocusKeySink() {
    if (QWidget* p = w_.control("Picture1")) p->setFocus();
}

// Reads the label itself, not the table: channel 5 looks up PCNG(5). A missing control, or one
// that is not a QLabel, gives an empty string.
std::string MainwChannelPanelHost::InstrumentCellText(int channel) const {
    auto* cell = qobject_cast<QLabel*>(w_.control("PCNG(" + std::to_string(channel) + ")"));
    return cell ? cell->text().toStdString() : std::string();
}

std::string MainwChannelPanelHost::PopUp(const std::string& menu, int x, int y) {
    return menus_->PopUp(menu, x, y);
}

std::string MainwChannelPanelHost::PopUpAtCursor(const std::string& menu) {
    // QCursor::pos gives screen coordinates, hence PopUpOnScreen here instead of PopUp.
    const QPoint at = QCursor::pos();
    return menus_->PopUpOnScreen(menu, at.x(), at.y());
}

}  // namespace zv::mixer
