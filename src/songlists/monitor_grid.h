#pragma once
// The song grid's copy on the karaoke monitor: one page of p columns of the
// main grid, the page that holds its current column.

namespace zv {

// The first main column of the page holding currentCol.
int MonitorPageBase(int currentCol, int p);
// The main column monitor column i shows, or -1 when the page reaches past
// the main grid's columns.
int MonitorMainColumn(int currentCol, int p, int i, int mainCols);
// Each of the p columns' width in twips: W / p in single precision, rounded
// half to even.
int MonitorColumnWidthTwips(int monitorWidthTwips, int p);
// The monitor grid's strip height (1,440 twips).
inline constexpr int kMonitorGridHeightTwips = 1440;

}  // namespace zv
