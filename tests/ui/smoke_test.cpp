/*
 * Checks that a bare Qt widget reports itself visible once shown.
 */
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

TEST(UiSmoke, OffscreenWidgetCanBeShown) {
    QWidget w;
    w.resize(100, 50);
    w.show();
    EXPECT_TRUE(w.isVisible());
}
