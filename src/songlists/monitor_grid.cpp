/*
 * Integer page arithmetic for a copied grid: with p = 4 and current column 6 the page starts at 4
 * and shows main columns 4 to 7, less those past mainCols.
 */
#include "songlists/monitor_grid.h"

#include "core/rounding.h"

#include <algorithm>

namespace zv {

int MonitorPageBase(int currentCol, int p) {
    p = std::max(1, p);
    return std::max(0, currentCol) / p * p;
}

int MonitorMainColumn(int currentCol, int p, int i, int mainCols) {
    const int m = MonitorPageBase(currentCol, p) + i;
    return i >= 0 && i < std::max(1, p) && m < mainCols ? m : -1;
}

int MonitorColumnWidthTwips(int monitorWidthTwips, int p) {
    const float w = static_cast<float>(monitorWidthTwips) / static_cast<float>(std::max(1, p));
    return roundHalfEvenTo<int>(static_cast<double>(w));
}

}  // namespace zv
