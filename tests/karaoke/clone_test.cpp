// The refresh intervals: the display tick's table and the clone's rule.

#include "karaoke/clone_rule.h"

#include <gtest/gtest.h>

namespace zv::clone_rule_test {

TEST(CloneInterval, FollowsFpsAndGoesTo40MsForVideoAndYoutube) {
    struct Case {
        int fps, kind, ms;
    } cases[] = {
        {0, 1, 50}, {1, 1, 100}, {2, 1, 200}, {3, 2, 400},
        {2, 3, 40}, {2, 5, 40}, {7, 3, 40},
        {7, 1, 0}, {-1, 2, 0}, {4, 0, 0},   // 0: leave the interval as it is
    };
    for (const Case& c : cases) EXPECT_EQ(CloneFrameInterval(c.fps, c.kind), c.ms) << c.fps << "/" << c.kind;
    EXPECT_EQ(kCloneFirstFrameMs, 50);
}

}  // namespace zv::clone_rule_test
