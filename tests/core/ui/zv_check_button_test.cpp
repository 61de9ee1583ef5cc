// The check button: a click toggles the value before Click runs, unless the
// button mirrors a value kept elsewhere; values set by code raise nothing;
// press and release raise MouseDown and MouseUp, also when the release lands
// outside (no Click then).

#include "core/ui/zv_check_button.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace zv_check_button_test {

TEST(ZvCheckButton, ClickTogglesBeforeItsHandlerUnlessTheButtonMirrors) {
    struct Case {
        bool autoToggle;
        int before, seenInHandler;
    };
    for (const Case c : {Case{true, 0, 1}, Case{true, 1, 0}, Case{false, 0, 0}, Case{false, 1, 1}}) {
        QWidget window;
        auto* b = new ZvCheckButton(&window, "MIC");
        b->setGeometry(0, 0, 60, 20);
        b->SetAutoToggle(c.autoToggle);
        b->SetValue(c.before);
        window.show();
        int seen = -1;
        QObject::connect(b, &ZvCheckButton::Click, b, [&] { seen = b->Value(); });
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(30, 10));
        EXPECT_EQ(seen, c.seenInHandler) << "auto " << c.autoToggle << " from " << c.before;
    }
}

TEST(ZvCheckButton, CodeSetsRaiseNothingAndAPressRaisesDownAndUp) {
    QWidget window;
    auto* b = new ZvCheckButton(&window, "MET");
    b->setGeometry(0, 0, 60, 20);
    window.show();
    QSignalSpy clicks(b, &ZvCheckButton::Click), downs(b, &ZvCheckButton::MouseDown),
        ups(b, &ZvCheckButton::MouseUp), toggles(b, &QAbstractButton::toggled);
    b->SetValue(1);
    b->SetValue(0);
    EXPECT_EQ(clicks.count() + downs.count() + ups.count() + toggles.count(), 0);

    // Pressed inside, released outside: down and up, but no click and no toggle.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(30, 10));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(ups.count(), 1);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(b->Value(), 0);

    b->setEnabled(false);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(b->Value(), 0);
}

}  // namespace zv_check_button_test
}  // namespace zv
