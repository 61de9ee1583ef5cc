// The monitor's page of the song grid: which main columns a page shows and
// how wide its columns are.

#include "songlists/monitor_grid.h"

#include <gtest/gtest.h>

namespace zv::test::monitorpage {
namespace {

TEST(MonitorPage, TheCurrentColumnsPageAndItsPlaceInIt) {
    struct Case {
        int current, p, mainCols;
        std::vector<int> shown;  // main column of monitor columns 0..p-1, -1 for none
    };
    for (const Case& k : {Case{7, 5, 12, {5, 6, 7, 8, 9}}, Case{10, 5, 12, {10, 11, -1, -1, -1}},
                          Case{6, 5, 7, {5, 6, -1, -1, -1}}, Case{0, 5, 1, {0, -1, -1, -1, -1}},
                          Case{3, 1, 4, {3}}}) {
        std::vector<int> got;
        for (int i = 0; i < k.p; ++i) got.push_back(MonitorMainColumn(k.current, k.p, i, k.mainCols));
        EXPECT_EQ(got, k.shown) << k.current << "/" << k.p;
    }
    EXPECT_EQ(7 % 5, 2);  // the monitor's current column is c mod p
    EXPECT_EQ(MonitorPageBase(7, 5), 5);
}

TEST(MonitorPage, ColumnWidthsAreTheWindowWidthOverPRoundedHalfToEven) {
    EXPECT_EQ(MonitorColumnWidthTwips(12000, 5), 2400);
    EXPECT_EQ(MonitorColumnWidthTwips(12000, 7), 1714);
    EXPECT_EQ(MonitorColumnWidthTwips(5, 2), 2);   // 2.5 to even
    EXPECT_EQ(MonitorColumnWidthTwips(7, 2), 4);   // 3.5 to even
}

}  // namespace
}  // namespace zv::test::monitorpage
