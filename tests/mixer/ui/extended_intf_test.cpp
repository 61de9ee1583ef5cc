// The master transpose panel as the performer uses it: its own key buttons
// and label, the value shown when it appears, and the close that removes
// the transposition.

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/ui/extended_intf.h"
#include "sequencer/sequencer_state.h"
#include "tests/support/fake_services.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include <memory>
#include <string>
#include <vector>

namespace zv {
namespace extended_intf_test {

// Puts the transpose panel in a shown host widget, clicks its buttons by object name and compares
// the label with the value in the sequencer's settings. The focus callback is replaced by a
// counter, and status messages go to a recorder. The panel belongs to the host widget, which
// deletes it.
struct PanelRig {
    App app;
    std::shared_ptr<test::RecordingStatus> status = std::make_shared<test::RecordingStatus>();
    QWidget host;
    ExtendedIntf* panel = new ExtendedIntf(app, &host);
    int focusReturns = 0;

    PanelRig() {
        app.core.services.status = status;
        panel->focusMainPicture = [this] { ++focusReturns; };
        host.resize(400, 200);
        host.show();
    }
    // A failed assertion leaves this helper and not the calling test, so the test goes on after a
    // missing button.
    void Click(const char* name) {
        auto* b = panel->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    std::string Shown() const { return panel->findChild<QLabel*>("labelTonalita")->text().toStdString(); }
};

TEST(MasterTransposePanel, KeyButtonsStepInsideTheRangeAndGiveTheFocusBack) {
    PanelRig r;
    r.panel->show();
    EXPECT_EQ(r.Shown(), "0");
    // Six clicks reach 5 because the last one stops at the limit.
    for (int i = 0; i < 6; ++i) r.Click("ButtonToneP");
    EXPECT_EQ(r.Shown(), "5");
    EXPECT_EQ(r.app.seq.settings.MasterTranspose.load(), 5);
    for (int i = 0; i < 7; ++i) r.Click("ButtonToneM");
    EXPECT_EQ(r.Shown(), "-2");
    // All 6 + 7 clicks hand the focus back, the one at the limit included.
    EXPECT_EQ(r.focusReturns, 13);
    for (const char* n : {"ButtonToneM", "ButtonToneP", "CmdClose"})
        EXPECT_EQ(r.panel->findChild<QAbstractButton*>(n)->focusPolicy(), Qt::NoFocus) << n;
}

TEST(MasterTransposePanel, ShowingItDisplaysTheValueInForce) {
    PanelRig r;
    EXPECT_FALSE(r.panel->isVisible()) << "hidden until the menu shows it";
    // Set without telling the panel, so showing it has to read the value again.
    r.app.seq.settings.MasterTranspose = -4;
    r.panel->show();
    EXPECT_EQ(r.Shown(), "-4");
}

TEST(MasterTransposePanel, CloseRemovesTheTranspositionSaysSoAndHides) {
    PanelRig r;
    r.panel->show();
    r.Click("ButtonToneP");
    r.Click("CmdClose");
    EXPECT_EQ(r.app.seq.settings.MasterTranspose.load(), 0);
    EXPECT_EQ(r.status->messages, (std::vector<std::string>{"MasterTranspose Removed"}));
    EXPECT_FALSE(r.panel->isVisible());
    // One return for the key button and one for the close.
    EXPECT_EQ(r.focusReturns, 2);
    r.panel->show();
    EXPECT_EQ(r.Shown(), "0");
}

}  // namespace extended_intf_test
}  // namespace zv
