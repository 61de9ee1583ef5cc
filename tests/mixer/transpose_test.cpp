// The master transposition: its limits, its one home in the sequencer's
// settings (which an options apply leaves alone), and the close that removes it.

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/transpose.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "tests/support/fake_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv {
namespace transpose_test {

TEST(MasterTranspose, StepsStopAtPlusFiveAndMinusSix) {
    App app;
    int v = 0;
    for (int i = 0; i < 5; ++i) v = MasterToneUp(app);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(MasterToneUp(app), 5) << "a sixth step up leaves +5";
    for (int i = 0; i < 11; ++i) v = MasterToneDown(app);
    EXPECT_EQ(v, -6);
    EXPECT_EQ(MasterToneDown(app), -6);
    EXPECT_EQ(app.seq.settings.MasterTranspose.load(), -6) << "the sequencer's settings are its home";
}

TEST(MasterTranspose, AnOptionsApplyLeavesIt) {
    App app;
    MasterToneUp(app);
    MasterToneUp(app);
    RefreshSequencerSettings(app);
    EXPECT_EQ(MasterTranspose(app), 2);
}

TEST(MasterTranspose, RemovingItSaysSoOnTheStatusLine) {
    App app;
    auto status = std::make_shared<test::RecordingStatus>();
    app.core.services.status = status;
    MasterToneDown(app);
    RemoveMasterTranspose(app);
    EXPECT_EQ(MasterTranspose(app), 0);
    EXPECT_EQ(status->messages, (std::vector<std::string>{"MasterTranspose Removed"}));
}

}  // namespace transpose_test
}  // namespace zv
