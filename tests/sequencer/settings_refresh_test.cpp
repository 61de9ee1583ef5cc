#include "core/app.h"
#include "core/core_state.h"
#include "core/hooks.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"

#include <gtest/gtest.h>

// The tick reads its own copy of the options; that copy must follow every
// options load and apply once the sequencer has registered itself.
TEST(SequencerSettings, FollowOptionsAfterEveryApply) {
    zv::App app;
    zv::RegisterSequencerHooks(app);
    app.core.opt.ClockKind = 2;
    app.core.opt.ClockPeriod = 20;
    app.core.opt.DefaultPort = 99;  // no such port: the tick falls back to port 0
    zv::RunGuardedSteps(app, app.core.hooks.afterOptionsApplied);
    EXPECT_EQ(app.seq.settings.ClockKind, 2);
    EXPECT_EQ(app.seq.settings.ClockPeriod, 20);
    EXPECT_EQ(app.seq.settings.ClockResolution, 5);
    EXPECT_EQ(app.seq.settings.DefaultPort, 0);

    app.core.opt.ClockKind = 1;
    zv::RunGuardedSteps(app, app.core.hooks.afterOptionsApplied);
    EXPECT_EQ(app.seq.settings.ClockResolution, 100);
}
