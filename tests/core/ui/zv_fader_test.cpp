// The fader reports only what the performer does: drags, clicks on the track
// and the wheel raise the value event; positions set by code, key presses and
// a double-click (which asks for the reset) do not.

#include "core/ui/zv_fader.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace zv_fader_test {

// A window that records the keys reaching it past the fader.
class KeySink : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

struct FaderRig {
    KeySink window;
    ZvFader* fader = new ZvFader(Qt::Horizontal, &window);
    FaderRig() {
        window.resize(240, 40);
        fader->setGeometry(10, 10, 200, 20);
        fader->setRange(0, 100);
        fader->SetPosition(50);
        window.show();
    }
};

void Wheel(ZvFader& f, int dy) {
    QWheelEvent e(QPointF(100, 10), f.mapToGlobal(QPointF(100, 10)), QPoint(), QPoint(0, dy), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f, &e);
}

TEST(ZvFader, UserGesturesRaiseTheValueEventCodeDoesNot) {
    struct Case {
        const char* what;
        std::function<void(ZvFader&)> act;
        bool raises;
    };
    const Case cases[] = {
        {"position set by code", [](ZvFader& f) { f.SetPosition(70); }, false},
        {"plain setValue outside any event", [](ZvFader& f) { f.setValue(20); }, false},
        {"wheel turn", [](ZvFader& f) { Wheel(f, 120); }, true},
        {"drag of the thumb",
         [](ZvFader& f) {
             const QPoint thumb(100, 10);  // value 50 sits mid-track
             QTest::mousePress(&f, Qt::LeftButton, {}, thumb);
             QTest::mouseMove(&f, QPoint(170, 10));
             QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(170, 10));
         },
         true},
        {"click on the track", [](ZvFader& f) { QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(190, 10)); },
         true},
    };
    for (const Case& c : cases) {
        FaderRig r;
        QSignalSpy values(r.fader, &ZvFader::ValueEvent);
        c.act(*r.fader);
        EXPECT_EQ(!values.isEmpty(), c.raises) << c.what;
        if (!values.isEmpty()) {
            EXPECT_EQ(values.last().at(0).toInt(), r.fader->value()) << c.what;
        }
    }
}

TEST(ZvFader, AGestureAtTheEndOfTheTrackLeavesNoFlagForTheNextCodeSet) {
    FaderRig r;
    r.fader->SetPosition(100);
    QSignalSpy values(r.fader, &ZvFader::ValueEvent);
    Wheel(*r.fader, 120);  // already at the top: the action changes nothing
    r.fader->setValue(40);  // a refresh afterwards
    EXPECT_TRUE(values.isEmpty());
}

TEST(ZvFader, DoubleClickAsksForTheResetAndMovesNothing) {
    FaderRig r;
    QSignalSpy values(r.fader, &ZvFader::ValueEvent);
    QSignalSpy resets(r.fader, &ZvFader::ResetEvent);
    QTest::mouseDClick(r.fader, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(resets.count(), 1);
    // A handler that sets the design value back does so quietly.
    r.fader->SetPosition(0);
    EXPECT_TRUE(values.isEmpty());
}

TEST(ZvFader, KeysPassToTheWindowAndTheFocusThumbFollowsTheFocus) {
    FaderRig r;
    QApplication::setActiveWindow(&r.window);
    EXPECT_FALSE(r.fader->FocusThumbShown());
    QTest::mouseClick(r.fader, Qt::LeftButton, {}, QPoint(100, 10));
    ASSERT_TRUE(r.fader->hasFocus()) << "a click gives the fader the focus";
    EXPECT_TRUE(r.fader->FocusThumbShown());
    QSignalSpy values(r.fader, &ZvFader::ValueEvent);
    const int before = r.fader->value();
    for (int key : {Qt::Key_Right, Qt::Key_PageUp, Qt::Key_1}) QTest::keyClick(r.fader, static_cast<Qt::Key>(key));
    EXPECT_TRUE(values.isEmpty());
    EXPECT_EQ(r.fader->value(), before);
    EXPECT_EQ(r.window.keys, (std::vector<int>{Qt::Key_Right, Qt::Key_PageUp, Qt::Key_1}));
    r.fader->clearFocus();
    EXPECT_FALSE(r.fader->FocusThumbShown());
}

}  // namespace zv_fader_test
}  // namespace zv
